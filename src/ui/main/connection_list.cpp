/*
 * Keeps the connection tree in step with the model, the search text and the current connection. A
 * reload gets the landscape and the own connections, builds the model and applies the manual
 * order; refresh_list then turns the model into rows, resets the tree model, opens rows again,
 * picks the selection and hands it to the details panel. Open rows are read back from the view
 * before its rows are replaced, but not during a search, so the state from before the search
 * survives. Before a window rebuild, before_rebuild must run while the old view still has its
 * model.
 */
#include "ui/main/connection_list.h"

#include "app/paths.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/images.h"
#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_tree.h"
#include "ui/main/list_card.h"
#include "ui/main/manual_order.h"
#include "ui/main/open_state.h"
#include "ui/main/list_bindings.h"
#include "ui/main/profile_logins.h"
#include "ui/main/program_paths.h"
#include "ui/main/row_lookup.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace kelmarin {

// The tree model is made here, before there is a view, because rows() and count_text() dereference
// it without a check.
ConnectionList::ConnectionList(WindowServices& services)
    : ShellPart(services), tree_model_(std::make_unique<ConnectionTreeModel>()) {}

ConnectionList::~ConnectionList() {
  // The view may outlive this part (the window's widgets go after its parts): it must
  // neither call back nor keep showing our model.
  if (tree_) {
    tree_->bindings() = {};
    tree_->setModel(nullptr);
  }
}

// The list is built before the details panel, so there may be no panel yet.
void ConnectionList::show_details(const std::optional<QString>& cid, const std::optional<QString>& lid) {
  if (DetailsPanel* d = services_.parts().details.get()) d->show_details(cid, lid);
}

// Without a search box the text is empty, which refresh_list takes as no search.
QString ConnectionList::search_text() const {
  auto* app = qobject_cast<BrenvikApp*>(services_.main_window());
  return app && app->search ? app->search->text() : QString();
}

// An empty model comes first and ignores hint_dismissed. The start hint needs both conditions: the
// flag is not set and no login has a user yet.
QString ConnectionList::hint_key() const {
  if (model_.empty()) return QStringLiteral("hint_empty");
  if (!services_.store().setting_flag(QStringLiteral("hint_dismissed")) &&
      !any_login_has_user(services_.store().profiles()))
    return QStringLiteral("hint_start");
  return {};
}

// The list lives in the window's card; a window rebuild makes a new card, so the view is
// made again when the card it sits in is gone.
void ConnectionList::ensure_view() {
  auto* app = qobject_cast<BrenvikApp*>(services_.main_window());
  if (!app || !app->list_card) return;
  // Both pointers are QPointers, so a destroyed tree or card reads as null and leads to a new
  // build. With the same card this returns at once, which lets refresh_list call it every time.
  if (tree_ && card_ == app->list_card) return;
  card_ = app->list_card;
  const ListCardParts card =
      build_list_card(card_, {[this] { expand_all(); }, [this] { collapse_all(); }, [this] { dismiss_hint(); }});
  ConnectionTree* tree = card.tree;
  lbl_count_ = card.lbl_count;
  hint_ = card.hint;
  tree->setModel(tree_model_.get());
  // The tree model outlives the views it is shown in, so the icon source holds its view weakly and
  // gives an empty pixmap once that view is gone.
  tree_model_->set_icon_source(
      [view = QPointer<QTreeView>(tree)](const QString& name) { return view ? tree_icon(view, name) : QPixmap(); });
  tree->bindings().on_select = [this](const ListEvent&) {
    on_select();
    return false;
  };
  // Under "system" the list follows a switch of the system's appearance like the rest.
  QObject::connect(&theme_notifier(), &ThemeNotifier::appearance_changed, tree, [this, tree] {
    // The mode is asked when the signal comes, as the theme setting may have changed since the
    // view was built. The tree is the connection's context object, so the connection ends with it.
    if (appearance_mode() == AppearanceMode::System) style_list(tree, density());
  });
  style_list(tree, density());
  bind_list_events(services_, tree);
  tree_ = tree;
}

QString ConnectionList::density() const { return services_.store().setting_text(QStringLiteral("density")); }

void ConnectionList::apply_theme() {
  // The mode must be in force before the view is built or styled, because style_list takes its
  // colours from it.
  set_appearance_mode(services_.store().setting_text(QStringLiteral("theme")));
  ensure_view();
  if (tree_) style_list(tree_, density());
}

