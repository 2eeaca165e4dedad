#include "ui/main/brenvik_app.h"

#include "app/exception_text.h"
#include "app/constants.h"
#include "app/paths.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/legacy_data_file.h"
#include "data/vault.h"
#include "platform/file_ops.h"
#include "platform/system_keys.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/buttons.h"
#include "ui/look/chrome.h"
#include "ui/look/command_button.h"
#include "ui/look/edit_menu.h"
#include "ui/look/kit.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/main/grid_place.h"
#include "ui/main/popup_host.h"
#include "ui/main/program_paths.h"
#include "ui/main/ui_queue.h"
#include "ui/main/window_geometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

namespace kelmarin {

namespace {
constexpr int STARTUP_MS = 100;
constexpr int POST_STARTUP_MS = 200;
constexpr int QUEUE_MS = 150;
constexpr int TOUR_START_MS = 400;

QString save_failure(const QString& reason) {
  return T(QStringLiteral("st_save_fail"), {{QStringLiteral("e"), reason}});
}

// Return, Escape and Down in the search box go to the list's handlers; Escape and Down
// end there.
class SearchKeys : public QObject {
 public:
  SearchKeys(QLineEdit* search, ShellParts& parts) : QObject(search), parts_(parts) {
    search->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: parts_.list->connect_from_search(); return true;
      case Qt::Key_Escape: parts_.list->clear_search(); return true;
      case Qt::Key_Down: parts_.list->search_to_tree(); return true;
      default: return false;
    }
  }

 private:
  ShellParts& parts_;
};
}  // namespace

BrenvikApp::Opening BrenvikApp::open_store(const QString& path, platform::FileOps& ops, bool copy_legacy,
                                     bool read_ahead) {
  if (copy_legacy) (void)migrate_legacy_data_file();
  Opening o;
  o.store = std::make_unique<ConfigStore>(path, ops);
  set_ui_language(o.store->setting_text(QStringLiteral("ui_lang")));
  // Reading and merging the landscape is the longest part of the start-up: it runs beside
  // the theme, the window's build and the first start-up step's wait, which are idle for it
  // otherwise. The merge names folders in the UI language, set just above.
  if (read_ahead) o.ahead = ConnectionList::read_landscape_ahead(*o.store);
  set_appearance_mode(o.store->setting_text(QStringLiteral("theme")));
  apply_brand_theme();
  return o;
}

std::unique_ptr<ConfigStore> BrenvikApp::open_data(const QString& path, platform::FileOps& ops, bool copy_legacy) {
  return open_store(path, ops, copy_legacy, false).store;
}

BrenvikApp::BrenvikApp(const QString& open_path, QWidget* parent)
    : BrenvikApp(open_store(PROFILE_FILE(), platform::real_file_ops(), true, true), open_path, parent) {}

BrenvikApp::BrenvikApp(std::unique_ptr<ConfigStore> store, const QString& open_path, QWidget* parent)
    : BrenvikApp(Opening{std::move(store), nullptr}, open_path, parent) {}

BrenvikApp::BrenvikApp(Opening opening, const QString& open_path, QWidget* parent)
    : QMainWindow(parent),
      store_(std::move(opening.store)),
      queue_(std::make_shared<UiQueue>()),
      clipboard_(this, status_line_),
      quit_([] { QCoreApplication::quit(); }) {
  if (!open_path.isEmpty()) open_path_ = open_path;
  // A write made while opening that failed left the loaded data on no disk.
  unsaved_ = store_->save_error().has_value();

  finalize_fonts();
  install_focus_accent(this);
  install_edit_menus();
  // F10 and Shift+F10 open the program's own menus; the system's window menu must not
  // take the keys after them.
  platform::keep_f10_from_window_menu();
  set_window_icon(this);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(MAIN_MIN_SIZE);
  restore_geometry(this, store_->setting_text(QStringLiteral("geometry")));

  popups_ = std::make_unique<PopupHost>(this);
  make_parts();
  if (opening.ahead) parts_.list->use_read_ahead(std::move(opening.ahead));
  build_ui();
  parts_.list->apply_theme();
  bind_keys();

  after(this, STARTUP_MS, [this] { startup(); });
  after(this, QUEUE_MS, [this] { poll_queue(); });
}

