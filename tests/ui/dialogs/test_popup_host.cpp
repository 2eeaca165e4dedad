// The main window's menu rules: one menu at a time, the window-wide closing rules, the
// toggle buttons' exemption and the reopen guard, on a plain window with two toggles.
#include "dialog_test.h"
#include "platform/fake/fake_clock.h"
#include "ui/main/popup_host.h"

#include <QWheelEvent>

#include <functional>

namespace kelmarin {
namespace {

// Runs a PopupHost on the shared master and checks for each user action whether the open menu
// survives and which kind is recorded as closed last. A test opens a menu through open() or
// toggle_popup(), acts on the window, then reads popup() and popup_closed(). Two clocks are in
// play: the fake clock given to the host times the reopen guard, while the fixture's manual clock
// drives the delayed focus check.
struct PopupHostTest : test::DialogTest {
  void SetUp() override {
    // The base comes first, as it creates and shows the master that the widgets below are placed
    // on.
    DialogTest::SetUp();
    btn_menu = new QPushButton("…", master);
    btn_menu->setGeometry(700, 20, 40, 32);
    btn_more = new QPushButton("⋯", master);
    btn_more->setGeometry(700, 80, 40, 32);
    inner = new QWidget(master);
    inner->setGeometry(300, 300, 100, 100);
    other = std::make_unique<QWidget>();
    other->setGeometry(1100, 150, 200, 100);
    other->show();
    // Showing the other window can take the activation, so the master gets it back before the host
    // is made.
    master->activateWindow();
    ASSERT_TRUE(wait_active(master));
    master_edit->setFocus();
    host = std::make_unique<PopupHost>(master);
    host->set_clock(&clock);
    host->register_toggle("main", btn_menu);
    host->register_toggle("profile", btn_more);
  }
  void TearDown() override {
    // The host goes while the window and its toggles still exist; the base then deletes the
    // toggles with whatever else is left on the master.
    host.reset();
    other.reset();
    DialogTest::TearDown();
  }
  static std::vector<PopupEntry> entries() {
    return {PopupItem{.label = "One"}, std::nullopt, PopupItem{.label = "Two"}};
  }
  void open(const QString& kind) {
    // Parks the pointer near the bottom right corner, away from the menu at (40, 40), so that
    // hovering does not interfere.
    QCursor::setPos(master->mapToGlobal(QPoint(780, 580)));
    host->show_popup(entries(), master->mapToGlobal(QPoint(40, 40)), kind);
    QCoreApplication::processEvents();
  }
  // The user switches to another program while the focus is still in the window.
  void leave_program() {
    // Opening a menu may have moved the activation, so the window first gets it back and there is
    // a focus to lose.
    master->activateWindow();
    ASSERT_TRUE(wait_active(master));
    master_edit->setFocus();
    QApplication::setActiveWindow(nullptr);
  }
  static void wheel(QWidget* w) {
    const QPointF at = w->rect().center();
    // An angle of -120 is one notch of a usual wheel, turned down.
    QWheelEvent e(at, w->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }

  platform::fake::FakeClock clock;
  std::unique_ptr<PopupHost> host;
  std::unique_ptr<QWidget> other;  // another window of the program
  QPushButton* btn_menu = nullptr;
  QPushButton* btn_more = nullptr;
  QWidget* inner = nullptr;
};

TEST_F(PopupHostTest, ClosingRules) {
  struct Case {
    const char* name;
    std::optional<QString> kind;  // the menu open before `act`; none: no menu
    std::function<void(PopupHostTest&)> act;
    bool open_after;
    // An empty string is a real kind here, used by menus without a toggle, so "nothing was closed"
    // needs nullopt.
    std::optional<QString> recorded;  // kind of the last close, if any
  };
  using T = PopupHostTest;
  // A press on a menu's own toggle leaves it open, because the button's click that follows closes
  // it through toggle_popup(). A press on another kind's toggle closes it like a press elsewhere.
  // When a new menu replaces an open one, the recorded kind is the old one, "main", while
  // "profile" is showing.
  const Case cases[] = {
      {"close with none open", std::nullopt, [](T& t) { t.host->close_popup(); }, false, std::nullopt},
      {"Escape with none open", std::nullopt, [](T& t) { QTest::keyClick(t.master_edit, Qt::Key_Escape); }, false,
       std::nullopt},
      {"a new menu closes the open one", "main", [](T& t) { t.open("profile"); }, true, "main"},
      {"press on the own toggle", "main", [](T& t) { QTest::mousePress(t.btn_menu, Qt::LeftButton); }, true,
       std::nullopt},
      {"press on another kind's toggle", "profile", [](T& t) { QTest::mousePress(t.btn_menu, Qt::LeftButton); }, false,
       "profile"},
      {"press inside the menu", "", [](T& t) { QTest::mousePress(t.host->popup()->rows()[1], Qt::LeftButton); }, true,
       std::nullopt},
      {"press elsewhere on the window", "", [](T& t) { QTest::mousePress(t.inner, Qt::LeftButton); }, false, ""},
      {"press in another window", "", [](T& t) { QTest::mousePress(t.other.get(), Qt::LeftButton); }, false, ""},
      {"wheel inside the menu", "", [](T& t) { wheel(t.host->popup()->rows()[0]); }, true, std::nullopt},
      {"wheel outside", "", [](T& t) { wheel(t.inner); }, false, ""},
      {"Escape in another window", "link", [](T& t) { QTest::keyClick(t.other.get(), Qt::Key_Escape); }, false, "link"},
      {"focus into the menu", "",
       [](T& t) {
         t.host->popup()->_take_focus();
         ASSERT_TRUE(wait_active(t.host->popup()));
         // The full delay passes with the focus inside the menu, so the check runs and must leave
         // it open.
         advance(PopupHost::FOCUS_CHECK_MS);
       },
       true, std::nullopt},
      {"focus gone, just before the check", "",
       [](T& t) {
         t.leave_program();
         // One millisecond short of the check the menu is still there; the next case advances the
         // full delay and finds it closed.
         advance(PopupHost::FOCUS_CHECK_MS - 1);
       },
       true, std::nullopt},
      {"focus gone to another program", "color",
       [](T& t) {
         t.leave_program();
         advance(PopupHost::FOCUS_CHECK_MS);
       },
       false, "color"},
      {"a widget inside resized", "", [](T& t) { t.inner->resize(120, 80); }, true, std::nullopt},
      {"window moved", "", [](T& t) { t.master->move(t.master->pos() + QPoint(10, 0)); }, false, ""},
      {"window resized", "", [](T& t) { t.master->resize(820, 600); }, false, ""},
      {"window minimised", "", [](T& t) { t.master->showMinimized(); }, false, ""},
      {"window hidden", "", [](T& t) { t.master->hide(); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already run SetUp() once, so each round first clears that state. The
    // set-up also undoes what a case did to the window, such as moving, minimising or hiding it.
    TearDown();
    SetUp();
    if (c.kind) open(*c.kind);
    c.act(*this);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->popup() != nullptr, c.open_after);
    if (c.recorded) {
      // Asserted before the next line reads through the optional, which must not be empty there.
      ASSERT_TRUE(host->popup_closed());
      EXPECT_EQ(host->popup_closed()->first, *c.recorded);
    } else {
      EXPECT_FALSE(host->popup_closed());
    }
  }
}

TEST_F(PopupHostTest, ReopenGuardAndTheOpenerSteps) {
  EXPECT_FALSE(host->recently_closed("main")) << "before any close";
  auto toggle = [this] { host->toggle_popup("main", &entries, master->mapToGlobal(QPoint(40, 40))); };
  toggle();
  ASSERT_TRUE(host->popup());
  EXPECT_EQ(host->popup()->kind, "main");
  // Only the press is sent; the toggle() call below plays the part of the button's click.
  QTest::mousePress(btn_menu, Qt::LeftButton);  // left to the button
  ASSERT_TRUE(host->popup());
  toggle();
  EXPECT_FALSE(host->popup()) << "the toggle closes its open menu";
  // The guard still holds 0.29 s after the close and is over at 0.30 s, and it covers only the
  // kind that was closed.
  clock.advance(0.29);
  EXPECT_TRUE(host->recently_closed("main"));
  EXPECT_FALSE(host->recently_closed("profile"));
  toggle();
  EXPECT_FALSE(host->popup()) << "the same click does not reopen it";
  clock.advance(0.01);
  EXPECT_FALSE(host->recently_closed("main"));
  toggle();
  EXPECT_TRUE(host->popup());
}

TEST_F(PopupHostTest, MenuClosingLateLeavesANewerMenuRecordedAndARebuildRecordsNothing) {
  open("main");
  // Opening the next menu closes this one and may delete it, so it is held by a QPointer.
  QPointer<PopupMenu> older = host->popup();
  open("profile");
  PopupMenu* newer = host->popup();
  ASSERT_NE(older, newer);
  emit older->closed("main");  // an older menu reporting late
  EXPECT_EQ(host->popup(), newer);

  // The "profile" menu goes without a record, so the last close is still that of "main".
  host->discard_popup();
  EXPECT_FALSE(host->popup());
  EXPECT_EQ(host->popup_closed()->first, "main") << "a discarded menu records no close";
  EXPECT_TRUE(host->popup_bindings());
  open("");
  EXPECT_TRUE(host->popup_bindings());
  // The bindings outlived the discarded menu and must serve the new one: a single press outside
  // closes it.
  QTest::mousePress(inner, Qt::LeftButton);
  EXPECT_FALSE(host->popup()) << "one set of rules still in place";
}

}  // namespace
}  // namespace kelmarin
