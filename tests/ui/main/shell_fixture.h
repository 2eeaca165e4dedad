/*
 * Runs a real BrenvikApp over a temporary data file and swaps its ShellParts for doubles that
 * append one short line per call to a shared QStringList, so a test can check which calls came and
 * in what order. SetUp picks the paths, open() builds the window and installs the doubles, start()
 * moves the clock past start-up, and TearDown destroys the window while the manual clock is still
 * on. The raw pointers list and first_run are valid only as long as the window owns those parts.
 */
#pragma once
// A main window on a data file of its own, with the manual clock, scripted boxes, file
// operations that fail on demand, and recording doubles in place of the subsystems.
#include "data/config_store.h"
#include "platform/fake/fake_file_ops.h"
#include "ui/scripted_boxes.h"
#include "test_support.h"
#include "ui/look/kit.h"
#include "app/texts.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/ui_queue.h"
#include "ui/main/window_geometry.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kelmarin::test {

class RecordingList : public ConnectionList {
 public:
  RecordingList(WindowServices& s, QStringList& log) : ConnectionList(s), log_(log) {}
  // The call is logged before the throw, so a test sees the attempt as well as its failure. With
  // fail_reload set, the status is not reported.
  void reload_landscape(bool first_run) override {
    log_ << (first_run ? "reload first" : "reload");
    if (fail_reload) throw std::runtime_error("landscape locked");
    if (status) services_.set_status(*status, status_error);
  }
  std::optional<QString> unboxed_load_problem() const override { return problem; }
  std::optional<QString> selected_folder_label() const override { return selected; }
  void search_edited(const QString& text) override { log_ << "search " + text; }
  void connect_from_search() override { log_ << "connect from search"; }
  void clear_search() override { log_ << "clear search"; }
  void search_to_tree() override { log_ << "search to tree"; }

  std::optional<QString> status, problem, selected;
  bool status_error = false;
  bool fail_reload = false;

 private:
  QStringList& log_;
};

class RecordingFirstRun : public FirstRun {
 public:
  RecordingFirstRun(WindowServices& s, QStringList& log) : FirstRun(s), log_(log) {}
  bool needs_welcome() override { return needs; }
  bool eula_accepted() override { return accepted; }
  void show_welcome(std::function<void(bool)> closed) override {
    log_ << "welcome";
    // Nothing runs here: the callback waits until close() plays the user's answer.
    on_closed = std::move(closed);
  }
  // The user leaves the dialog.
  void close(bool accept, bool tour = false) {
    // Set before the callback runs, so code inside it that asks eula_accepted() gets the new
    // answer.
    accepted = accept;
    // Moved to a local so the callback may open the welcome again and store a new function without
    // replacing the one being run. Calling close() without an earlier show_welcome() would call an
    // empty std::function, which throws.
    auto done = std::move(on_closed);
    done(tour);
  }
  bool needs = false, accepted = true;
  std::function<void(bool)> on_closed;

 private:
  QStringList& log_;
};

// The overrides arrive through __VA_ARGS__, so a comma in their text does not break the macro
// call. They may use log_ although it is declared after them, because member bodies see the whole
// class.
#define KELMARIN_RECORDER(Class, Base, ...)                            \
  class Class : public Base {                                          \
   public:                                                             \
    Class(WindowServices& s, QStringList& log) : Base(s), log_(log) {} \
    __VA_ARGS__                                                        \
   private:                                                            \
    QStringList& log_;                                                 \
  };

KELMARIN_RECORDER(
    RecordingDetails, DetailsPanel, void migrate_profiles() override { log_ << "migrate"; })
KELMARIN_RECORDER(
    RecordingOwn, OwnConnections, void new_connection() override { log_ << "new connection"; })
KELMARIN_RECORDER(
    RecordingPackages, Packages,
    void import_file(const std::optional<QString>& p)
        override { log_ << "import " + p.value_or("?"); } void export_selection() override { log_ << "export"; })
KELMARIN_RECORDER(
    RecordingTeam, TeamPackages,
    void open_team_wizard(const std::optional<QString>& f) override { log_ << "team " + f.value_or("-"); })
KELMARIN_RECORDER(
    RecordingWindows, SecondaryWindows, void open_help() override { log_ << "help"; } void open_settings() override {
      log_ << "settings";
    } void start_tour() override { log_ << "tour"; })
KELMARIN_RECORDER(
    RecordingMenu, MainMenu, void open_main_menu() override { log_ << "main menu"; })
KELMARIN_RECORDER(
    RecordingUpdates, Updates,
    void schedule_update_check(bool force) override { log_ << (force ? "update check now" : "update check"); })
#undef KELMARIN_RECORDER

// `xml` as the landscape file in `dir`; its path.
inline QString write_landscape(const QString& dir, const QString& xml) {
  const QString path = dir + "/SAPUILandscape.xml";
  write_file(path, xml.toUtf8());
  return path;
}

struct ShellTest : ::testing::Test {
  void SetUp() override {
    set_manual_clock_for_testing(true);
    set_ui_language(QStringLiteral("en"));
    dir = temp_dir();
    path = dir + "/kelmarin_data.json";
  }
  void TearDown() override {
    window.reset();
    set_manual_clock_for_testing(false);
  }

  // Opens the window as the program does, on `path`, with recorders in place.
  BrenvikApp& open(const QString& open_path = QString()) {
    // Reads the data file now, so a test that needs certain content writes it to `path` before
    // calling open().
    window = std::make_unique<BrenvikApp>(BrenvikApp::open_data(path, ops, false), open_path);
    ShellParts& p = window->parts();
    auto l = std::make_unique<RecordingList>(*window, log);
    // Taken before the move, which leaves the unique_ptr empty.
    list = l.get();
    p.list = std::move(l);
    auto f = std::make_unique<RecordingFirstRun>(*window, log);
    first_run = f.get();
    p.first_run = std::move(f);
    p.details = std::make_unique<RecordingDetails>(*window, log);
    p.own_connections = std::make_unique<RecordingOwn>(*window, log);
    p.packages = std::make_unique<RecordingPackages>(*window, log);
    p.team = std::make_unique<RecordingTeam>(*window, log);
    p.windows = std::make_unique<RecordingWindows>(*window, log);
    p.menu = std::make_unique<RecordingMenu>(*window, log);
    p.updates = std::make_unique<RecordingUpdates>(*window, log);
    window->set_quit_for_testing([this] { log << "quit"; });
    return *window;
  }
  // The real list in place of the recorder, after open().
  ConnectionList* use_real_list() {
    auto l = std::make_unique<ConnectionList>(*window);
    ConnectionList* real = l.get();
    window->parts().list = std::move(l);
    // The recorder was destroyed by the assignment above, so the pointer to it must not survive.
    list = nullptr;
    return real;
  }
  // Both start-up steps.
  void start() { advance_clock_for_testing(100 + 200); }

  // Reads the file afresh through a second store with real file operations, so faults armed in ops
  // do not reach it and unsaved changes in the window do not show.
  Json on_disk() const {
    platform::FileOps ops_real;
    ConfigStore s(path, ops_real);
    return s.data();
  }

  ScriptedBoxes boxes;
  platform::fake::FaultyFileOps ops;
  QString dir, path;
  QStringList log;
  // Declared after ops and log, so it is destroyed before them; the recorders hold a reference to
  // log.
  std::unique_ptr<BrenvikApp> window;
  RecordingList* list = nullptr;
  RecordingFirstRun* first_run = nullptr;
};

}  // namespace kelmarin::test