BrenvikApp::~BrenvikApp() = default;

void BrenvikApp::make_parts() {
  parts_.list = std::make_unique<ConnectionList>(*this);
  parts_.details = std::make_unique<DetailsPanel>(*this);
  parts_.marks = std::make_unique<Marks>(*this);
  parts_.shortcuts = std::make_unique<Shortcuts>(*this);
  parts_.connect = std::make_unique<ConnectFlow>(*this);
  // Looked up at each call: tests put doubles in place of the parts after construction.
  parts_.list->on_connect = [this](const std::optional<QString>& cid, const std::optional<QString>& lid) {
    if (parts_.connect) parts_.connect->connect(cid, lid);
  };
  parts_.vpn = std::make_unique<VpnStart>(*this);
  parts_.connect->seams.start_vpn = [this](const QString& cid, std::function<void()> then, const ReachTarget& target) {
    if (parts_.vpn) parts_.vpn->start_vpn(cid, std::move(then), target);
  };
  parts_.details->connect_vpn_current = [this] {
    if (parts_.vpn) parts_.vpn->connect_vpn_current();
  };
  parts_.own_connections = std::make_unique<OwnConnections>(*this);
  parts_.packages = std::make_unique<Packages>(*this);
  parts_.team = std::make_unique<TeamPackages>(*this);
  parts_.windows = std::make_unique<SecondaryWindows>(*this);
  parts_.menu = std::make_unique<MainMenu>(*this);
  parts_.drag = std::make_unique<ListDrag>(*this);
  parts_.first_run = std::make_unique<FirstRun>(*this);
  parts_.updates = std::make_unique<Updates>(*this);
  parts_.tour = std::make_unique<QuickTour>(*this);
}

// ---- Layout ----

void BrenvikApp::build_ui() {
  setWindowTitle(APP_NAME);
  auto* central = new QWidget(this);
  setCentralWidget(central);
  root_grid = make_grid(central);
  root_grid->setColumnStretch(0, 1);
  root_grid->setRowStretch(1, 1);

  build_command_bar(central);

  body = new QWidget(central);
  place(root_grid, body, 1, 0, QStringLiteral("nsew"), 12, 0);
  body_grid = make_grid(body);
  body_grid->setColumnStretch(0, 1);
  body_grid->setRowStretch(0, 1);
  const Frame::Options card{role("surface"), role("border"), 1, 8, std::nullopt, std::nullopt};
  list_card = new Frame(body, card);
  list_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  place(body_grid, list_card, 0, 0, QStringLiteral("nsew"));
  Frame::Options panel_look = card;
  panel_look.width = 380;
  panel = new Frame(body, panel_look);
  panel->setFixedWidth(380);
  panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  place(body_grid, panel, 0, 1, QStringLiteral("ns"), Pad(12, 0));

  status = caption(central, QString());
  place(root_grid, status, 2, 0, QStringLiteral("ew"), 16, Pad(6, 8));
  status_line_.attach(status);
  // Tab walks the widgets in the order they are made: the list card comes before the panel.
  parts_.list->ensure_view();
  parts_.details->build(panel);
  parts_.details->set_panel_state(false);
}

