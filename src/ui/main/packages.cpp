/*
 * Exports connections to a package and imports them from one. For an export, the dialog gets a
 * callback that collects the entries once the user has chosen the content, reading servers, logins
 * and passwords from the model, the store and the vault. An import reads the file, unlocks its
 * secrets if it can, and opens a dialog whose callback merges the chosen entries, saves, reloads
 * the list and reports. Both directions derive a connection's server details by the same helper.
 */
#include "ui/main/packages.h"

#include "app/exception_text.h"
#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/server_spec.h"
#include "data/vault.h"
#include "transfer/package_lock.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/profile_logins.h"
#include "ui/main/program_paths.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"
#include "ui/transfer/import_dialog.h"
#include "ui/transfer/passphrase.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>

namespace kelmarin {

namespace {

// The own connections' records by id, gathered once: the section keeps its members in a
// vector that a lookup per connection would search.
QHash<QString, const Json*> own_records(const Json& connections) {
  // The values point into `connections`, so the result is usable only while that section stays
  // unchanged.
  QHash<QString, const Json*> out;
  if (!connections.is_object()) return out;
  out.reserve(static_cast<qsizetype>(connections.size()));
  for (auto it = connections.begin(); it != connections.end(); ++it) out.insert(to_qs(it.key()), &it.value());
  return out;
}

ServerSpec spec_of(const ConnectionEntry& c, const QHash<QString, const Json*>& own) {
  // A connection without an own record passes null here.
  return entry_spec_of_record(c, own.value(c.id, nullptr));
}

}  // namespace

ExportSpec export_spec(const ServerSpec& s) {
  // Filled by position: the order has to match the fields of ExportSpec.
  return {s.type, s.host, s.instance, s.port, s.group, s.router, s.conn_string};
}

// ---- Export ----

void Packages::export_selection() {
  const ConnectionList& list = *services_.parts().list;
  // The selected row decides both which connections are exported and the base folder.
  const ExportChoice choice = export_choice(list.model(), list.selected_row());
  export_conns(choice.cids, choice.base);
}

void Packages::export_conns(const QStringList& cids, const FolderPath& base) {
  if (cids.isEmpty()) return;
  const ConnectionModel& model = services_.parts().list->model();
  QStringList names;
  names.reserve(cids.size());
  for (const QString& cid : cids) {
    const ConnectionEntry* c = model.find(cid);
    // The names are for the dialog; an id the model lacks is shown as the id itself.
    names << (c ? c->name : cid);
  }
  ExportRequest request;
  request.names = std::move(names);
  request.base = base;
  // Called by the dialog later, so ids and base are copied. The model is read at that time, not
  // now.
  request.build_entries = [this, cids, base](const ExportContent& what) {
    return build_export_entries(cids, base, what);
  };
  request.report = [this](const QString& status) { services_.set_status(status); };
  // Locking is offered only when both encryption and the keyring are available.
  request.can_lock = HAS_CRYPTO() && HAS_KEYRING();
  auto* dialog = new ExportDialog(services_.main_window(), std::move(request));
  dialog->open();
}

std::vector<ExportEntry> Packages::build_export_entries(const QStringList& cids, const FolderPath& base,
                                                        const ExportContent& what) const {
  const ConnectionModel& model = services_.parts().list->model();
  const ConfigStore& store = services_.store();
  // Paths, own records and profiles are indexed once before the loop, so that each connection is a
  // lookup and not a search.
  const ConnPaths paths(model);
  const QHash<QString, const Json*> own = own_records(store.connections());
  const ProfileIndex profiles(store.profiles());
  // Passwords typed into the details panel; null when there is no panel.
  const QHash<QString, QString>* typed =
      services_.parts().details ? &services_.parts().details->temp_pw() : nullptr;

  std::vector<ExportEntry> out;
  out.reserve(static_cast<std::size_t>(cids.size()));
  for (const QString& cid : cids) {
    const ConnectionEntry* c = model.find(cid);
    // An id that has left the model since the choice was made is skipped, so the result can be
    // shorter than `cids`.
    if (!c) continue;
    const ServerSpec spec = spec_of(*c, own);
    ExportEntry e;
    e.name = c->name;
    e.sid = c->sid;
    e.spec = export_spec(spec);
    e.folder = paths.rel_folder(cid, base);
    e.snc = spec.snc;
    const Json* profile = profiles.find(cid);

    if (what.logins) {
      const std::optional<QString> def = default_lid(profile);
      for (const Json& l : profile_logins(profile)) {
        const Login login(l);
        // A login with neither user nor client is left out; either one is enough to keep it.
        if (login.user().isEmpty() && login.client().isEmpty()) continue;
        ExportLogin item;
        item.client = login.client();
        item.user = login.user();
        item.language = login.language();
        item.pw_mode = rec::text(login.json(), "pw_mode");
        // Without a default login the flag is false for each entry.
        item.is_default = def && login.id() == *def;
        item.initial = login.initial_pw();
        if (what.passwords) {
          const QString account = pw_key(cid, login.id());
          // The vault is asked only for a login set to remember its password. If that gives
          // nothing, a password typed into the panel is used; with neither, the field stays empty.
          if (login.remember_pw()) item.password = cred_get(account);
          if (item.password.isEmpty() && typed) item.password = typed->value(account);
        }
        e.logins.push_back(std::move(item));
      }
    }
    // Without a profile the view wraps an empty object, so the VPN and link steps below find
    // nothing.
    const Profile view(profile ? *profile : Json::object());
    if (what.vpn) {
      const Json& vpn = rec::object(view.json(), "vpn");
      if (!vpn.empty()) {
        const VpnDetails v(vpn);
        e.vpn = {v.client(), v.url(), v.user(), v.group(), v.notes(), {}, false};
        // The vault is read only when passwords were asked for; otherwise the entry goes out
        // without one.
        if (what.passwords) e.vpn.password = cred_get(vpn_key(cid));
      }
    }
    if (what.links) {
      for (const Link& k : view.links()) {
        ExportLink item{k.type(), k.name(), k.url(), k.user(), {}};
        if (what.passwords) item.password = cred_get(link_key(cid, k.id()));
        e.links.push_back(std::move(item));
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

// ---- Import ----

void Packages::import_file(const std::optional<QString>& path) {
  // The file picker and the prompts run the event loop, during which the window may be destroyed;
  // the guarded pointer then turns null.
  QPointer<QWidget> win = services_.main_window();
  std::optional<QString> file = path;
  // An empty path counts as none given and opens the file picker.
  if (!file || file->isEmpty()) {
    file = open_file(win, T(QStringLiteral("import_title")),
                     {{APP_NAME, QStringLiteral("*") + KELMARIN_EXT}, {T(QStringLiteral("ft_all")), QStringLiteral("*.*")}});
    if (!file || !win) return;
  }
  try {
    ExportDocument doc = read_export(*file);
    bool unlocked = false;
    // A package without secrets skips this block and goes straight to the dialog. Without
    // encryption support the user is warned and the import goes on, still locked.
    if (secrets_present(doc.secrets)) {
      if (!HAS_CRYPTO()) {
        show_warning(win, T(QStringLiteral("tip_no_crypto")));
      } else {
        // Empty for the first prompt; after a wrong passphrase it carries the message into the
        // next one.
        QString error;
        for (;;) {
          const std::optional<QString> pass = passphrase_prompt().ask(
              win, T(QStringLiteral("import_title")), T(QStringLiteral("imp_ask_pass")), true, error);
          // The prompt ran the event loop: the window may have gone, and this part with it.
          if (!win || !pass) return;
          // An empty passphrase goes on without the secrets, whereas a cancelled prompt above ends
          // the import.
          if (pass->isEmpty()) break;
          try {
            // Only a LockedError leads to another prompt. Any other exception leaves the loop and
            // is reported as a read failure by the outer handler.
            merge_secrets(doc, unlock_secrets(doc.secrets, *pass));
            unlocked = true;
            break;
          } catch (const LockedError&) {
            error = T(QStringLiteral("err_pass_wrong"));
          }
        }
      }
    }
    open_import_dialog(std::move(doc), QFileInfo(*file).fileName(), unlocked);
  } catch (...) {
    if (win)
      show_error(win, T(QStringLiteral("err_import_read"), {{QStringLiteral("e"), exception_text(std::current_exception())}}));
  }
}

void Packages::open_import_dialog(ExportDocument doc, const QString& file_name, bool unlocked) {
  ImportTarget target;
  // Lets the dialog compare the package with the connections already known.
  target.known = identity_index();
  target.folders = folder_names(services_.parts().list->folder_order());
  target.apply = [this](const ExportDocument& d, const std::vector<int>& chosen, const QString& parent,
                        const QString& policy) { finish_import(d, chosen, parent, policy); };
  auto* dialog = new ImportDialog(services_.main_window(), std::move(doc), file_name, unlocked, std::move(target));
  dialog->open();
}

IdentityIndex Packages::identity_index() const {
  const ConnectionModel& model = services_.parts().list->model();
  const QHash<QString, const Json*> own = own_records(services_.store().connections());
  IdentityIndex index;
  // The identity comes from the system id and the server details, and leads back to the
  // connection's id.
  for (const ConnectionEntry& c : model.entries) index.add(spec_identity(c.sid, spec_of(c, own)), c.id);
  return index;
}

ImportResult Packages::apply_import(const ExportDocument& doc, const std::vector<int>& chosen, const QString& parent,
                                    const QString& policy) {
  // The index is built afresh and not taken from the dialog, as the connections may have changed
  // while it was open.
  ImportResult result =
      merge_import(services_.store(), identity_index(), doc, chosen, parent, policy, HAS_KEYRING());
  // Passwords the merge hands back go into the panel's typed ones, the same map the export falls
  // back on.
  if (DetailsPanel* details = services_.parts().details.get())
    for (auto it = result.kept_passwords.cbegin(); it != result.kept_passwords.cend(); ++it)
      details->temp_pw().insert(it.key(), it.value());
  if (!services_.persist()) {
    // persist() has put its failure into the status line; the reload below writes over it.
    if (auto* app = qobject_cast<BrenvikApp*>(services_.main_window())) result.save_error = app->status_line().text();
    // A non-empty save_error is how finish_import recognises a failed save, so an empty status
    // line must still yield some text.
    if (result.save_error.isEmpty()) result.save_error = T(QStringLiteral("st_error"), {{QStringLiteral("e"), QString()}});
  }
  services_.parts().list->reload_landscape();
  return result;
}

void Packages::finish_import(const ExportDocument& doc, const std::vector<int>& chosen, const QString& parent,
                             const QString& policy) {
  QPointer<QWidget> win = services_.main_window();
  ImportResult r;
  try {
    r = apply_import(doc, chosen, parent, policy);
  } catch (...) {
    // After an exception there are no counts to report, so the error replaces the summary.
    services_.set_status(T(QStringLiteral("st_error"), {{QStringLiteral("e"), exception_text(std::current_exception())}}),
                         true);
    return;
  }
  QString status = T(QStringLiteral("st_imported"), {{QStringLiteral("c"), QString::number(r.created)},
                                                     {QStringLiteral("u"), QString::number(r.updated)},
                                                     {QStringLiteral("s"), QString::number(r.skipped)}});
  // The counts stay even if the save failed, because the merge has already happened in memory; the
  // save's message follows them and the whole line is shown as an error.
  if (!r.save_error.isEmpty()) status += QStringLiteral("  ") + r.save_error;
  services_.set_status(status, !r.save_error.isEmpty());
  // A vault failure is reported apart from a save failure, and only if the window outlived the
  // import.
  if (!r.vault_error.isEmpty() && win)
    show_warning(win, T(QStringLiteral("warn_vault"), {{QStringLiteral("e"), r.vault_error}}));
}

}  // namespace kelmarin
