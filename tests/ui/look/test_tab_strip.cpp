// The tab strip: the command on add and set, the accent bar and page of the current tab, and
// the wheel over a page never scrolling a hidden sibling page.
#include "ui/look/buttons.h"
#include "ui/look/scroll_area.h"
#include "ui/look/tab_strip.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

namespace kelmarin {
namespace {

// The window owns the pivot as its child, so the plain pointer is valid as long as the window is.
// The list records each name the command receives, in order.
struct TabStripTest : ::testing::Test {
  void SetUp() override {
    // The theme is applied before any control is built, so that colours and fonts are in place
    // when the pivot is created.
    apply_brand_theme();
    window = std::make_unique<QWidget>();
    window->setGeometry(100, 100, 500, 400);
    auto* lay = new QVBoxLayout(window.get());
    pivot = new Pivot(window.get(), [this](const QString& n) { calls << n; });
    lay->addWidget(pivot);
    window->show();
    // Visibility and geometry are checked in the tests, and both need a window that is really on
    // screen. A failed assertion here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  std::unique_ptr<QWidget> window;
  Pivot* pivot = nullptr;
  QStringList calls;
};

TEST_F(TabStripTest, FirstAddSelectsAndEverySetCallsTheCommand) {
  EXPECT_EQ(pivot->get(), std::nullopt);
  pivot->add(QStringLiteral("Logon"));
  EXPECT_EQ(calls, QStringList{QStringLiteral("Logon")});  // before any further tab exists
  pivot->add(QStringLiteral("VPN"));
  pivot->add(QStringLiteral("Shortcuts"));
  // Only the first add selects a tab; the two later ones leave both the selection and the call
  // count alone.
  EXPECT_EQ(calls.size(), 1);
  EXPECT_EQ(pivot->get(), QStringLiteral("Logon"));
  // Setting the tab that is already current still calls the command, so a command must bear being
  // run again for the same tab.
  pivot->set(QStringLiteral("Logon"));
  EXPECT_EQ(calls.size(), 2);
  // An unknown name is ignored: no call, no exception, and the current tab stays.
  pivot->set(QStringLiteral("never added"));
  EXPECT_EQ(calls.size(), 2);
  EXPECT_EQ(pivot->get(), QStringLiteral("Logon"));
  QTest::mouseClick(pivot->tab_button(QStringLiteral("VPN")), Qt::LeftButton);
  EXPECT_EQ(calls.last(), QStringLiteral("VPN"));
  EXPECT_EQ(pivot->get(), QStringLiteral("VPN"));
}

TEST_F(TabStripTest, TabsKeepTheirWidthWhenSelected) {
  // Long names, where the strong face is clearly wider than the regular one.
  const QStringList names = {QStringLiteral("Connections and logons"), QStringLiteral("Shortcuts of the system")};
  for (const QString& n : names) pivot->add(n);
  QApplication::processEvents();
  // Taken while the first tab is selected. The switch below changes the face of both buttons, and
  // comparing whole rectangles also catches a second tab pushed sideways by a change in the first.
  QList<QRect> before;
  for (const QString& n : names) before << pivot->tab_button(n)->geometry();
  pivot->set(names[1]);
  // Lets a pending layout run; without it the old rectangles would be read again and a width
  // change would go unnoticed.
  QApplication::processEvents();
  for (int i = 0; i < names.size(); ++i) EXPECT_EQ(pivot->tab_button(names[i])->geometry(), before[i]) << i;
}

TEST_F(TabStripTest, CurrentTabIsStrongWithItsBarAndPage) {
  pivot->add(QStringLiteral("Logon"));
  pivot->add(QStringLiteral("VPN"));
  pivot->set(QStringLiteral("VPN"));
  QApplication::processEvents();
  PushButton* on = pivot->tab_button(QStringLiteral("VPN"));
  PushButton* off = pivot->tab_button(QStringLiteral("Logon"));
  EXPECT_EQ(on->look().text_color, role("text"));
  EXPECT_EQ(off->look().text_color, role("muted"));
  EXPECT_EQ(on->font(), FONT(QStringLiteral("body_strong")));
  EXPECT_TRUE(pivot->accent_bar(QStringLiteral("VPN"))->isVisible());
  EXPECT_FALSE(pivot->accent_bar(QStringLiteral("Logon"))->isVisible());
  EXPECT_TRUE(pivot->page(QStringLiteral("VPN"))->isVisible());
  EXPECT_FALSE(pivot->page(QStringLiteral("Logon"))->isVisible());

  Frame* bar = pivot->accent_bar(QStringLiteral("VPN"));
  EXPECT_EQ(bar->size(), QSize(18, 3));
  // Bar, button and divider may have different parents, so positions are brought into the pivot's
  // coordinates before they are compared.
  const QRect bg = QRect(bar->mapTo(pivot, QPoint(0, 0)), bar->size());
  const QRect btn = QRect(on->mapTo(pivot, QPoint(0, 0)), on->size());
  // One pixel is allowed for rounding: an 18 px bar has no middle pixel, so under a button of odd
  // width it cannot sit exactly in the centre.
  EXPECT_LE(std::abs(bg.center().x() - btn.center().x()), 1);
  EXPECT_LT(bg.bottom(), pivot->divider()->y());
  EXPECT_EQ(pivot->divider()->width(), pivot->width());
  EXPECT_EQ(pivot->divider()->height(), 1);
  EXPECT_EQ(off->mapTo(pivot, QPoint(0, 0)).x(), 0);  // the first tab hugs the left edge
  ScrollArea* page = pivot->page(QStringLiteral("VPN"));
  // bottom() is the last row inside a rectangle, hence the + 1. A divider in row 40 puts the page
  // at 40 + 1 + 12 = 53, a gap of 12 px.
  EXPECT_EQ(page->canvas->mapTo(pivot, QPoint(0, 0)).y(), pivot->divider()->geometry().bottom() + 1 + 12);
}

TEST_F(TabStripTest, WheelOverTheVisiblePageNeverScrollsAHiddenSibling) {
  // Each page gets content far taller than the view, so the hidden ones have something to scroll
  // too and their zero offsets below are a real result.
  for (const char* n : {"Logon", "VPN", "Shortcuts"}) {
    QWidget* inner = pivot->add(QString::fromLatin1(n));
    auto* lay = new QVBoxLayout(inner);
    auto* block = new QWidget(inner);
    block->setFixedHeight(2000);
    lay->addWidget(block);
  }
  pivot->set(QStringLiteral("Shortcuts"));  // built last, shown now
  QApplication::processEvents();
  // Hidden pages are updated as well, so each works from its new content before the wheel turns.
  for (const char* n : {"Logon", "VPN", "Shortcuts"}) pivot->page(QString::fromLatin1(n))->_update();
  ScrollArea* shown = pivot->page(QStringLiteral("Shortcuts"));
  ASSERT_TRUE(shown->scrollable());
  QWidget* under = shown->inner->childAt(10, 10);
  ASSERT_NE(under, nullptr);
  // The local and the global position in the event name the same point, so routing by either one
  // meets the visible page.
  const QPoint global = under->mapToGlobal(QPoint(10, 10));
  QWheelEvent we(QPointF(10, 10), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(under, &we);
  EXPECT_GT(shown->offset(), 0);
  EXPECT_EQ(pivot->page(QStringLiteral("Logon"))->offset(), 0);
  EXPECT_EQ(pivot->page(QStringLiteral("VPN"))->offset(), 0);
}

}  // namespace
}  // namespace kelmarin