void BrenvikApp::build_command_bar(QWidget* parent) {
  cmd_bar = new QWidget(parent);
  place(root_grid, cmd_bar, 0, 0, QStringLiteral("ew"), 12, Pad(10, 8));
  cmd_grid = make_grid(cmd_bar);
  cmd_grid->setColumnStretch(6, 1);

  btn_add = new CommandButton(cmd_bar, QStringLiteral("add"), T(QStringLiteral("cmd_new")),
                              guarded([this] { parts_.own_connections->new_connection(); }), ButtonKind::Accent,
                              QStringLiteral("tip_cmd_new"));
  place(cmd_grid, btn_add, 0, 0, {}, Pad(0, 6));
  QWidget* chain = btn_add;

  struct Command {
    const char* icon;
    const char* text;
    std::function<void()> run;
    const char* tip;
  };
  const Command commands[] = {
      {"import", "cmd_import", [this] { parts_.packages->import_file(); }, "tip_cmd_import"},
      {"export", "cmd_export", [this] { parts_.packages->export_selection(); }, "tip_cmd_export"},
      {"people", "cmd_team", [this] { parts_.team->open_team_wizard(parts_.list->selected_folder_label()); },
       "tip_cmd_team"},
  };
  int column = 1;
  for (const Command& c : commands) {
    auto* b = new CommandButton(cmd_bar, QString::fromLatin1(c.icon), T(QString::fromLatin1(c.text)), guarded(c.run),
                                ButtonKind::Subtle, QString::fromLatin1(c.tip));
    place(cmd_grid, b, 0, column++, {}, Pad(0, 2));
    setTabOrder(chain, b);
    chain = b;
  }

  auto* divider = new Frame(cmd_bar, {role("border"), std::nullopt, std::nullopt, 0, 1, 20});
  divider->setFixedSize(1, 20);
  place(cmd_grid, divider, 0, 4, {}, 8);

  btn_refresh = icon_button(cmd_bar, QStringLiteral("refresh"), guarded([this] { parts_.list->reload_landscape(); }),
                            QStringLiteral("tip_refresh"));
  place(cmd_grid, btn_refresh, 0, 5);

  search = new QLineEdit(cmd_bar);
  search->setFixedSize(320, 32);
  search->setPlaceholderText(T(QStringLiteral("search_ph_short")));
  search->setAccessibleName(T(QStringLiteral("search_ph_short")));
  search->setClearButtonEnabled(false);
  tip(search, QStringLiteral("tip_search"));
  place(cmd_grid, search, 0, 7, {}, Pad(12, 6));
  connect(search, &QLineEdit::textEdited, this, [this](const QString& text) { parts_.list->search_edited(text); });
  new SearchKeys(search, parts_);

  btn_settings = icon_button(cmd_bar, QStringLiteral("settings"), guarded([this] { parts_.windows->open_settings(); }),
                             QStringLiteral("tip_settings"));
  place(cmd_grid, btn_settings, 0, 8);
  btn_menu = icon_button(cmd_bar, QStringLiteral("more"), guarded([this] { parts_.menu->open_main_menu(); }),
                         QStringLiteral("tip_more"));
  place(cmd_grid, btn_menu, 0, 9, {}, Pad(2, 0));

  for (QWidget* next : {static_cast<QWidget*>(btn_refresh), static_cast<QWidget*>(search),
                        static_cast<QWidget*>(btn_settings), static_cast<QWidget*>(btn_menu)}) {
    setTabOrder(chain, next);
    chain = next;
  }
}

void BrenvikApp::bind_keys() {
  const std::pair<QKeySequence, std::function<void()>> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_F), [this] { focus_search(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_N), [this] { parts_.own_connections->new_connection(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_I), [this] { parts_.packages->import_file(); }},
      {QKeySequence(Qt::Key_F5), [this] { parts_.list->reload_landscape(); }},
      {QKeySequence(Qt::Key_F1), [this] { parts_.windows->open_help(); }},
      {QKeySequence(Qt::Key_F10), [this] { parts_.menu->open_main_menu(); }},
  };
  for (const auto& [sequence, run] : keys) {
    auto* s = new QShortcut(sequence, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, guarded(run));
  }
}

std::function<void()> BrenvikApp::guarded(std::function<void()> run) {
  // A failure of a command must not cross the event loop: it is reported like a failing
  // worker call.
  return [this, run = std::move(run)] {
    try {
      run();
    } catch (...) {
      set_status(T(QStringLiteral("st_error"), {{QStringLiteral("e"), exception_text(std::current_exception())}}),
                 true);
    }
  };
}

// ---- Services ----

void BrenvikApp::set_status(const QString& text, bool error) { status_line_.set_status(text, error); }

bool BrenvikApp::persist() {
  return report_save([this] { store_->save(); });
}

bool BrenvikApp::persist_during(const std::function<void()>& meanwhile) {
  std::exception_ptr not_started;
  std::optional<PendingSave> pending;
  try {
    pending.emplace(store_->start_save());
  } catch (...) {
    not_started = std::current_exception();
  }
  const auto finish = [&] {
    if (not_started) std::rethrow_exception(not_started);
    pending->finish();
  };
  try {
    meanwhile();
  } catch (...) {
    (void)report_save(finish);
    throw;
  }
  return report_save(finish);
}

