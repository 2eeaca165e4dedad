// The controls tell by their signals, driven by real mouse and key events; a command given
// at construction is connected to the signal and dropped with a receiver that is gone.
#include "shown_window_test.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/dropdown.h"
#include "ui/look/info_bar.h"
#include "ui/look/tab_strip.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// A QObject because the connection is tied to the life of its receiver. The member functions are
// connected by pointer, so they need no slot declarations.
struct Counter : QObject {
  int hits = 0;
  QStringList values;
  void hit() { ++hits; }
  void take(const QString& v) { values << v; }
};

struct SignalsTest : test::ShownWindowTest {
  void SetUp() override {
    test::ShownWindowTest::SetUp();
    // The focus ring test compares painted pixels with the light value of a colour pair, so the
    // mode is fixed before any control is built.
    set_appearance_mode(QStringLiteral("light"));
  }
  // Press and release are delivered to w itself before this returns, so counters can be read right
  // after and other controls lying over w in the window do not matter.
  static void click(QWidget* w) {
    w->show();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
};

// Each control, built with a bound command, and the widget a click goes to.
TEST_F(SignalsTest, ACommandWhoseReceiverIsGoneRunsNothing) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget* parent, Counter* receiver)> build;
  };
  const std::vector<Case> cases = {
      {"push button",
       [](QWidget* p, Counter* r) {
         return button(p, QStringLiteral("Go"), {r, &Counter::hit});
       }},
      {"icon button",
       [](QWidget* p, Counter* r) {
         return icon_button(p, QStringLiteral("copy"), {r, &Counter::hit});
       }},
      {"command button",
       [](QWidget* p, Counter* r) {
         // The lambda holds a bare pointer, which would dangle once the receiver is deleted. Only
         // the r named before it as the receiver ends the connection in time.
         auto* b = new CommandButton(p, QStringLiteral("add"), QStringLiteral("New"), {r, [r] { r->hit(); }});
         b->resize(b->sizeHint());
         return b;
       }},
      {"info bar",
       [](QWidget* p, Counter* r) {
         auto* bar = new InfoBar(p, {r, &Counter::hit});
         bar->resize(500, 48);
         // The click goes to the close button and click() shows only that; it becomes visible only
         // if the bar around it is shown too.
         bar->show();
         return bar->close_button;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counter kept;
    // Proves that the command is really bound, so the silence of the second control means
    // something. The window keeps this control after kept is destroyed at the end of the round.
    click(c.build(window.get(), &kept));
    EXPECT_EQ(kept.hits, 1);
    // Deleted before the click: the click reaches nothing (ASan reports a call into a
    // freed receiver).
    auto* gone = new Counter;
    // The control must be built while the receiver still lives, since connecting needs a valid
    // object; the deletion comes between connecting and clicking.
    QWidget* target = c.build(window.get(), gone);
    delete gone;
    click(target);
  }
}

TEST_F(SignalsTest, ReceiverDeletedAfterConstructionIsDisconnected) {
  auto* r = new Counter;
  PushButton* b = button(window.get(), QStringLiteral("Go"), {r, &Counter::hit});
  // Without the spy, a click that never arrived would look the same as a command properly dropped.
  QSignalSpy clicked(b, &QAbstractButton::clicked);
  delete r;
  click(b);
  EXPECT_EQ(clicked.count(), 1);  // the button still tells, nobody is called
}

TEST_F(SignalsTest, KeyboardActivatesButtonsWithTheFocus) {
  Counter r;
  PushButton* push = button(window.get(), QStringLiteral("Go"), {&r, &Counter::hit});
  auto* cmd = new CommandButton(window.get(), QStringLiteral("add"), QStringLiteral("New"), {&r, &Counter::hit});
  cmd->move(0, 40);
  // The element type is spelled out because the two pointers have different classes and would not
  // deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{push, cmd}) {
    w->show();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w->hasFocus());
    QTest::keyClick(w, Qt::Key_Space);
  }
  EXPECT_EQ(r.hits, 2);
  // Each button gave one hit above. Once disabled, the command button ignores the same key and the
  // count stays at 2.
  cmd->configure({QStringLiteral("disabled"), {}});
  QTest::keyClick(cmd, Qt::Key_Space);
  EXPECT_EQ(r.hits, 2);
}

// Every control the kit paints shows the keyboard focus: a ring in the text colour at its
// edge, which is not there without the focus.
TEST_F(SignalsTest, KeyboardFocusIsVisibleOnTheKitsControls) {
  const QColor ring(BRAND("text").light);
  std::vector<QWidget*> controls = {
      button(window.get(), QStringLiteral("Go"), {}),
      button(window.get(), QStringLiteral("Go"), {}, ButtonKind::Subtle),
      icon_button(window.get(), QStringLiteral("copy"), {}),
      new CommandButton(window.get(), QStringLiteral("add"), QStringLiteral("New"), {}),
      (new Dropdown(window.get(), {QStringLiteral("a")}))->menu,
  };
  for (QWidget* w : controls) {
    SCOPED_TRACE(w->metaObject()->className());
    // A control directly in the window takes its own size hint. The dropdown's menu sits inside
    // the Dropdown, so it is sized through that parent, here to 200 by 32.
    w->parentWidget() == window.get() ? w->resize(w->sizeHint()) : w->parentWidget()->resize(200, 32);
    w->parentWidget()->show();
    w->show();
    // Halfway along the top edge and one pixel down: on the ring, but clear of the corners and the
    // label.
    const QPoint edge(w->width() / 2, 1);
    // Checked before the focus arrives, or a control filled with the text colour would pass
    // without any ring.
    EXPECT_NE(w->grab().toImage().pixelColor(edge), ring);
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w->hasFocus());
    EXPECT_EQ(w->grab().toImage().pixelColor(edge), ring);
  }
}

TEST_F(SignalsTest, DropdownActivatedOnlyByAPickAndTabStripChangedOnEveryClick) {
  Counter r;
  Dropdown d(window.get(), {QStringLiteral("a"), QStringLiteral("b")}, {&r, &Counter::take});
  QSignalSpy activated(&d, &Dropdown::activated);
  d.show();
  // Setting a value in code must stay silent: if it told the receiver, "b" would stand before "a"
  // in the values checked below.
  d.set(QStringLiteral("b"));
  click(d.menu);
  QMenu* list = d.menu->list();
  ASSERT_NE(list, nullptr);
  list->actions().at(0)->trigger();
  EXPECT_EQ(r.values, QStringList{QStringLiteral("a")});
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).toString(), QStringLiteral("a"));

  Counter tabs;
  Pivot pivot(window.get(), {&tabs, &Counter::take});
  pivot.add(QStringLiteral("Logon"));
  pivot.add(QStringLiteral("VPN"));
  pivot.resize(300, 200);
  pivot.show();
  QApplication::processEvents();
  click(pivot.tab_button(QStringLiteral("VPN")));
  click(pivot.tab_button(QStringLiteral("VPN")));
  // The first "Logon" comes from adding the first tab, which selects it; adding "VPN" tells
  // nothing. The second click on "VPN" is reported although that tab is already current.
  EXPECT_EQ(tabs.values, (QStringList{QStringLiteral("Logon"), QStringLiteral("VPN"), QStringLiteral("VPN")}));
}

}  // namespace
}  // namespace kelmarin
