/*
 * Opens the connection editor and deletes own connections. Deletion asks first, then removes the
 * passwords while the profile that names them still exists, then the records, and finally saves
 * and reloads the list.
 */
#include "ui/main/own_connections.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "data/vault.h"
#include "ui/dialogs/boxes.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/login_records.h"

namespace kelmarin {

namespace {
// The cast is unchecked: the main window must exist and be a BrenvikApp.
BrenvikApp& app_of(WindowServices& services) { return *static_cast<BrenvikApp*>(services.main_window()); }
}  // namespace

void OwnConnections::new_connection() {
  // Stays empty unless the current connection's first folder is a real one. The Other folder is
  // recognised by its translated name.
  std::optional<QString> folder;
  const ConnectionList& list = *services_.parts().list;
  if (const auto& cid = list.current_id())
    if (const ConnectionEntry* e = list.model().find(*cid))
      if (!e->folders.isEmpty() && e->folders.front() != T(QStringLiteral("folder_other"))) folder = e->folders.front();
  (new ConnectionDialog(app_of(services_), std::nullopt, folder))->open();
}

void OwnConnections::new_in_folder(const QString& folder) {
  (new ConnectionDialog(app_of(services_), std::nullopt, folder))->open();
}

void OwnConnections::edit_connection(const QString& cid) {
  // Own connections are the ones with a record in the store's connections section; any other id is
  // ignored.
  if (!services_.store().connections().contains(cid.toStdString())) return;
  (new ConnectionDialog(app_of(services_), cid))->open();
}

void OwnConnections::delete_connection() {
  ConnectionList& list = *services_.parts().list;
  const std::optional<QString> current = list.current_id();
  ConfigStore& store = services_.store();
  if (!current || !store.connections().is_object() || !store.connections().contains(current->toStdString())) return;
  const QString cid = *current;
  const ConnectionEntry* e = list.model().find(cid);
  // Taken before the record is erased, since the closing message still needs it. The record's name
  // serves when the list does not show the connection.
  const QString name = e ? e->name : rec::text(store.connections()[cid.toStdString()], "name");
  if (!ask_yes_no(services_.main_window(), T(QStringLiteral("ask_conn_del"), {{"n", name}}))) return;

  DetailsPanel* details = services_.parts().details.get();
  // Removes a password from both places it can be: the credential store and, when there is a
  // panel, its typed passwords.
  const auto forget = [details](const QString& account) {
    cred_del(account);
    if (details) details->temp_pw().remove(account);
  };
  // The logins are read from the profile, so this has to run before the profile is erased.
  for (const Json& l : logins(store, cid)) forget(pw_key(cid, rec::text(l, "id")));
  forget(vpn_key(cid));
  // With the profile gone nothing could reach the shortcuts' passwords any more, not even
  // the purge at uninstall.
  if (const Json* profile = store.find_profile(cid))
    for (const Json& link : rec::list(*profile, "links"))
      if (link.is_object()) cred_del(link_key(cid, rec::text(link, "id")));

  store.connections().erase(cid.toStdString());
  if (store.profiles().is_object()) store.profiles().erase(cid.toStdString());
  const bool saved = services_.persist();
  // persist() leaves its message in the status line; it is read back here before the reload can
  // replace it.
  const QString failure = saved ? QString() : app_of(services_).status_line().text();
  // The current id no longer exists, so it is cleared before the list is rebuilt.
  list.set_current(std::nullopt, std::nullopt);
  list.reload_landscape();
  // The reload reports its own outcome; a failed save must stay in view over it.
  if (saved) services_.set_status(T(QStringLiteral("st_conn_deleted"), {{"n", name}}));
  else services_.set_status(failure, true);
}

}  // namespace kelmarin