bool BrenvikApp::report_save(const std::function<void()>& save) {
  try {
    save();
    unsaved_ = false;
    return true;
  } catch (const DataFileChanged& e) {
    // Another window saved meanwhile. The store still holds this window's data, and callers
    // up the stack may hold references into it: the other window's data is taken in on the
    // next turn of the loop, which drops what this save carried, as the message says.
    unsaved_ = true;
    const QString message = save_failure(e.text());
    set_status(message, true);
    after(this, 0, [this, message] { reload_after_outside_change(message); });
  } catch (...) {
    unsaved_ = true;
    set_status(save_failure(exception_text(std::current_exception())), true);
  }
  return false;
}

void BrenvikApp::reload_after_outside_change(const QString& message) {
  try {
    store_->reload();
  } catch (...) {
    set_status(save_failure(exception_text(std::current_exception())), true);
    return;
  }
  unsaved_ = false;
  // The list must show the data that is in memory.
  parts_.list->reload_landscape();
  set_status(message, true);
}

void BrenvikApp::post(std::function<void()> call) { queue_->post(std::move(call)); }

void BrenvikApp::copy(const QString& text, const QString& what, bool secret) { clipboard_.copy(text, what, secret); }

void BrenvikApp::place_update_bar(QWidget* bar) {
  if (bar->parentWidget() != centralWidget()) bar->setParent(centralWidget());
  place(root_grid, bar, 3, 0, QStringLiteral("ew"), 12, Pad(0, 10));
}

void BrenvikApp::rebuild_ui() {
  if (parts_.tour && parts_.tour->running()) parts_.tour->close();
  const QString text = search ? search->text() : QString();
  ConnectionList& list = *parts_.list;
  const std::optional<QString> cid = list.current_id();
  const std::optional<QString> lid = list.current_lid();
  // Every part lets go of the old widgets before the first one goes (the list records its
  // open rows on the way).
  for (ShellPart* part : parts_.all()) part->before_rebuild();
  popups_->discard_popup();
  set_appearance_mode(store_->setting_text(QStringLiteral("theme")));
  discard_widgets();

  build_ui();
  list.apply_theme();
  apply_window_chrome(this);
  if (!text.isEmpty()) search->setText(text);
  list.set_current(cid, lid);
  list.reload_landscape();
  for (ShellPart* part : parts_.all()) part->after_rebuild();
  // Nothing else holds the focus once the old widgets are gone.
  focus_search();
  emit ui_rebuilt();
}

void BrenvikApp::discard_widgets() {
  // Layout widgets, open dialogs and menus, the drag ghost, bars and tour windows: every
  // direct widget child. Shortcuts, timers and the queue are no widgets and stay. None is
  // deleted at once: the caller may be running inside one of them.
  QList<QWidget*> widgets;
  // Taken out of the window (which leaves it without a parent), so that setting the new
  // one does not delete it at once.
  if (QWidget* central = takeCentralWidget()) widgets << central;
  for (QObject* child : children())
    if (child->isWidgetType()) widgets << static_cast<QWidget*>(child);
  for (QWidget* widget : widgets) {
    mark_leaving(widget);
    widget->hide();
    widget->deleteLater();
  }
  search = nullptr;
  status = nullptr;
}

void BrenvikApp::set_ui_lang(const QString& code) {
  if (code == store_->setting_text(QStringLiteral("ui_lang"))) return;
  store_->set_setting(QStringLiteral("ui_lang"), code.toStdString());
  (void)persist();  // reports its own failure; the new language is in force all the same
  set_ui_language(code);
  rebuild_ui();
}

void BrenvikApp::set_theme(const QString& key) {
  if (key == store_->setting_text(QStringLiteral("theme"))) return;
  store_->set_setting(QStringLiteral("theme"), key.toStdString());
  (void)persist();
  rebuild_ui();
}

void BrenvikApp::focus_search() {
  if (!search) return;
  search->setFocus(Qt::ShortcutFocusReason);
  search->selectAll();
}