void ConnectionList::update_card() {
  if (lbl_count_) lbl_count_->set_text(count_text());
  if (!hint_) return;
  const QString key = hint_key();
  hint_->set_text(key.isEmpty() ? QString() : T(key));
  hint_->setVisible(!key.isEmpty());
}

// Hides the bar just until the next update_card, which sets its visibility from hint_key again; no
// setting is written here.
void ConnectionList::dismiss_hint() {
  if (hint_) hint_->hide();
}

namespace {
// Used by both the read ahead and the reload, so that the two resolve the path in the same way;
// take() refuses the read when the paths differ.
std::optional<QString> landscape_path_of(const ConfigStore& store) {
  return resolve_landscape(store.setting_text(QStringLiteral("landscape_path")), DEFAULT_LANDSCAPE());
}
}  // namespace

std::optional<QString> ConnectionList::landscape_path() const { return landscape_path_of(services_.store()); }

std::unique_ptr<LandscapeReadAhead> ConnectionList::read_landscape_ahead(const ConfigStore& store) {
  return std::make_unique<LandscapeReadAhead>(landscape_path_of(store), store.connections());
}

void ConnectionList::use_read_ahead(std::unique_ptr<LandscapeReadAhead> ahead) {
  // After the first reload `ahead` is not kept: it is destroyed on return, and its destructor
  // waits for a read that is still running.
  if (!reloaded_) read_ahead_ = std::move(ahead);
}

void ConnectionList::reload_landscape(bool first_run) {
  ensure_view();
  // The view still shows the old rows here. An empty tree is not captured: after before_rebuild it
  // would replace the recorded open rows with none.
  if (!was_searching_ && tree_model_->rowCount() > 0) capture_open_state();

  ConfigStore& store = services_.store();
  const std::optional<QString> path = landscape_path();
  reloaded_ = true;
  std::optional<LandscapeReadAhead::Taken> ahead;
  // The exchange empties read_ahead_, so later reloads read for themselves. take() waits for the
  // read to end and gives none when the path or the file has changed; the landscape is then read
  // on the spot.
  if (read_ahead_) ahead = std::exchange(read_ahead_, nullptr)->take(path, store.connections());
  const LandscapeLoad load = ahead ? std::move(ahead->load) : load_landscape(path);
  // Shown while the list still has the old model; the rest follows once it is closed.
  if (!load.box_text.isEmpty()) show_error(services_.main_window(), load.box_text);

  // The read can be good while its model is not: after a change of language or own connections
  // take() returns the load without a model, and the model is built here from that load.
  if (ahead && ahead->model) model_ = std::move(*ahead->model);
  else model_ = build_connection_model(load.read ? &*load.read : nullptr, store.connections());
  // The cached rows were built from the model just replaced.
  row_cache_.clear();
  // The manual order sorts the model itself, so it must come before refresh_list builds rows from
  // it.
  apply_custom_order();
  refresh_list();

  const ReloadStatus status = reload_status(load, model_);
  services_.set_status(status.text, status.error);
  unboxed_problem_.reset();
  bool asked = false;
  if (status.error && first_run && status.no_file) {
    asked = true;
    if (ask_yes_no(services_.main_window(),
                   T(QStringLiteral("ask_open_settings_xml"), {{QStringLiteral("p"), DEFAULT_LANDSCAPE()}})))
      services_.parts().windows->open_settings();
  }
  // Kept just when neither a box nor the question above has told the user. A parse error has
  // box_text and is not kept; a missing file on a later reload has none and is.
  if (status.error && load.box_text.isEmpty() && !asked) unboxed_problem_ = status.text;
}

