#include "ui/main/grid_place.h"

#include <QGridLayout>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

QWidget* fixed(QWidget* parent, int w, int h) {
  auto* x = new QWidget(parent);
  x->setFixedSize(w, h);
  return x;
}

TEST(GridPlace, StickyPadsAndAHiddenCell) {
  QWidget host;
  QGridLayout* grid = make_grid(&host);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
  QWidget* bar = fixed(&host, 50, 20);
  place(grid, bar, 0, 0, "w", Pad(12, 0), Pad(10, 8));
  auto* body = new QWidget(&host);
  place(grid, body, 1, 0, "nsew", 12);
  QWidget* centred = fixed(&host, 40, 10);
  place(grid, centred, 2, 0);
  host.resize(400, 300);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

  EXPECT_EQ(bar->geometry(), QRect(12, 10, 50, 20));                    // "w": left edge, own size, pads outside
  EXPECT_EQ(body->geometry(), QRect(12, 38, 400 - 24, 300 - 38 - 10));  // "nsew": fills its cell
  EXPECT_EQ(centred->geometry(), QRect(180, 290, 40, 10));              // no sticky: centred

  // Hidden, the bar and its pads give their room to the body; shown, it is back in place.
  bar->hide();
  QTest::qWait(10);
  host.layout()->activate();
  EXPECT_EQ(body->y(), 0);
  bar->show();
  host.layout()->activate();
  EXPECT_EQ(bar->geometry(), QRect(12, 10, 50, 20));
  EXPECT_EQ(body->y(), 38);
}

}  // namespace
}  // namespace kelmarin
