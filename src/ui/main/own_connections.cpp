#include "ui/main/own_connections.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_dialog.h"

namespace kelmarin {

namespace {
BrenvikApp& app_of(WindowServices& services) { return *static_cast<BrenvikApp*>(services.main_window()); }
}  // namespace

void OwnConnections::new_connection() {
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
  if (!services_.store().connections().contains(cid.toStdString())) return;
  (new ConnectionDialog(app_of(services_), cid))->open();
}

}  // namespace kelmarin