void BrenvikApp::poll_queue() {
  drain(*queue_, [this](const QString& error) {
    set_status(T(QStringLiteral("st_error"), {{QStringLiteral("e"), error}}), true);
  });
  after(this, QUEUE_MS, [this] { poll_queue(); });
}

// ---- Start-up ----

void BrenvikApp::startup() {
  if (closed_) return;
  if (const std::optional<LoadWarning>& w = store_->load_warning()) {
    const QString backup = w->backup_path ? QDir::toNativeSeparators(*w->backup_path) : T(QStringLiteral("no_backup"));
    show_warning(this,
                 T(QStringLiteral("warn_json_load"), {{QStringLiteral("e"), w->error}, {QStringLiteral("b"), backup}}));
  }
  if (const std::optional<QString>& e = store_->save_error())
    show_warning(this, T(QStringLiteral("warn_json_write"),
                         {{QStringLiteral("p"), QDir::toNativeSeparators(store_->path())}, {QStringLiteral("e"), *e}}));
  parts_.details->migrate_profiles();
  parts_.list->reload_landscape(true);
  report_missing_parts();
  focus_search();
  after(this, POST_STARTUP_MS, [this] { post_startup(); });
  emit startup_step_finished(1);
}

void BrenvikApp::report_missing_parts() {
  QString missing;
  if (!resolve_sapshcut(store_->setting_text(QStringLiteral("sapshcut_path")), SAPSHCUT_CANDIDATES))
    missing = T(QStringLiteral("st_no_sapshcut"));
  else if (!HAS_KEYRING()) missing = T(QStringLiteral("st_missing_keyring"));
  if (missing.isEmpty()) return;
  // A landscape that could not be read was reported only in the status line: it stays in
  // view beside this message instead of being replaced by it.
  if (const std::optional<QString> problem = parts_.list->unboxed_load_problem())
    missing = *problem + QStringLiteral("  \u2022  ") + missing;
  set_status(missing, true);
}

void BrenvikApp::post_startup() {
  if (closed_) return;
  if (parts_.first_run->needs_welcome()) {
    parts_.first_run->show_welcome([this](bool start_tour) { after_welcome(start_tour); });
    return;
  }
  finish_startup();
}

void BrenvikApp::after_welcome(bool start_tour) {
  if (closed_) return;
  if (start_tour)
    after(this, TOUR_START_MS, [this] {
      if (!closed_) parts_.windows->start_tour();
    });
  if (!parts_.first_run->eula_accepted()) {
    on_close();
    return;
  }
  finish_startup();
}

void BrenvikApp::finish_startup() {
  if (open_path_) {
    const QString path = *open_path_;
    open_path_.reset();
    parts_.packages->import_file(path);
  }
  parts_.updates->schedule_update_check();
  emit startup_step_finished(2);
}

// ---- Closing ----

void BrenvikApp::on_close() {
  if (closed_) return;
  closed_ = true;
  // No worker may outlive the window or post into it while it closes.
  if (parts_.updates) parts_.updates->stop_workers();
  const Json geometry = current_geometry(this).toStdString();
  std::optional<QString> lost;
  try {
    // On top of whatever another window saved meanwhile: these two settings are all that
    // closing changes.
    const bool took_in = store_->save_merging([this, &geometry] {
      store_->remove_setting(QStringLiteral("open_folders"));
      store_->set_setting(QStringLiteral("geometry"), geometry);
    });
    // The changes of the failed save were replaced by the other window's data.
    if (took_in && unsaved_) lost = T(QStringLiteral("warn_json_changed"));
  } catch (...) {
    lost = exception_text(std::current_exception());
  }
  if (lost) show_warning(this, save_failure(*lost));
  clipboard_.clear_pending();
  hide();
  if (quit_) quit_();
}

void BrenvikApp::closeEvent(QCloseEvent* event) {
  // on_close hides the window and ends the loop itself; the window object stays until its
  // owner deletes it.
  event->ignore();
  on_close();
}

bool BrenvikApp::event(QEvent* event) {
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && parts_.tour && parts_.tour->running())
    parts_.tour->reposition();
  return QMainWindow::event(event);
}

}  // namespace kelmarin
