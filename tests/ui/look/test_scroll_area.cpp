// The scroll area: the bar only for content more than 2 px taller than the view, the content
// spanning the view's width, the application-wide wheel routing, and controls reached with
// the keyboard coming into view.
#include "ui/look/scroll_area.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include "shown_window_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelmarin {
namespace {

// Content of a fixed requested height.
QWidget* fill(ScrollArea& area, int height) {
  // A widget holds a single layout, so this is called once for an area. With zero margins the
  // content asks for exactly the given height.
  auto* lay = new QVBoxLayout(area.inner);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* block = new QWidget(area.inner);
  block->setFixedHeight(height);
  lay->addWidget(block);
  return block;
}

// Layout requests are posted, not carried out at once, so the events run first and _update() then
// works from the new sizes.
void settle(ScrollArea& area) {
  QApplication::processEvents();
  area._update();
}

// The event goes straight to w and is handled before this returns, so offsets can be checked on
// the next line. One wheel notch is 120, and a negative delta turns the wheel down.
void wheel_at(QWidget* w, int delta) {
  const QPoint local = w->rect().center();
  QWheelEvent we(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &we);
}

struct ScrollAreaTest : test::ShownWindowTest {};

TEST_F(ScrollAreaTest, BarOnlyForContentMoreThanTwoPixelsTaller) {
  for (const auto& [extra, shown] : std::vector<std::pair<int, bool>>{{0, false}, {2, false}, {3, true}, {200, true}}) {
    ScrollArea area(window.get());
    area.setGeometry(0, 0, 300, 200);
    area.show();
    QApplication::processEvents();
    // Measured from the canvas after it is laid out, not from the 200 px asked for: with extra 2
    // the bar stays away, with extra 3 it comes.
    fill(area, area.canvas->height() + extra);
    settle(area);
    EXPECT_EQ(area.scrollable(), shown) << extra;
    EXPECT_EQ(area.sb->isVisible(), shown) << extra;
    EXPECT_EQ(area.inner->width(), area.canvas->width());
  }
}

TEST_F(ScrollAreaTest, ShrinkingContentHidesTheBarAndReturnsToTheTop) {
  ScrollArea area(window.get());
  area.setGeometry(0, 0, 300, 200);
  area.show();
  QWidget* block = fill(area, 800);
  settle(area);
  // Leaves the top first, or the zero offset expected below would hold without any return.
  area.scroll_units(5);
  ASSERT_GT(area.offset(), 0);
  block->setFixedHeight(50);
  settle(area);
  EXPECT_FALSE(area.sb->isVisible());
  EXPECT_EQ(area.offset(), 0);
  EXPECT_EQ(area.inner->y(), 0);
  // Widening the view widens the content with it.
  area.resize(380, 200);
  settle(area);
  EXPECT_EQ(area.inner->width(), area.canvas->width());
}

TEST(ScrollAreaWheel, DeltaToUnits) {
  // The sign turns over and whole notches divide by 120, so -240 gives 2. Less than a notch still
  // makes a full unit (60 gives -1), and a delta of 0 counts as one unit down.
  const std::vector<std::pair<int, int>> cases = {{120, -1}, {-240, 2}, {60, -1}, {-30, 1}, {0, 1}, {360, -3}};
  for (const auto& [delta, units] : cases) EXPECT_EQ(ScrollArea::wheel_units(delta), units) << delta;
}

TEST_F(ScrollAreaTest, WheelScrollsTheAreaUnderThePointerOnly) {
  ScrollArea outer(window.get());
  outer.setGeometry(0, 0, 190, 200);
  QWidget* deep = fill(outer, 900);
  auto* deeper = new QWidget(deep);
  deeper->setGeometry(10, 10, 50, 50);
  ScrollArea fits(window.get());
  fits.setGeometry(200, 0, 190, 200);
  QWidget* small = fill(fits, 40);
  outer.show();
  fits.show();
  settle(outer);
  settle(fits);
  ASSERT_TRUE(outer.scrollable());
  ASSERT_FALSE(fits.scrollable());

  wheel_at(deeper, -120);  // a widget deep inside: that area scrolls one unit down
  EXPECT_EQ(outer.offset(), outer.canvas->height() / 10);
  wheel_at(small, -120);  // content that fits: nothing scrolls
  EXPECT_EQ(fits.offset(), 0);
  EXPECT_EQ(outer.offset(), outer.canvas->height() / 10);
  // A child made after its parent was shown stays hidden until show(). At y 250 it lies below both
  // areas, which end at 200.
  auto* outside = new QWidget(window.get());
  outside->setGeometry(0, 250, 50, 40);
  outside->show();
  QApplication::processEvents();
  wheel_at(outside, -120);  // over no area
  EXPECT_EQ(outer.offset(), outer.canvas->height() / 10);
  // One unit down followed by two units up would make the offset negative.
  wheel_at(deeper, 240);  // up, clamped at the top
  EXPECT_EQ(outer.offset(), 0);
}

TEST_F(ScrollAreaTest, TabAndShiftTabBringTheFocusedControlIntoViewAClickDoesNot) {
  ScrollArea area(window.get());
  area.setGeometry(0, 0, 300, 200);
  auto* lay = new QVBoxLayout(area.inner);
  lay->setContentsMargins(0, 0, 0, 0);
  // Ten fields of 32 px and nine gaps of 10 px make 410 px of content, about twice the height of
  // the view.
  lay->setSpacing(10);
  std::vector<QLineEdit*> fields;
  for (int i = 0; i < 10; ++i) {
    fields.push_back(new QLineEdit(area.inner));
    fields.back()->setFixedHeight(32);
    lay->addWidget(fields.back());
  }
  area.show();
  window->activateWindow();
  // Keyboard focus needs an active window; without one focusWidget() can be null and the key
  // clicks below would have no target.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  settle(area);
  ASSERT_TRUE(area.scrollable());
  const auto shown_whole = [&](QWidget* w) {
    const int top = w->mapTo(area.canvas, QPoint(0, 0)).y();
    return top >= 0 && top + w->height() <= area.canvas->height();
  };
  fields.front()->setFocus(Qt::TabFocusReason);
  for (size_t i = 1; i < fields.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fields[i]);
    EXPECT_TRUE(shown_whole(fields[i])) << i;
  }
  // The last field ends where the content ends, so only the lowest position shows it whole.
  EXPECT_EQ(area.offset(), area.sb->maximum());
  // The condition reads i before lowering it, so the body runs from 8 down to 0; with an unsigned
  // i, a test for i >= 0 would never turn false.
  for (size_t i = fields.size() - 1; i-- > 0;) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), fields[i]);
    EXPECT_TRUE(shown_whole(fields[i])) << i;
  }
  EXPECT_EQ(area.offset(), 0);
  // A click lands where the user sees it: the view stays where it is.
  fields.back()->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(area.offset(), 0);
}

TEST_F(ScrollAreaTest, DestroyedAreasLeaveOnTheNextWheelAndOneBindingServesAll) {
  {
    ScrollArea gone(window.get());
    ScrollArea also(window.get());
  }
  const auto has_null = [] {
    for (const auto& a : ScrollArea::_areas())
      if (!a) return true;
    return false;
  };
  // Both areas died with the block above, yet their entries stay in the list as null pointers
  // until a wheel event clears them.
  EXPECT_TRUE(has_null());
  auto* w = new QWidget(window.get());
  w->setGeometry(0, 0, 20, 20);
  w->show();
  QApplication::processEvents();
  wheel_at(w, 120);
  EXPECT_FALSE(has_null());
  EXPECT_TRUE(ScrollArea::_wheel_bound());
  EXPECT_EQ(ScrollArea::wheel_handlers_installed(), 1);
}

}  // namespace
}  // namespace kelmarin
