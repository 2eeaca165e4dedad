/*
 * Drives the main window with key presses, clicks, resizes and closes, and checks its geometry,
 * focus order and the commands it triggers. The fixture tests that need a setting write it to the
 * data file at `path` before open() builds the window, because that is when it is applied.
 * Commands show up as text in `log`, so one comparison checks both which of them ran and in what
 * order. Loops end each round with window.reset() before the next one replaces the file. The last
 * test uses no fixture: it starts the built program as a separate process and judges it from
 * outside, by the system's window list, its exit and the data file it leaves.
 */
#include "shell_fixture.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/window_geometry.h"

#include "platform/system.h"
#include "platform/top_windows.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QTreeView>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelmarin;
using kelmarin::test::ShellTest;

namespace {
QString screenshot_dir() {
  const QString dir = test::binary_dir() + "/screenshots";
  // mkpath also succeeds when the directory is already there, so each test may call this; saving a
  // pixmap does not create missing directories itself.
  QDir().mkpath(dir);
  return dir;
}
// A body cell may already carry the layout its part built; a second one would be refused
// and leaked.
QLayout* cell_layout(QWidget* cell) { return cell->layout() ? cell->layout() : new QGridLayout(cell); }

}  // namespace

// Each case is a full round of file, window and checks. A stored size below the minimum is raised
// while its position stays, so 500x300+10+10 opens as 1040x730 at (10, 10).
TEST_F(ShellTest, OpensAtTheStoredGeometryOrTheDefault) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    // Empty means that no data file is written at all, which is a different start from a file
    // holding unusable text.
    std::optional<QString> stored;
    QSize size;
    // Empty leaves the position unchecked, since the default size comes with no fixed corner.
    std::optional<QPoint> corner;
  };
  // In the last case both bounds work per dimension: on an 800x800 screen 3000x2000 first shrinks
  // to 800x800, then the minimum raises only the width, giving 1040x800.
  const Case cases[] = {
      {"no setting", std::nullopt, {1260, 790}, std::nullopt},
      {"unparsable", "big", {1260, 790}, std::nullopt},
      {"size and position", "1100x750+40+30", {1100, 750}, QPoint(40, 30)},
      {"below the minimum", "500x300+10+10", {1040, 730}, QPoint(10, 10)},
      // Larger than the offscreen screen: shrunk to it, but never below the minimum.
      {"on no present screen", "3000x2000+9000+9000",
       QSize(3000, 2000).boundedTo(screen.size()).expandedTo({1040, 730}), screen.topLeft()},
  };
  for (const Case& c : cases) {
    // A case without a stored value writes no file, so anything already at `path` has to go or
    // open() would read that.
    QFile::remove(path);
    if (c.stored) {
      ConfigStore s(path);
      s.set_setting("geometry", c.stored->toStdString());
      s.save();
    }
    open();
    EXPECT_EQ(window->size(), c.size) << c.name << " screen " << screen.width() << "x" << screen.height();
    if (c.corner) {
      EXPECT_EQ(window->pos(), *c.corner) << c.name;
    }
    // Only this value is applied unchanged, so only here must the window give back exactly the
    // stored text. An empty optional compares unequal to it.
    if (c.stored == "1100x750+40+30") {
      EXPECT_EQ(current_geometry(window.get()), "1100x750+40+30");
    }
    // 600x400 lies below the minimum in both directions, so the window must stop at 1040x730
    // whatever size it opened with.
    window->resize(600, 400);
    EXPECT_EQ(window->size(), QSize(1040, 730)) << c.name;
    window.reset();
  }
}

// Closing has to store the geometry from before the state change; storing the maximised one would
// make the next start open a normal window at that size.
TEST_F(ShellTest, ClosedMaximisedOrMinimisedItKeepsTheNormalGeometry) {
  for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
    QFile::remove(path);
    {
      ConfigStore s(path);
      s.set_setting("geometry", "1100x750+40+30");
      s.save();
    }
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Read back after showing, not taken from the literal above, so the comparison holds even if
    // the desktop placed the window a little differently.
    const QString normal = current_geometry(window.get());
    window->setWindowState(state);
    // The state change arrives through the event loop, so it gets time to take effect before the
    // close handler looks at the window.
    QTest::qWait(50);
    window->on_close();
    EXPECT_EQ(QString::fromStdString(on_disk()["settings"]["geometry"].get<std::string>()), normal) << state;
    window.reset();
  }
}

