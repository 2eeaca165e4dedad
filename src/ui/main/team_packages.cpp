/*
 * Connects the team package dialog to the window: it opens the dialog with itself as host and
 * answers the dialog's calls from the connection list, the store and the vault. For a plan it
 * collects three maps, of connections by system id and of VPN details and links by connection id,
 * and leaves the matching with the workbook rows to plan_team_packages. The folder methods use the
 * list part without a check, so it has to exist before they are called.
 */
#include "ui/main/team_packages.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "data/server_spec.h"
#include "data/vault.h"
#include "net/links.h"
#include "transfer/team_workbook.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/dialogs/window_focus.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_list.h"
#include "ui/main/packages.h"
#include "ui/main/program_paths.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QFileInfo>

namespace kelmarin {

void TeamPackages::open_team_wizard(const std::optional<QString>& folder_label) {
  QWidget* win = services_.main_window();
  if (!HAS_XLSX) {
    show_warning(win, T(QStringLiteral("err_no_xlsx")));
    return;
  }
  auto* dialog = new TeamPackageDialog(win, *this, folder_label);
  dialog->open();
}

void TeamPackages::save_team_template(QWidget* parent) {
  QWidget* owner = parent ? parent : services_.main_window();
  if (!HAS_XLSX) {
    show_warning(owner, T(QStringLiteral("err_no_xlsx")));
    return;
  }
  const auto path = save_file(owner, T(QStringLiteral("btn_template")), T(QStringLiteral("tpl_filename")) + ".xlsx",
                              QStringLiteral("xlsx"), {{QStringLiteral("Excel"), QStringLiteral("*.xlsx")}});
  if (!path) return;
  try {
    write_team_template(*path);
  } catch (const std::exception& e) {
    // A workbook error carries its own message, which is preferred; other exceptions are shown by
    // their `what()` text, read as UTF-8.
    const auto* w = dynamic_cast<const TeamWorkbookError*>(&e);
    show_error(owner, T(QStringLiteral("err_export"),
                        {{QStringLiteral("e"), w ? w->message() : QString::fromUtf8(e.what())}}));
    return;
  }
  services_.set_status(T(QStringLiteral("st_template_saved"), {{QStringLiteral("p"), QFileInfo(*path).fileName()}}));
  if (ask_yes_no(owner, T(QStringLiteral("tpl_open_ask")))) open_path_external(*path);
  // The boxes and an opened workbook may have taken the focus, so it is given back to the owner
  // last.
  refocus(owner);
}

TeamPlans TeamPackages::plan_team(const QString& folder_label, const std::vector<TeamRow>& rows) {
  FolderPath base;
  // "A / B" becomes the path {"A", "B"}; each part is stripped, so extra blanks around a name do
  // not make it a different folder.
  for (const QString& part : folder_label.split(QStringLiteral(" / "))) base << strip_ws(part);
  const ConnectionModel& model = services_.parts().list->model();
  ConfigStore& store = services_.store();
  const ConnPaths paths(model);

  std::map<QString, std::vector<TeamConnItem>> folder_conns;
  std::map<QString, ExportVpn> conn_vpn;
  std::map<QString, std::vector<ExportLink>> conn_links;
  for (const QString& cid : conns_under(model, base)) {
    const ConnectionEntry* c = model.find(cid);
    if (!c) continue;
    // The system id is upper-cased because it is the map key: "prd" and "PRD" end up in the same
    // group.
    TeamConnItem item{cid, c->name, c->sid.toUpper(), export_spec(entry_spec(*c, store.connections())),
                      paths.rel_folder(cid, base)};
    // The key is read before push_back moves the item, so `item.sid` is still whole here.
    folder_conns[item.sid].push_back(std::move(item));

    // Most connections of a large folder have no profile: nothing to copy for them.
    const Json* stored = store.find_profile(cid);
    if (!stored || !stored->is_object() || stored->empty()) continue;
    const Profile profile(*stored);
    const Json& vpn = rec::object(profile.json(), "vpn");
    if (!vpn.empty()) {
      const VpnDetails v(vpn);
      // An entry is made only for a connection with a non-empty VPN object; the password comes
      // from the vault, not from the profile.
      conn_vpn[cid] = {v.client(), v.url(), v.user(), v.group(), v.notes(), cred_get(vpn_key(cid))};
    }
    const std::vector<Link> saved = profile.links();
    if (saved.empty()) continue;
    std::vector<ExportLink>& links = conn_links[cid];
    // The last field is left empty: of the secrets, only the VPN password is gathered here.
    for (const Link& l : saved) links.push_back({l.type(), l.name(), l.url(), l.user(), {}});
  }
  return plan_team_packages(rows, folder_conns, conn_vpn, conn_links);
}

QStringList TeamPackages::team_folder_labels() { return folder_names(services_.parts().list->folder_order()); }

std::optional<QString> TeamPackages::current_folder_label() {
  const ConnectionList& list = *services_.parts().list;
  const auto& cid = list.current_id();
  if (!cid) return std::nullopt;
  // The first folder that lists it; the unfiled pseudo folder is no project folder.
  const std::vector<FolderPath> paths = conn_paths(list.model(), *cid);
  if (paths.empty() || paths.front() == no_folder_path()) return std::nullopt;
  return folder_label(paths.front());
}

void TeamPackages::set_status(const QString& text) { services_.set_status(text); }

void TeamPackages::post(std::function<void()> call) { services_.post(std::move(call)); }

}  // namespace kelmarin