void ConnectionList::refresh_list() {
  ensure_view();
  const QStringList tokens = search_tokens(search_text());
  const bool searching = !tokens.isEmpty();
  // Typing the first search text captures the full list, because was_searching_ is still false.
  // Further typing, and the refresh that ends the search, find it true, so the rows open during
  // the search never reach open_iids_.
  if (!was_searching_ && tree_model_->rowCount() > 0) capture_open_state();
  was_searching_ = searching;

  // The row carried over a window rebuild counts for one refresh, and a selection in the view
  // takes its place.
  std::optional<QString> selected_before = std::exchange(carried_selection_, std::nullopt);
  if (tree_) {
    const QModelIndexList sel = tree_->selectionModel()->selectedRows();
    if (!sel.isEmpty())
      if (const ListRow* r = tree_model_->row_at(sel.first())) selected_before = r->id();
  }

  // Brings each folder's positions, row ids and hashes up to date for the rows built next; the
  // manual order may have moved ids since the last call.
  model_.index_rows();
  ConfigStore& store = services_.store();
  const ProfileIndex profiles(store.profiles());
  const Json colours = store.get_setting(QStringLiteral("folder_colors"), Json::object());
  ListRows rows = build_list_rows({model_, store.profiles(), profiles, colours, open_iids_, tokens, &row_cache_});

  // Until the flag is cleared on_select ignores selection changes, so the reset and the new
  // selection do not reach the details panel one by one.
  rebuilding_ = true;
  tree_model_->set_rows(std::move(rows));
  const ListRows& now = tree_model_->rows();
  if (tree_) {
    // Right after the reset the view has not laid out yet and only records these. They
    // are the rebuild's, not the user's: the strip follows the selection set below.
    const QSignalBlocker quiet(tree_);
    for (size_t i = 0; i < now.rows.size(); ++i)
      if (now.rows[i].open && !now.rows[i].children.empty()) tree_->expand(tree_model_->index_of(static_cast<int>(i)));
  }
  update_card();

  // The result replaces the current pair even when no row was picked, so the details panel follows
  // what the list now holds.
  const ListSelection pick = choose_selection(now, profiles, selected_before, current_id_, current_lid_);
  current_id_ = pick.cid;
  current_lid_ = pick.lid;
  if (tree_) {
    QItemSelectionModel* sm = tree_->selectionModel();
    if (pick.row >= 0) {
      const QModelIndex at = tree_model_->index_of(pick.row);
      // A new current index scrolls to itself; outside a search the list stays where it is.
      const bool auto_scroll = tree_->hasAutoScroll();
      tree_->setAutoScroll(false);
      sm->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      tree_->setAutoScroll(auto_scroll);
      if (searching) tree_->scrollTo(at);
    } else {
      sm->clear();
    }
  }
  rebuilding_ = false;
  // Runs even when the pair is unchanged, since a reload may have changed the data behind it.
  show_details(current_id_, current_lid_);
}

void ConnectionList::on_select() {
  if (rebuilding_ || !tree_) return;
  const QModelIndexList sel = tree_->selectionModel()->selectedRows();
  // An emptied selection leaves the current connection and the details panel as they are.
  if (sel.isEmpty()) return;
  const ListRow* r = tree_model_->row_at(sel.first());
  if (!r || !r->mapped()) return;
  // A row without a login of its own stands for the default login of its connection's profile.
  const std::optional<QString> lid = r->lid() ? r->lid() : default_lid(services_.store().find_profile(r->cid()));
  // The same pair can have several rows, such as the Recent row and a favourite; moving between
  // them does not show the details again.
  if (current_id_ == r->cid() && current_lid_ == lid) return;
  current_id_ = r->cid();
  current_lid_ = lid;
  show_details(current_id_, current_lid_);
}

void ConnectionList::select_conn(const QString& cid, const std::optional<QString>& lid) {
  select_row(select_conn_row(rows(), cid, lid));
}

void ConnectionList::select_row(int row) {
  if (row < 0 || row >= static_cast<int>(rows().rows.size()) || !tree_) return;
  const QModelIndex at = tree_model_->index_of(row);
  // The current pair is not set here: the selection change reaches on_select, which takes it over
  // and shows the details.
  tree_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tree_->scrollTo(at);
}

const ListRow* ConnectionList::selected_row() const {
  if (!tree_) return nullptr;
  const QModelIndexList sel = tree_->selectionModel()->selectedRows();
  return sel.isEmpty() ? nullptr : tree_model_->row_at(sel.first());
}

std::optional<FolderPath> ConnectionList::selected_path() const {
  // The namespace is needed because the member of the same name hides the free function; the same
  // holds for capture_open_state, expand_all and collapse_all below.
  return kelmarin::selected_path(model_, selected_row());
}

std::optional<QString> ConnectionList::selected_folder_label() const { return folder_label_of(selected_path()); }

QSet<QString> ConnectionList::expanded_rows() const {
  QSet<QString> out;
  const ListRows& r = rows();
  for (size_t i = 0; i < r.rows.size(); ++i) {
    // A row without children is never open in the view.
    if (tree_ && r.rows[i].children.empty()) continue;
    // Without a view the rows' own open flags stand in for the view's state.
    const bool open = tree_ ? tree_->isExpanded(tree_model_->index_of(static_cast<int>(i))) : r.rows[i].open;
    if (open) out.insert(r.rows[i].id());
  }
  return out;
}