// Sends the keys to the list and to the search box in turn, so a shortcut bound to only one of the
// two widgets would leave a gap in `log`.
TEST_F(ShellTest, TheSixKeysWorkWhereverTheFocusIsInTheWindow) {
  open();
  auto* tree = new QTreeView(window->list_card);  // stands in for the list
  cell_layout(window->list_card)->addWidget(tree);
  window->show();
  // Keyboard focus and window shortcuts need an active window, so being exposed is not enough
  // here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Gives Ctrl+F something to select. Setting the text in code leaves no search entry in the log
  // compared below, while typed characters do in SearchBoxKeysGoToTheList.
  window->search->setText("nw1 100");
  tree->setFocus();
  ASSERT_TRUE(tree->hasFocus());
  int keys_seen_by_list = 0;
  struct Counter : QObject {
    int& n;
    explicit Counter(int& c) : n(c) {}
    // Returning false passes each event on to the tree, so counting does not change what the key
    // does.
    bool eventFilter(QObject*, QEvent* e) override {
      // A key taken by a shortcut reaches the widget as ShortcutOverride but not as KeyPress, so
      // the count stays 0 when the shortcut works.
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F) ++n;
      return false;
    }
  } counter(keys_seen_by_list);
  tree->installEventFilter(&counter);

  QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(window->search->hasFocus());
  EXPECT_EQ(window->search->selectedText(), "nw1 100");
  EXPECT_EQ(keys_seen_by_list, 0);

  // Ctrl+F has just moved the focus to the search box, so it is put back before the list's turn
  // continues.
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(tree, Qt::Key_I, Qt::ControlModifier);
  QTest::keyClick(tree, Qt::Key_F5);
  QTest::keyClick(window->search, Qt::Key_F1);
  QTest::keyClick(window->search, Qt::Key_F10);
  EXPECT_EQ(log, (QStringList{"new connection", "import ?", "reload", "help", "main menu"}));
  tree->removeEventFilter(&counter);

  // A failing command is reported, not thrown into the event loop.
  list->fail_reload = true;
  QTest::keyClick(tree, Qt::Key_F5);
  EXPECT_EQ(window->status_line().text(), "Error: landscape locked");
  EXPECT_TRUE(window->status_line().error());
}

// Each typed character is a search of its own: "nw" gives "search n" and then "search nw". Return,
// Down and Escape then act on the list although the focus is in the box.
TEST_F(ShellTest, SearchBoxKeysGoToTheList) {
  open();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->search->setFocus();
  QTest::keyClicks(window->search, "nw");
  QTest::keyClick(window->search, Qt::Key_Return);
  QTest::keyClick(window->search, Qt::Key_Down);
  QTest::keyClick(window->search, Qt::Key_Escape);
  EXPECT_EQ(log, (QStringList{"search n", "search nw", "connect from search", "search to tree", "clear search"}));
}

TEST_F(ShellTest, CommandBarButtonsRunTheirCommands) {
  open();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The team command passes the selection on, which is why its log entry reads "team SAP / Prod".
  list->selected = "SAP / Prod";
  const QList<CommandButton*> buttons = window->cmd_bar->findChildren<CommandButton*>();
  ASSERT_EQ(buttons.size(), 4);
  // findChildren returns the buttons in child order, so the log comparison also fixes the order in
  // which the bar holds them.
  for (CommandButton* b : buttons) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  for (PushButton* b : {window->btn_refresh, window->btn_settings, window->btn_menu})
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  EXPECT_EQ(
      log, (QStringList{"new connection", "import ?", "export", "team SAP / Prod", "reload", "settings", "main menu"}));
}

