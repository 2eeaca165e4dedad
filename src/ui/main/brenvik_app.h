#pragma once
// The main window: a thin shell that opens the data file, lays out the command bar, the
// body cells and the status line, runs the two start-up steps, carries worker results onto
// the UI thread, and closes in order. What the window does for the user lives in the
// subsystems it owns (ShellParts), each handed the WindowServices this class implements.
#include "ui/main/clipboard_copy.h"
#include "ui/main/shell_parts.h"
#include "ui/main/status_line.h"
#include "ui/main/window_services.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLineEdit;

namespace kelmarin::platform {
class FileOps;
}

namespace kelmarin {

class CommandButton;
class PopupHost;
class Frame;
class Label;
class PushButton;

class BrenvikApp : public QMainWindow, public WindowServices {
  Q_OBJECT
 public:
  // The steps that precede every widget: copies an older data file into place when
  // `copy_legacy` (and none exists), opens the store on `path`, sets the UI language and
  // the appearance from its settings and writes the brand into the theme.
  static std::unique_ptr<ConfigStore> open_data(const QString& path, platform::FileOps& ops, bool copy_legacy);

  // The program's window on this user's data file; `open_path` names a package to import
  // once the start-up is through (empty: none).
  explicit BrenvikApp(const QString& open_path = QString(), QWidget* parent = nullptr);
  // The window on a store made by open_data.
  explicit BrenvikApp(std::unique_ptr<ConfigStore> store, const QString& open_path = QString(),
                      QWidget* parent = nullptr);
  ~BrenvikApp() override;

  // ---- WindowServices ----
  QWidget* main_window() override { return this; }
  ConfigStore& store() override { return *store_; }
  ShellParts& parts() override { return parts_; }
  PopupHost& popups() override { return *popups_; }
  void set_status(const QString& text, bool error = false) override;
  bool persist() override;
  // persist(), the file written to disk while `meanwhile` runs here: for a save followed by
  // a rebuild of the list, which then need not wait for the disk. What is saved is the data
  // as it stands before `meanwhile`; a failure is reported once both are done, before this
  // returns.
  bool persist_during(const std::function<void()>& meanwhile);
  void post(std::function<void()> call) override;
  std::shared_ptr<UiQueue> queue() override { return queue_; }
  void copy(const QString& text, const QString& what, bool secret = false) override;
  void place_update_bar(QWidget* bar) override;
  void close_window() override { on_close(); }

  // Gives the search box the focus with its whole text selected.
  void focus_search();
  // Closes the program: stores the geometry, drops `open_folders`, saves, clears a pending
  // secret from the clipboard, hides the window and ends the event loop. Runs once; the
  // window itself is deleted by whoever made it, after the loop.
  void on_close();
  bool closed() const { return closed_; }
  // Builds every widget of the window anew after a change of language, theme or density
  // (the caller has stored it and set the UI language): a running tour ends, every widget
  // inside the window goes (an open dialog or menu too, unsaved panel edits with it), and
  // the search text, the current connection and profile and the open folders are carried
  // over. The window, its keys, timers, queue, store and typed passwords stay. Safe to call
  // from a slot of a widget inside the window.
  void rebuild_ui();
  // Stores a new UI language ("system", "tr", "en", "de"), saves, switches and rebuilds;
  // the stored value does nothing.
  void set_ui_lang(const QString& code);
  // Stores a new appearance ("dark", "light", "system"), saves and rebuilds; the stored
  // value does nothing.
  void set_theme(const QString& key);

  // The package still to be imported by the second start-up step.
  const std::optional<QString>& open_path() const { return open_path_; }
  const StatusLine& status_line() const { return status_line_; }
  const ClipboardCopy& clipboard() const { return clipboard_; }

  // Replaces the end of the event loop (tests run without one).
  void set_quit_for_testing(std::function<void()> quit) { quit_ = std::move(quit); }

  // ---- Layout: rebuilt as a whole, so other code reaches widgets only through these ----
  QGridLayout* root_grid = nullptr;  // rows: command bar, body, status line, update bar
  QWidget* cmd_bar = nullptr;
  QGridLayout* cmd_grid = nullptr;
  CommandButton* btn_add = nullptr;
  PushButton* btn_refresh = nullptr;
  QLineEdit* search = nullptr;
  PushButton* btn_settings = nullptr;
  PushButton* btn_menu = nullptr;
  QWidget* body = nullptr;
  QGridLayout* body_grid = nullptr;
  Frame* list_card = nullptr;  // left body cell: the connection list goes in here
  Frame* panel = nullptr;      // right body cell, 380 px wide: the details panel
  Label* status = nullptr;

 signals:
  // A start-up step has run to its end (1: data file, list and focus; 2: welcome, import
  // and update check), for whatever waits for the window to be ready.
  void startup_step_finished(int step);
  // rebuild_ui() has run.
  void ui_rebuilt();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The store with the landscape's read ahead (none: the first reload reads it).
  struct Opening {
    std::unique_ptr<ConfigStore> store;
    std::unique_ptr<LandscapeReadAhead> ahead;
  };
  // open_data; with `read_ahead`, the landscape is read and merged from as soon as the UI
  // language is set, beside the rest of the start-up.
  static Opening open_store(const QString& path, platform::FileOps& ops, bool copy_legacy, bool read_ahead);
  BrenvikApp(Opening opening, const QString& open_path, QWidget* parent);

  void build_ui();
  void discard_widgets();
  void build_command_bar(QWidget* parent);
  void bind_keys();
  void make_parts();
  std::function<void()> guarded(std::function<void()> run);

  void startup();
  void report_missing_parts();
  void post_startup();
  void after_welcome(bool start_tour);
  void finish_startup();
  void poll_queue();
  void reload_after_outside_change(const QString& message);
  // Runs `save` and reports its failure as persist() does; true when it did not throw.
  bool report_save(const std::function<void()>& save);

  std::optional<QString> open_path_;
  std::unique_ptr<ConfigStore> store_;
  std::shared_ptr<UiQueue> queue_;
  StatusLine status_line_;
  ClipboardCopy clipboard_;
  std::unique_ptr<PopupHost> popups_;
  ShellParts parts_;
  // A save of this run failed and its changes are in memory only.
  bool unsaved_ = false;
  bool closed_ = false;
  std::function<void()> quit_;
};

}  // namespace kelmarin