void ConnectionList::set_expanded_rows(const QSet<QString>& expanded) {
  if (!tree_) return;
  const ListRows& r = rows();
  for (size_t i = 0; i < r.rows.size(); ++i) {
    const QModelIndex at = tree_model_->index_of(static_cast<int>(i));
    const bool open = expanded.contains(r.rows[i].id());
    // Rows already in the wanted state are left alone, and ids in `expanded` that the list does
    // not show have no effect.
    if (tree_->isExpanded(at) != open) tree_->setExpanded(at, open);
  }
}

void ConnectionList::before_rebuild() {
  if (!was_searching_ && tree_model_->rowCount() > 0) capture_open_state();
  // The row the user picked, not just any row of the same pair (the Recent row, a
  // favourite), is selected again in the new view.
  carried_selection_.reset();
  if (tree_) {
    if (const QModelIndexList sel = tree_->selectionModel()->selectedRows(); !sel.isEmpty())
      if (const ListRow* r = tree_model_->row_at(sel.first())) carried_selection_ = r->id();
  }
  if (tree_) {
    // The old view may live on for a while, so it loses its callbacks and model before the
    // pointers are cleared. The null pointers make the next ensure_view build a new one.
    tree_->bindings() = {};
    tree_->setModel(nullptr);
  }
  tree_ = nullptr;
  card_ = nullptr;
  lbl_count_ = nullptr;
  hint_ = nullptr;
  // No rows until the reload: the new view starts with none open, which must not be
  // taken for the user's open state.
  tree_model_->set_rows(ListRows{});
  was_searching_ = false;
}

void ConnectionList::capture_open_state() { open_iids_ = kelmarin::capture_open_state(rows(), expanded_rows()); }

void ConnectionList::apply_custom_order() {
  const ConfigStore& store = services_.store();
  apply_manual_order(model_, store.get_setting(QStringLiteral("folder_sort"), Json::object()),
                     store.get_setting(QStringLiteral("conn_sort"), Json::object()));
}

void ConnectionList::apply_order_change() {
  // Must come before the rebuild, while the view still matches rows().
  if (!was_searching_) capture_open_state();
  apply_custom_order();
  services_.persist();
  refresh_list();
}

void ConnectionList::expand_all() {
  // Works on a set of row ids taken from the view; set_expanded_rows then touches just the rows
  // whose state differs.
  QSet<QString> expanded = expanded_rows();
  kelmarin::expand_all(rows(), expanded);
  set_expanded_rows(expanded);
  if (!was_searching_) capture_open_state();
}

void ConnectionList::collapse_all() {
  QSet<QString> expanded = expanded_rows();
  kelmarin::collapse_all(rows(), expanded);
  set_expanded_rows(expanded);
  if (!was_searching_) capture_open_state();
}

// The argument is not needed, because refresh_list reads the search box itself.
void ConnectionList::search_edited(const QString&) { refresh_list(); }

void ConnectionList::connect_from_search() {
  if (!on_connect) return;
  if (current_id_ && !current_id_->isEmpty()) {
    // Two empty arguments mean the current connection with its login. Without a current connection
    // the first connection row shown is used, and a list without one does nothing.
    on_connect(std::nullopt, std::nullopt);
    return;
  }
  const int row = first_connection_row(rows());
  if (row >= 0) on_connect(rows().rows[static_cast<size_t>(row)].cid(), std::nullopt);
}

void ConnectionList::clear_search() {
  auto* app = qobject_cast<BrenvikApp*>(services_.main_window());
  if (app && app->search) app->search->clear();
  // Refreshed here instead of relying on a signal from clear(), so the full list is back when this
  // returns.
  refresh_list();
}

void ConnectionList::search_to_tree() {
  if (!tree_) return;
  tree_->setFocus(Qt::OtherFocusReason);
  QItemSelectionModel* sm = tree_->selectionModel();
  // With nothing selected the first row is selected as by a click. Otherwise just the current
  // index moves to the selected row, and NoUpdate leaves the selection alone, so the arrow keys
  // start from there.
  if (sm->selectedRows().isEmpty() && tree_model_->rowCount() > 0)
    sm->setCurrentIndex(tree_model_->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else if (!sm->selectedRows().isEmpty())
    sm->setCurrentIndex(sm->selectedRows().first(), QItemSelectionModel::NoUpdate);
}

}  // namespace kelmarin