TEST_F(ShellTest, TabWalksTheCommandBarLeftToRightThenTheListThenThePanel) {
  open();
  // A window build as every start and rebuild makes it, with the panel's own controls.
  window->rebuild_ui();
  // Drops whatever opening and rebuilding logged, so that the comparison at the end sees only the
  // two key presses made there.
  log.clear();
  QWidget* tree = window->list_card->findChild<QTreeView*>();
  ASSERT_TRUE(tree);
  const QList<PushButton*> card_buttons = window->list_card->findChildren<PushButton*>();
  // The expected order below indexes the first two card buttons, so fewer than two must stop the
  // test here.
  ASSERT_GE(card_buttons.size(), 2);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  const QList<CommandButton*> commands = window->cmd_bar->findChildren<CommandButton*>();
  ASSERT_EQ(commands.size(), 4);
  const std::vector<QWidget*> order = {commands[0],
                                       commands[1],
                                       commands[2],
                                       commands[3],
                                       window->btn_refresh,
                                       window->search,
                                       window->btn_settings,
                                       window->btn_menu,
                                       card_buttons[0],
                                       card_buttons[1],
                                       tree};
  window->btn_add->setFocus(Qt::TabFocusReason);
  // Step 0 checks the starting focus before any Tab is pressed. With eleven stops the eleventh Tab
  // leaves the tree, and the focus should then be in the panel.
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    // The key goes to the widget that really has the focus, not to order[i], so the walk follows
    // the window's own chain even after a mismatch.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // Then the panel, whose disabled controls Tab passes over.
  QWidget* in_panel = QApplication::focusWidget();
  ASSERT_TRUE(in_panel);
  EXPECT_TRUE(window->panel->isAncestorOf(in_panel));
  EXPECT_TRUE(in_panel->isEnabled());
  // A CommandButton has its own enabled() beside QWidget's isEnabled(), so both are asked.
  if (auto* b = qobject_cast<CommandButton*>(in_panel)) {
    EXPECT_TRUE(b->enabled());
  }

  // What a screen reader says: the tip of an icon button, the text of a label.
  EXPECT_EQ(window->btn_refresh->accessibleName(), T("tip_refresh"));
  EXPECT_EQ(window->btn_menu->accessibleName(), T("tip_more"));
  window->set_status("3 connections loaded");
  EXPECT_EQ(window->status->accessibleName(), "3 connections loaded");

  // Space and Enter run a focused command button.
  window->btn_add->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window->btn_add, Qt::Key_Space);
  commands[1]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(commands[1], Qt::Key_Return);
  EXPECT_EQ(log, (QStringList{"new connection", "import ?"}));
}

// Compares positions before and after growing by 200x100. The list gains the full 200, the button
// left of the gap stays, those right of it move by 200, and the search box and panel keep 320 and
// 380.
TEST_F(ShellTest, WideningFeedsOnlyTheEmptyBarColumnAndTheList) {
  open();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Within a small test screen, frame included.
  window->resize(1040, 730);
  QTest::qWait(20);
  const int list_width = window->list_card->width();
  const int add_x = window->btn_add->x();
  const int menu_x = window->btn_menu->x();
  const int search_x = window->search->x();
  EXPECT_EQ(window->search->width(), 320);
  EXPECT_EQ(window->panel->width(), 380);
  EXPECT_EQ(window->panel->height(), window->list_card->height());

  window->resize(1040 + 200, 730 + 100);
  QTest::qWait(20);
  EXPECT_EQ(window->list_card->width(), list_width + 200);
  EXPECT_EQ(window->btn_add->x(), add_x);
  EXPECT_EQ(window->btn_menu->x(), menu_x + 200);
  EXPECT_EQ(window->search->x(), search_x + 200);
  EXPECT_EQ(window->search->width(), 320);
  EXPECT_EQ(window->panel->width(), 380);
  // The status line stays at the bottom: the height went to the body.
  EXPECT_EQ(window->status->mapTo(window.get(), QPoint(0, 0)).y() + window->status->height() + 8,
            window->centralWidget()->height());
}

