// The popup menu: row texts, placement, choosing a row, the closing rules (Escape, focus,
// the mouse poll), disabled rows, one close only, and the keyboard.
#include "dialog_test.h"
#include "platform/fake/fake_mouse.h"
#include "test_support.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/popup_menu.h"

#include <QAccessible>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>

namespace kelmarin {
namespace {

using test::DialogTest;

// Exercises the popup menu from its plain helper functions up to a live widget on the fixture's
// master window. The helpers are checked with tables of input and expected output. The widget
// tests open a menu, send it clicks, keys or a changed button state, then move time forward with
// advance() and look at whether the menu closed and how often a command ran. No delayed step shows
// before the clock has been advanced far enough, so the order of input, advance and check matters.
// The last test starts this same program again to get a different screen layout.
TEST(PopupRowText, CheckColumnAndSwatchRoom) {
  struct Case {
    std::optional<bool> checked;
    QString swatch;
    QString text;
  };
  // Without a swatch, no checked value means no indent, false gives six spaces, and true gives the
  // mark and three spaces. With a swatch the indent is eight spaces in all three states, and the
  // mark moves behind the label.
  const Case cases[] = {
      {std::nullopt, "", "Label"},
      {false, "", "      Label"},
      {true, "", "✓   Label"},
      {std::nullopt, "#c42b1c", "        Label"},
      {false, "#c42b1c", "        Label"},
      {true, "transparent", "        Label   ✓"},
  };
  for (const Case& c : cases) {
    PopupItem item{.label = "Label", .checked = c.checked, .swatch = c.swatch};
    EXPECT_EQ(popup_row_text(item), c.text) << c.text.toStdString();
  }
}

TEST(PopupPosition, KeptFourPixelsInsideTheScreenHoldingThePoint) {
  const QRect primary(0, 0, 1920, 1040);
  const QRect side(-1280, 0, 1280, 1024);
  struct Case {
    const char* name;
    QPoint at;
    QRect screen;
    QPoint expected;
  };
  // With this size, a request at x 1800 would end at 2050, past 1920, so it moves back to 1920 -
  // 250 - 4 = 1666. On the side screen the right edge lies at x 0, which gives -254. The
  // four-pixel gap holds at the right and bottom only: the negative request lands on 0, not on 4.
  const QSize size(250, 200);
  const Case cases[] = {
      {"fits", {100, 100}, primary, {100, 100}},
      {"past the right edge", {1800, 100}, primary, {1920 - 250 - 4, 100}},
      {"past the bottom edge", {100, 1000}, primary, {100, 1040 - 200 - 4}},
      {"negative request", {-30, -5}, primary, {0, 0}},
      {"side monitor keeps its x", {-600, 300}, side, {-600, 300}},
      {"side monitor's right edge", {-100, 300}, side, {-250 - 4, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(popup_position(c.at, size, c.screen), c.expected) << c.name;
  // The right and bottom rule alone would give 1920 - 2000 - 4 = -84 and 1040 - 1100 - 4 = -64.
  // The left and top limit wins, so the start of an oversized menu stays on the screen.
  EXPECT_EQ(popup_position({10, 10}, {2000, 1100}, primary), QPoint(0, 0)) << "larger than the screen";
}

struct PopupTest : DialogTest {
  // One counter for all the commands: it tells how many ran, not which one.
  int runs = 0;
  // One entry of each sort: a header, rows with and without a swatch, a separator (the empty
  // optional), check states, a disabled row and a row without a command. The keyboard test depends
  // on this order.
  std::vector<PopupEntry> items() {
    auto count = [this] { ++runs; };
    return {
        PopupItem{.header = QString("Colour")},
        PopupItem{.label = "Red", .command = count, .checked = true, .swatch = "#c42b1c"},
        PopupItem{.label = "None", .command = count, .swatch = "transparent"},
        std::nullopt,
        PopupItem{.label = "Favourite", .command = count, .checked = false},
        PopupItem{.label = "Locked", .command = count, .enabled = false, .accel = "F2"},
        PopupItem{.label = "Reload", .command = count, .accel = "F5"},
        PopupItem{.label = "Close only"},
    };
  }
  // The menu deletes itself some time after it closes, so the returned pointer is good only until
  // deferred deletes run. A test that looks later holds it in a QPointer.
  PopupMenu* open_menu() {
    QCursor::setPos(master->mapToGlobal(QPoint(780, 580)));  // away from the rows
    QCoreApplication::processEvents();
    auto* m = new PopupMenu(master, items(), master->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    return m;
  }
  // Gives null for a label that no row has. Most callers use the result unchecked, so the label
  // must be one from items().
  static PopupRow* row(PopupMenu* m, const QString& label) {
    for (PopupRow* r : m->rows())
      if (r->label() == label) return r;
    return nullptr;
  }
};

TEST_F(PopupTest, ChoiceClosesTheMenuFirstAndRunsTheCommandTenMillisecondsLater) {
  QPointer<PopupMenu> m = open_menu();
  QSignalSpy closed(m.data(), &PopupMenu::closed);
  QTest::mouseClick(row(m, "Reload"), Qt::LeftButton);
  EXPECT_TRUE(m->is_closed());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(runs, 0);
  // Nine milliseconds and then one more pin the delay to exactly ten: the command may not run at
  // nine and must have run at ten.
  advance(9);
  EXPECT_EQ(runs, 0);
  advance(1);
  EXPECT_EQ(runs, 1);
  // Closing only marks the menu as closed, which is why is_closed() could still be read above. The
  // object itself goes with the deferred deletes.
  flush_deletes();
  EXPECT_TRUE(m.isNull());

  // A press on the swatch or the key text chooses the row it lies on.
  for (const char* label : {"Red", "Reload"}) {
    PopupMenu* again = open_menu();
    PopupRow* r = row(again, label);
    // Red has a swatch and no key text, Reload has key text and no swatch, so the two rounds cover
    // both parts.
    QWidget* part = r->swatch() ? r->swatch() : r->accel_label();
    ASSERT_TRUE(part);
    // The part's geometry is in the coordinates of the row, so its centre can be used as a
    // position in the row.
    QTest::mouseClick(r, Qt::LeftButton, {}, part->geometry().center());
    EXPECT_TRUE(again->is_closed()) << label;
  }
  advance(10);
  // One run from the first click and one each from Red and Reload. Both of those were still
  // waiting when the clock moved by ten, and closing their menus did not cancel them.
  EXPECT_EQ(runs, 3);

  PopupMenu* plain = open_menu();
  QTest::mouseClick(row(plain, "Close only"), Qt::LeftButton);
  EXPECT_TRUE(plain->is_closed());
  // Twice the command delay, so a run that should not happen would have shown by now.
  advance(20);
  EXPECT_EQ(runs, 3);
}

TEST_F(PopupTest, DisabledRowAndItsPartsAreInert) {
  PopupMenu* m = open_menu();
  PopupRow* locked = row(m, "Locked");
  EXPECT_FALSE(locked->isEnabled());
  QTest::mouseClick(locked, Qt::LeftButton);
  QTest::mouseClick(locked, Qt::LeftButton, {}, locked->accel_label()->geometry().center());
  advance(20);
  EXPECT_FALSE(m->is_closed());
  EXPECT_EQ(runs, 0);
  m->close_menu();
}

TEST_F(PopupTest, EscapeAndFocusLeavingCloseIt) {
  PopupMenu* m = open_menu();
  advance(PopupMenu::FOCUS_MS);
  ASSERT_TRUE(wait_active(m));
  QTest::keyClick(m, Qt::Key_Escape);
  EXPECT_TRUE(m->is_closed());

  // A new menu is needed because a closed one cannot be used again for the focus half of the test.
  m = open_menu();
  advance(PopupMenu::FOCUS_MS);
  ASSERT_TRUE(wait_active(m));
  master->activateWindow();
  ASSERT_TRUE(wait_active(master));
  master_edit->setFocus();
  // Losing the focus does not close the menu at once. The check comes FOCUS_CHECK_MS later, so the
  // menu is still open one millisecond before that.
  advance(PopupMenu::FOCUS_CHECK_MS - 1);
  EXPECT_FALSE(m->is_closed());
  advance(1);
  EXPECT_TRUE(m->is_closed());
}

TEST_F(PopupTest, ClosingTwiceReportsOnce) {
  PopupMenu* m = open_menu();
  m->kind = "main";
  QSignalSpy closed(m, &PopupMenu::closed);
  m->close_menu();
  // The second call still has a live object, because deletion is deferred and no events run in
  // between. It must not emit the signal again.
  m->close_menu();
  // An assertion that stops the test, since reading the first signal below needs at least one
  // entry in the spy.
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.at(0).at(0).toString(), "main");
}

TEST_F(PopupTest, MousePollClosesOnANewPressOutsideOnly) {
  platform::fake::FakeMouseButtons mouse;
  mouse.down = true;  // the right press that opened it is still held
  PopupMenu* m = open_menu();
  // The first reading only records the state to compare with. The button is down here, so a poll
  // that still finds it down sees no new press, even with the pointer outside the menu.
  advance(PopupMenu::POLL_START_MS);
  QCursor::setPos(master->mapToGlobal(QPoint(700, 500)));
  advance(PopupMenu::POLL_MS);
  EXPECT_FALSE(m->is_closed()) << "held since the opening press";
  mouse.down = false;
  // A poll has to see the button up before the next press counts. Without this step the change
  // from down to up and back would go unnoticed between two polls.
  advance(PopupMenu::POLL_MS);
  mouse.down = true;
  advance(PopupMenu::POLL_MS);
  EXPECT_TRUE(m->is_closed()) << "released, then pressed outside";

  // Presses on the parts of the menu that are no rows do not close it.
  const std::pair<const char*, std::function<QPoint(PopupMenu*)>> inside[] = {
      {"separator",
       [](PopupMenu* p) {
         auto* s = p->findChild<QWidget*>("separator");
         return s->mapToGlobal(s->rect().center());
       }},
      {"header",
       [](PopupMenu* p) {
         auto* h = p->findChild<QWidget*>("header");
         return h->mapToGlobal(h->rect().center());
       }},
      {"border", [](PopupMenu* p) { return p->mapToGlobal(QPoint(0, p->height() / 2)); }},
      {"row",
       [this](PopupMenu* p) {
         auto* r = row(p, "Reload");
         return r->mapToGlobal(r->rect().center());
       }},
  };
  for (const auto& [name, where] : inside) {
    // Each round starts with the button up, so the press further down is a new one and only the
    // position of the pointer keeps the menu open.
    mouse.down = false;
    PopupMenu* p = open_menu();
    advance(PopupMenu::POLL_START_MS);
    QCursor::setPos(where(p));
    mouse.down = true;
    advance(PopupMenu::POLL_MS);
    EXPECT_FALSE(p->is_closed()) << name;
    p->close_menu();
  }

  // Where the system cannot tell the buttons, there is no poll.
  mouse.down = std::nullopt;
  PopupMenu* quiet = open_menu();
  // Reset after opening, so that only readings made by the timers are counted.
  mouse.reads = 0;
  advance(PopupMenu::POLL_START_MS + 5 * PopupMenu::POLL_MS);
  // The time covers the start and five more intervals. A single reading shows that the poll gives
  // up after the first answer without a value.
  EXPECT_EQ(mouse.reads, 1);
  EXPECT_FALSE(quiet->is_closed());
  quiet->close_menu();
}

TEST_F(PopupTest, KeyboardMovesOverChoosableRowsAndRunsTheMarkedOne) {
  PopupMenu* m = open_menu();
  EXPECT_EQ(m->highlighted(), nullptr) << "nothing marked before the first arrow";
  // Captures the pointer by reference, because m is set to a second menu further down. No marked
  // row reads as an empty text.
  auto marked = [&m] { return m->highlighted() ? m->highlighted()->label() : QString(); };
  const std::pair<Qt::Key, const char*> steps[] = {
      {Qt::Key_Down, "Red"},                                      // the header is skipped
      {Qt::Key_Down, "None"},       {Qt::Key_Down, "Favourite"},  // the separator is skipped
      {Qt::Key_Down, "Reload"},                                   // the disabled row is skipped
      {Qt::Key_Down, "Close only"}, {Qt::Key_Down, "Red"},        // wraps
      {Qt::Key_Up, "Close only"},                                 // wraps back
      {Qt::Key_Home, "Red"},        {Qt::Key_End, "Close only"}, {Qt::Key_Up, "Reload"},
  };
  for (const auto& [key, expected] : steps) {
    QTest::keyClick(m, key);
    EXPECT_EQ(marked(), expected);
  }
  // The last two steps were End, to Close only, and Up, to Reload. Return therefore runs a row
  // that has a command, and the count becomes one.
  QTest::keyClick(m, Qt::Key_Return);
  EXPECT_TRUE(m->is_closed());
  advance(10);
  EXPECT_EQ(runs, 1);

  m = open_menu();
  QTest::keyClick(m, Qt::Key_Space);
  EXPECT_FALSE(m->is_closed()) << "Space without a marked row";
  // With nothing marked, Up begins at the last row, as Down begins at the first.
  QTest::keyClick(m, Qt::Key_Up);
  EXPECT_EQ(marked(), "Close only");
  QTest::keyClick(m, Qt::Key_Space);
  EXPECT_TRUE(m->is_closed());
}

TEST_F(PopupTest, RowsAreMenuItemsForScreenReaders) {
  PopupMenu* m = open_menu();
  struct Case {
    const char* label;
    bool checkable, checked, disabled;
  };
  // A row is checkable when its checked value is set at all: Favourite holds false and is
  // checkable but not checked, while Reload has no value and is neither.
  for (const Case& c : {Case{"Red", true, true, false}, Case{"Favourite", true, false, false},
                        Case{"Locked", false, false, true}, Case{"Reload", false, false, false}}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row(m, c.label));
    ASSERT_TRUE(a) << c.label;
    EXPECT_EQ(a->role(), QAccessible::MenuItem);
    // The name is the bare label, without the indent or mark that the row text carries.
    EXPECT_EQ(a->text(QAccessible::Name), c.label);
    EXPECT_EQ(a->state().checkable, c.checkable) << c.label;
    EXPECT_EQ(a->state().checked, c.checked) << c.label;
    EXPECT_EQ(a->state().disabled, c.disabled) << c.label;
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(m)->role(), QAccessible::PopupMenu);
  m->close_menu();
}

TEST_F(PopupTest, EmptyMenuIsTheBorderAndTwoStrips) {
  auto* m = new PopupMenu(master, {}, master->mapToGlobal(QPoint(10, 10)));
  EXPECT_EQ(m->height(), 2 + 4 + 4);
  m->close_menu();
}

}  // namespace
}  // namespace kelmarin

namespace kelmarin {
namespace {

// A second screen left of the primary one: menus and dialogs stay on the screen they
// belong to. The window system is set up at start, so the checks run in a child process
// of this test program with a screen layout of its own.
struct SideMonitorTest : test::DialogTest {};

TEST_F(SideMonitorTest, MenusAndDialogsStayOnTheirScreen) {
  // The variable tells the child from the parent. Without it the child would take this branch too
  // and start a further child.
  if (qEnvironmentVariableIsEmpty("KELMARIN_SIDE_MONITOR")) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "needs the offscreen platform";
    const QString config = test::temp_dir() + "/screens.json";
    test::write_file(config, R"({"screens": [
      {"name": "primary", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "side", "x": -1280, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    env.insert("KELMARIN_SIDE_MONITOR", "1");
    child.setProcessEnvironment(env);
    // The child's failure messages may go to either channel; merged, they all appear in the
    // message of the check on the exit code.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SideMonitorTest.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return;
  }
  QScreen* side = QGuiApplication::screenAt(QPoint(-100, 100));
  ASSERT_TRUE(side) << "no screen left of the primary one";
  const QRect area = side->availableGeometry();
  // The window starts at y 650 on a screen 1024 high, which leaves 374 pixels below that point for
  // the tall dialog.
  master->setGeometry(-1200, 650, 800, 300);
  QCoreApplication::processEvents();

  const std::vector<PopupEntry> items{PopupItem{.label = "One"}, PopupItem{.label = "Two"}};
  auto* m = new PopupMenu(master, items, QPoint(-600, 300));
  EXPECT_EQ(m->pos(), QPoint(-600, 300)) << "stays on the side screen";
  m->close_menu();
  m = new PopupMenu(master, items, QPoint(-40, 300));
  // QRect::right() is one less than left plus width, so the edge is worked out from those two.
  EXPECT_EQ(m->pos().x(), area.left() + area.width() - m->width() - 4) << "kept inside the side screen's right edge";
  m->close_menu();

  auto* d = new Dialog(master, "Tall", {.heading = "A tall dialog"});
  auto* filler = new QWidget(d->body);
  // At 500 pixels high, the content alone does not fit in the 374 below the window's top, so the
  // dialog has to be placed higher.
  filler->setFixedSize(500, 500);
  d->place(filler, d->_row, 0, {});
  d->open();
  EXPECT_LT(d->frameGeometry().right(), area.right() + 1);
  EXPECT_LE(d->frameGeometry().bottom(), area.bottom()) << "kept above the side screen's bottom";
  EXPECT_LT(d->frameGeometry().left(), 0) << "not moved to the primary screen";
  d->destroy_window();
}

}  // namespace
}  // namespace kelmarin
