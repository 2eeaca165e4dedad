// The drop-down: its inset box, values shown without the command, the command on a pick
// from the list, option routing, and the wheel left to what lies around it.
#include "ui/look/dropdown.h"
#include "ui/look/scroll_area.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include "shown_window_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelmarin {
namespace {

// Exercises a Dropdown on a shown window, with a command that appends each value it receives to
// picked. That list is how the tests tell a value set by code, which leaves it empty, from a
// choice made in the list, which adds one entry. The tests drive the inner box through d.menu and
// the popup through menu->list(), which is null while no list has been opened.
struct DropdownTest : test::ShownWindowTest {
  QStringList picked;
  // Captures the fixture by this. Each Dropdown is a local of the test body or a child of one, so
  // it is gone before picked is.
  OptionMenu::Command record = [this](const QString& v) { picked << v; };
};

TEST_F(DropdownTest, BoxSitsInsideAOneUnitOutline) {
  Dropdown d(window.get(), {QStringLiteral("light"), QStringLiteral("dark")}, record);
  EXPECT_EQ(d.size(), QSize(200, 32));
  // The outline takes one unit on each side of the 200 by 32 frame, which leaves 198 by 30
  // starting at (1, 1).
  EXPECT_EQ(d.menu->geometry(), QRect(1, 1, 198, 30));
  EXPECT_EQ(d.border_width(), 1);
  EXPECT_EQ(d.corner_radius(), 4);
  EXPECT_EQ(d.get(), QStringLiteral("light"));
}

TEST_F(DropdownTest, SetShowsAnyValueWithoutTheCommandAndAPickCallsIt) {
  Dropdown d(window.get(), {QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("16")}, record);
  d.move(10, 10);
  d.show();
  d.set(QStringLiteral("20"));  // not among the values
  EXPECT_EQ(d.get(), QStringLiteral("20"));
  EXPECT_TRUE(picked.isEmpty());
  QTest::mouseClick(d.menu, Qt::LeftButton, {}, d.menu->rect().center());
  QMenu* list = d.menu->list();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->actions().size(), 3);
  // Triggers the action directly, so the test does not depend on where the popup lands on the
  // screen. Index 1 is "12".
  list->actions().at(1)->trigger();
  EXPECT_EQ(picked, QStringList{QStringLiteral("12")});
  EXPECT_EQ(d.get(), QStringLiteral("12"));
}

TEST_F(DropdownTest, ConfigureSplitsOptionsBetweenBoxAndFrame) {
  Dropdown d(window.get(), {QStringLiteral("a")}, record);
  // Counted after construction, so that only the two configure() calls below can change the
  // difference.
  const int frame_before = d.configure_count();
  Dropdown::Config c;
  c.values = QStringList{QStringLiteral("x"), QStringLiteral("y")};
  c.frame.width = 240;
  d.configure(c);
  EXPECT_EQ(d.menu->values(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(d.width(), 240);
  // Only the state is filled in here. The options left unset must not reach the frame, or the
  // count checked below would rise by two.
  Dropdown::Config off;
  off.state = QStringLiteral("disabled");
  d.configure(off);
  EXPECT_FALSE(d.menu->isEnabled());
  EXPECT_TRUE(d.isEnabled());
  EXPECT_EQ(d.configure_count(), frame_before + 1);  // only the width reached the frame
  QTest::mouseClick(d.menu, Qt::LeftButton, {}, d.menu->rect().center());
  EXPECT_EQ(d.menu->list(), nullptr);
}

TEST_F(DropdownTest, TheListOpensOnTheChoiceShownSoEnterKeepsItAndTheArrowsMoveOn) {
  Dropdown d(window.get(), {QStringLiteral("System"), QStringLiteral("Dark"), QStringLiteral("Light")}, record);
  d.show();
  d.set(QStringLiteral("Dark"));
  d.menu->setFocus();
  QTest::keyClick(d.menu, Qt::Key_Space);
  ASSERT_TRUE(d.menu->list());
  QTest::qWaitForWindowExposed(d.menu->list());
  ASSERT_TRUE(d.menu->list()->activeAction());
  EXPECT_EQ(d.menu->list()->activeAction()->text(), QStringLiteral("Dark"));
  // The list starts on "Dark" at index 1, so one step down reaches "Light" at index 2. Had it
  // opened without a current entry, the same two keys would pick something else.
  QTest::keyClick(d.menu->list(), Qt::Key_Down);
  QTest::keyClick(d.menu->list(), Qt::Key_Return);
  EXPECT_EQ(picked, QStringList{QStringLiteral("Light")});
  EXPECT_EQ(d.get(), QStringLiteral("Light"));
}

TEST_F(DropdownTest, WheelNeverChangesTheChoiceAndScrollsTheAreaAround) {
  ScrollArea area(window.get());
  area.setGeometry(0, 0, 300, 200);
  auto* lay = new QVBoxLayout(area.inner);
  auto* d = new Dropdown(area.inner, {QStringLiteral("a"), QStringLiteral("b")}, record);
  lay->addWidget(d);
  // Makes the content taller than the 200 high area. Without it there would be nothing to scroll
  // and the offset could not move.
  lay->addSpacing(600);
  area.show();
  QApplication::processEvents();
  area._update();
  ASSERT_TRUE(area.scrollable());
  const QPoint global = d->menu->mapToGlobal(d->menu->rect().center());
  // An angle delta of -120 is one wheel notch down. It is sent to the box and not to the area, so
  // the offset can grow only if the event gets past the box.
  QWheelEvent we(QPointF(d->menu->rect().center()), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(d->menu, &we);
  EXPECT_EQ(d->get(), QStringLiteral("a"));
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_GT(area.offset(), 0);
}

}  // namespace
}  // namespace kelmarin