TEST_F(ShellTest, ScreenshotsInBothAppearances) {
  for (const char* theme : {"light", "dark"}) {
    QFile::remove(path);
    {
      ConfigStore s(path);
      s.set_setting("theme", theme);
      s.save();
    }
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    start();
    QTest::qWait(50);
    // The scale becomes part of the file name, so runs with different factors keep separate
    // pictures: shell_light_x1.png and, with a factor of 1.5, shell_light_x1.5.png.
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(window->grab().save(screenshot_dir() + QStringLiteral("/shell_%1_x%2.png").arg(theme, scale)));
    // The keyboard focus on a command button must be visible.
    window->cmd_bar->findChildren<CommandButton*>().value(1)->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_TRUE(
        window->cmd_bar->grab().save(screenshot_dir() + QStringLiteral("/shell_%1_x%2_focus.png").arg(theme, scale)));
    window.reset();
  }
  // The mode is not tied to a window and so outlasts window.reset(); tests that run later start
  // from a known one.
  set_appearance_mode("dark");
}

// The real program, started as a user would: its window appears with the right title,
// is captured from the screen, and closes cleanly on a close request.
TEST(MainWindow, ProgramStartsShowsItsWindowAndExitsCleanly) {
  if (!platform::is_windows()) GTEST_SKIP() << "needs a desktop whose windows can be listed";
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString data_dir = test::temp_dir();
  // Points the started program at an empty temporary folder, which is also where the stored
  // geometry is read from at the end.
  env.insert("KELMARIN_DATA_DIR", QDir::toNativeSeparators(data_dir));
  // A returning user: the welcome, a window of the same title, is behind them.
  test::write_file(data_dir + "/kelmarin_data.json",
                   R"({"settings": {"welcome_done": true, "eula_accepted": "1"}, "profiles": {}, "connections": {}})");
  // A landscape where SAP Logon keeps it: without one the first start asks about the
  // settings in a box, which would hold the close request.
  const QString roaming = test::temp_dir();
  QDir().mkpath(roaming + "/SAP/Common");
  test::write_file(roaming + "/SAP/Common/SAPUILandscape.xml",
                   "<Landscape><Services><Service type=\"SAPGUI\" uuid=\"u1\" name=\"One\" systemid=\"ONE\" "
                   "server=\"h:3200\"/></Services></Landscape>");
  env.insert("APPDATA", QDir::toNativeSeparators(roaming));
  p.setProcessEnvironment(env);
  p.start(test::kelmarin_exe(), {});
  ASSERT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();

  platform::TopWindow found;
  QElapsedTimer clock;
  clock.start();
  // The window appears some time after the process starts, so the list is polled every 200 ms for
  // up to 60 seconds. Matching the process id as well as the title keeps out another running
  // instance.
  while (!found.handle && clock.elapsed() < 60000) {
    for (const auto& w : platform::top_level_windows())
      if (w.process_id == p.processId() && w.visible && w.title == "Kelmarin") found = w;
    if (!found.handle) QTest::qWait(200);
  }
  ASSERT_NE(found.handle, 0u) << "no window titled Kelmarin";
  QTest::qWait(500);  // let it paint before reading it back from the screen
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(found.handle));
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(screenshot_dir() + "/kelmarin_exe.png"));

  // A close request lets the program run its own closing code, which stores the geometry checked
  // below; killing the process would skip that.
  ASSERT_TRUE(platform::request_close(found.handle));
  ASSERT_TRUE(p.waitForFinished(30000));
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);

  // Closing stored where the window was.
  ConfigStore stored(data_dir + "/kelmarin_data.json");
  const QString geometry = stored.setting_text("geometry");
  const auto parsed = parse_geometry(geometry);
  ASSERT_TRUE(parsed && parsed->size && parsed->has_position) << geometry.toStdString();
  // The desktop decides the actual size, so only the lower limit can be fixed here.
  EXPECT_GE(parsed->size->width(), 1040);
  EXPECT_GE(parsed->size->height(), 730);
}
