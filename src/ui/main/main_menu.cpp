/*
 * Builds the entries of the two menus and hands them to the popup host. Each menu starts as a list
 * of lines that carry an action; a switch per menu turns the action into a command, and the
 * command is wrapped so that an exception ends in the status line. The context menu first works
 * out which row is meant, from the press or the selection, then gathers facts on that row and
 * copies the ids its commands will need. Commands that act on the current connection make the
 * row's connection current before they call the other part.
 */
#include "ui/main/main_menu.h"

#include "app/exception_text.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/conn_paths.h"
#include "ui/main/context_entries.h"
#include "ui/main/login_records.h"
#include "ui/main/popup_host.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QItemSelectionModel>
#include <QPointer>

#include <exception>

namespace kelmarin {

namespace {

// Pixels from the left edge of the list's viewport to the context menu when a key opens it; with
// no press there is no pointer position to go by.
constexpr int CONTEXT_KEY_X = 40;

// A menu command runs from a timer after the menu closed: a failure must not cross the
// event loop, it is reported like any other.
std::function<void()> guarded(WindowServices& services, std::function<void()> run) {
  // `services` is held by reference and must outlive the menu; `run` is moved in, so the command
  // owns its captures.
  return [&services, run = std::move(run)] {
    try {
      run();
    } catch (...) {
      services.set_status(T(QStringLiteral("st_error"), {{QStringLiteral("e"), exception_text(std::current_exception())}}),
                          true);
    }
  };
}

std::vector<PopupEntry> to_popup(const std::vector<MenuLine>& lines,
                                 const std::function<std::function<void()>(MenuAction)>& command) {
  // The result has one entry per line in the same order; a line without content becomes an entry
  // without content.
  std::vector<PopupEntry> out;
  for (const MenuLine& line : lines) {
    if (!line) {
      out.emplace_back(std::nullopt);
      continue;
    }
    PopupItem item;
    item.label = T(line->key);
    item.accel = line->accel;
    // `command` is called now, while the menu is built; what it returns runs later. An action its
    // switch does not handle gives an empty function.
    item.command = command(line->action);
    out.emplace_back(std::move(item));
  }
  return out;
}

}  // namespace

void MainMenu::open_main_menu() {
  // The cast gives null when the main window is absent or of another class, and then there is no
  // button to open the menu under.
  auto* app = qobject_cast<BrenvikApp*>(services_.main_window());
  if (!app || !app->btn_menu) return;
  PopupHost& popups = services_.popups();
  // The window may have rebuilt its command bar since the last time.
  popups.register_toggle(QStringLiteral("main"), app->btn_menu);
  const QPoint corner = app->btn_menu->mapToGlobal(QPoint(0, 0));
  // Aligns the menu's right edge with the button's and leaves 4 pixels below it. A button at x =
  // 900 that is 40 wide puts a menu of 240 at 900 + 40 - 240 = 700, so both end at 940.
  const QPoint at(corner.x() + app->btn_menu->width() - MENU_WIDTH, corner.y() + app->btn_menu->height() + 4);
  // Passed on as a function, not as a finished list. The guarded pointer turns null when the
  // window is destroyed, which is why Exit tests it before closing.
  auto items = [this, app = QPointer<BrenvikApp>(app)] {
    return to_popup(main_menu_entries(), [this, app](MenuAction a) -> std::function<void()> {
      // `p` is a reference, so the `&p` captures below bind to the ShellParts object itself and
      // stay valid after this lambda returns. The part is looked up in it when the command runs.
      ShellParts& p = services_.parts();
      switch (a) {
        case MenuAction::Refresh: return guarded(services_, [&p] { p.list->reload_landscape(); });
        case MenuAction::Help: return guarded(services_, [&p] { p.windows->open_help(); });
        case MenuAction::Shortcuts: return guarded(services_, [&p] { p.windows->open_shortcuts(); });
        case MenuAction::Tour: return guarded(services_, [&p] { p.windows->start_tour(); });
        case MenuAction::About: return guarded(services_, [&p] { p.windows->open_about(); });
        case MenuAction::Exit:
          return guarded(services_, [app] {
            if (app) app->on_close();
          });
        default: return {};
      }
    });
  };
  popups.toggle_popup(QStringLiteral("main"), items, at);
}

std::optional<std::vector<PopupEntry>> MainMenu::context_items(const QString& iid) {
  ConnectionList* list = services_.parts().list.get();
  if (!list) return std::nullopt;
  const ListRow* row = list->rows().find(iid);
  if (!row) return std::nullopt;
  const ConnectionModel& model = list->model();
  // Only a mapped row has a connection behind it, so `entry` stays null for the other rows. A
  // mapped row whose id the model lacks gets no menu at all.
  const ConnectionEntry* entry = row->mapped() ? model.find(row->cid()) : nullptr;
  if (row->mapped() && !entry) return std::nullopt;

  // The facts keep their defaults for a row without a connection. The favourite flag is read from
  // the stored profile, and a missing profile counts as not marked.
  ContextFacts facts;
  if (entry) {
    const Json* profile = services_.store().find_profile(row->cid());
    facts.favorite = profile && rec::flag(*profile, "favorite");
    facts.own = entry->source == QLatin1String("custom");
  }
  const std::optional<std::vector<MenuLine>> lines = context_entries(*row, facts);
  if (!lines) return std::nullopt;

  // Everything a command needs is taken now, by value.
  const QString cid = row->cid();
  // An empty login id is turned into none here, so Connect receives either a real id or nothing.
  const std::optional<QString> lid = row->lid() && !row->lid()->isEmpty() ? row->lid() : std::nullopt;
  const QString sid = entry ? entry->sid : QString();
  const QString name = entry ? entry->name : QString();
  const FolderPath path = row->kind == RowKind::Folder ? row->folder() : FolderPath();
  std::vector<FolderPath> paths;
  if (entry) paths = conn_paths(model, cid);
  // A connection can have several paths; the export takes the first as its base folder, or the
  // empty path when there is none.
  const FolderPath first_path = paths.empty() ? FolderPath() : paths.front();
  // Fixed when the menu is built: a later change of the model does not alter which connections the
  // folder export covers.
  const QStringList under = row->kind == RowKind::Folder ? conns_under(model, path) : QStringList();
  WindowServices& s = services_;
  ShellParts& p = s.parts();

  // This lambda may capture the locals by reference because to_popup calls it before the function
  // returns. The commands it returns run after that, so they must copy every local value; a `&cid`
  // in one of them would dangle.
  return to_popup(*lines, [&, this](MenuAction a) -> std::function<void()> {
    switch (a) {
      case MenuAction::Connect: return guarded(s, [&p, cid, lid] { p.connect->connect(cid, lid); });
      case MenuAction::ToggleFavorite: return guarded(s, [&p, cid] { p.details->toggle_favorite(cid); });
      case MenuAction::AddLogin:
        // add_login takes no id and works on the current connection, so the row's connection has
        // to be made current first.
        return guarded(s, [this, &p, cid] {
          select_for_action(cid);
          p.details->add_login();
        });
      case MenuAction::ConnColor:
        return guarded(s, [&p, cid] { p.marks->open_color_menu(Marks::CONN, cid); });
      case MenuAction::CopySid: return guarded(s, [&s, sid] { s.copy(sid, T(QStringLiteral("w_sid"))); });
      case MenuAction::CopyName: return guarded(s, [&s, name] { s.copy(name, T(QStringLiteral("w_name"))); });
      case MenuAction::Export:
        return guarded(s, [&p, cid, first_path] { p.packages->export_conns({cid}, first_path); });
      case MenuAction::Edit:
        return guarded(s, [this, &p, cid] {
          select_for_action(cid);
          p.own_connections->edit_connection(cid);
        });
      case MenuAction::Delete:
        // delete_connection reads the id from the list's current connection; without the selection
        // step it would ask about whichever one was current before.
        return guarded(s, [this, &p, cid] {
          select_for_action(cid);
          p.own_connections->delete_connection();
        });
      case MenuAction::ToggleFolder:
        // The index is looked up from the row id when the command runs, since a rebuild makes
        // older indexes useless. A row that is gone gives an invalid index and nothing happens.
        return guarded(s, [&p, iid] {
          ConnectionTree* tree = p.list ? p.list->tree() : nullptr;
          const QModelIndex at = tree ? p.list->tree_model().index_of(iid) : QModelIndex();
          if (at.isValid()) tree->setExpanded(at, !tree->isExpanded(at));
        });
      case MenuAction::FolderColor:
        return guarded(s, [&p, path] { p.marks->open_color_menu(Marks::FOLD, folder_key(path)); });
      case MenuAction::NewInFolder:
        // The editor takes the folder as text: the path A, B becomes "A / B". The colour command
        // above uses folder_key instead, the form in which marks are stored.
        return guarded(s, [&p, path] { p.own_connections->new_in_folder(path.join(QStringLiteral(" / "))); });
      case MenuAction::ExportFolder: return guarded(s, [&p, under, path] { p.packages->export_conns(under, path); });
      case MenuAction::TeamFolder:
        return guarded(s, [&p, path] { p.team->open_team_wizard(path.join(QStringLiteral(" / "))); });
      default: return {};
    }
  });
}

void MainMenu::select_for_action(const QString& cid) {
  ConnectionList* list = services_.parts().list.get();
  // With no current connection the comparison is false for any id, so the first selection goes
  // through.
  if (!list || list->current_id() == cid) return;
  const std::optional<QString> lid = default_lid(services_.store(), cid);
  // List and panel get the same default login, so they agree on what the following action applies
  // to.
  list->set_current(cid, lid);
  if (DetailsPanel* d = services_.parts().details.get()) d->show_details(cid, lid);
  list->select_conn(cid);
}

bool MainMenu::on_right_click(const ListEvent& e) {
  ConnectionList* list = services_.parts().list.get();
  ConnectionTree* tree = list ? list->tree() : nullptr;
  if (!tree) return false;
  // Only the height of the press counts, so a press beside the text still finds its row.
  const QModelIndex at = tree->row_at_height(e.pos.y());
  // Below the rows the selection stays (the view would clear it); the window's press rule
  // has closed an open menu already.
  if (!at.isValid()) return true;
  // Makes the pressed row the sole selection before its menu opens, so the highlight shows what
  // the commands will act on.
  tree->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const QString iid = at.data(ConnectionTreeModel::RowIdRole).toString();
  // A row without a menu opens nothing, yet the press is still consumed.
  if (std::optional<std::vector<PopupEntry>> items = context_items(iid))
    services_.popups().show_popup(*items, e.global, QString());
  return true;
}

bool MainMenu::on_context_key() {
  ConnectionList* list = services_.parts().list.get();
  ConnectionTree* tree = list ? list->tree() : nullptr;
  // The key is consumed in every case, even without a tree or a selection; on_right_click lets the
  // event pass when there is no tree.
  if (!tree || !tree->selectionModel()) return true;
  const QModelIndexList sel = tree->selectionModel()->selectedRows();
  if (sel.isEmpty()) return true;
  // A row without a box counts as an empty one at the top, so the menu then opens at the
  // viewport's upper edge.
  const QRect box = tree->row_box(sel.first()).value_or(QRect(0, 0, 0, 0));
  const QString iid = sel.first().data(ConnectionTreeModel::RowIdRole).toString();
  if (std::optional<std::vector<PopupEntry>> items = context_items(iid)) {
    // The menu opens right below the row. With the viewport at (100, 200) and a row at y = 60 that
    // is 24 high, it appears at (140, 284).
    const QPoint origin = tree->viewport()->mapToGlobal(QPoint(0, 0));
    services_.popups().show_popup(*items, QPoint(origin.x() + CONTEXT_KEY_X, origin.y() + box.y() + box.height()),
                                  QString());
  }
  return true;
}

}  // namespace kelmarin
