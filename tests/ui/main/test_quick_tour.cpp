// The guided tour: where its card goes, and the tour on a real main window, stepped with
// keys and buttons, following its target and recording that it ran.
#include "data/config_store.h"
#include "platform/file_ops.h"
#include "test_support.h"
#include "ui/look/buttons.h"
#include "ui/look/kit.h"
#include "ui/look/labels.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/details_panel.h"
#include "ui/main/quick_tour.h"
#include "app/texts.h"

#include <QApplication>
#include <QLineEdit>
#include "ui/look/command_button.h"
#include <QTest>
#include <gtest/gtest.h>

namespace kelmarin::test {
namespace {

TEST(TourCard, PlacedByTheFirstCandidateThatFitsThenClamped) {
  const QRect area(100, 50, 1000, 800);  // client area on the screen
  const QSize card(300, 150);
  struct Case {
    const char* what;
    QRect target;
    QPoint want;
  } cases[] = {
      {"below, left-aligned", {200, 100, 200, 40}, {200, 152}},
      {"above when below is past the bottom", {200, 700, 200, 40}, {200, 538}},
      {"right edge: aligned to the target's right", {900, 100, 180, 40}, {780, 152}},
      // 400 > 0.45 * 800 counts as tall: right first.
      {"tall: right of it", {120, 100, 300, 400}, {432, 116}},
      {"tall and no room right: left of it", {780, 100, 300, 400}, {468, 116}},
      // th // 4 is 4 below 16; the right candidate's y is ty + 4.
      {"tall and no room beside it: inside", {112, 62, 976, 776}, {772, 270}},
  };
  for (const Case& c : cases) EXPECT_EQ(place_tour_card(card, area, c.target), c.want) << c.what;

  // Neither below nor above fits a short window: right, a quarter of the target's height down.
  EXPECT_EQ(place_tour_card(card, {0, 0, 1000, 300}, {100, 130, 10, 16}), QPoint(122, 134));

  // A card larger than the area keeps its corner 12 px inside the area's corner.
  EXPECT_EQ(place_tour_card({2000, 2000}, area, {200, 100, 10, 10}), QPoint(112, 62));
  // A tiny window: the inside candidate with floor division of a negative height, clamped.
  EXPECT_EQ(place_tour_card(card, {0, 0, 200, 100}, {10, 10, 50, 20}), QPoint(12, 12));
}

TEST(TourCard, FourStripsTwoPixelsThickFourOutside) {
  const auto s = tour_strips({100, 200, 50, 20});
  EXPECT_EQ(s[0], QRect(96, 196, 58, 2));   // top
  EXPECT_EQ(s[1], QRect(96, 222, 58, 2));   // bottom
  EXPECT_EQ(s[2], QRect(96, 196, 2, 28));   // left
  EXPECT_EQ(s[3], QRect(152, 196, 2, 28));  // right
}

struct TourTest : ::testing::Test {
  void SetUp() override {
    set_manual_clock_for_testing(true);
    set_ui_language(QStringLiteral("en"));
    dir = temp_dir();
    path = dir + "/kelmarin_data.json";
    {
      ConfigStore s(path, platform::real_file_ops());
      write_file(dir + "/SAPUILandscape.xml",
                 "<Landscape><Services><Service type=\"SAPGUI\" uuid=\"u1\" name=\"One\" systemid=\"ONE\" "
                 "server=\"h1:3200\"/></Services></Landscape>");
      s.set_setting(QStringLiteral("landscape_path"), Json((dir + "/SAPUILandscape.xml").toStdString()));
      s.set_setting(QStringLiteral("welcome_done"), true);
      s.set_setting(QStringLiteral("eula_accepted"), Json(EULA_VERSION.toStdString()));
      s.set_setting(QStringLiteral("reach_check"), false);
      s.save();
    }
    window = std::make_unique<BrenvikApp>(BrenvikApp::open_data(path, platform::real_file_ops(), false));
    window->resize(1100, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    advance_clock_for_testing(100);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tour = window->parts().tour.get();
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();
    set_manual_clock_for_testing(false);
  }
  bool stored_done() const {
    return ConfigStore(path, platform::real_file_ops()).setting_flag(QStringLiteral("tour_done"));
  }
  // The rectangle the four strips frame, less the frame's 4 px.
  QRect framed() const {
    QRect r;
    for (QWidget* s : tour->strips()) r |= s->geometry();
    return r.adjusted(4, 4, -4, -4);
  }
  static QRect on_screen(QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }
  // Starts the tour and waits until its card has the focus, as keys need.
  void start() {
    tour->start();
    // Offscreen, a tool window counts as active with its owner and is never made active by
    // itself; on the desktop the card's activation does this.
    if (tour->card()) QApplication::setActiveWindow(tour->card());
  }
  void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

  QString dir, path;
  std::unique_ptr<BrenvikApp> window;
  QuickTour* tour = nullptr;
};

TEST_F(TourTest, SixStepsWithKeysAndButtonsThenFinishRecordsIt) {
  start();
  ASSERT_TRUE(tour->running());
  ASSERT_NE(tour->card(), nullptr);
  EXPECT_TRUE(tour->card()->isVisible());
  EXPECT_EQ(tour->step_label()->text(), "1 / 6");
  EXPECT_EQ(tour->title_label()->text(), T("tour_list_t"));
  EXPECT_EQ(tour->card()->accessibleName(), T("tour_list_t"));
  EXPECT_FALSE(tour->back_button()->isVisible());
  EXPECT_EQ(tour->strips().size(), 4u);
  EXPECT_EQ(framed(), on_screen(window->list_card));
  EXPECT_EQ(QApplication::focusWidget(), tour->next_button())
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " in "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");

  key(Qt::Key_Left);  // nothing before the first step
  EXPECT_EQ(tour->step(), 0);
  key(Qt::Key_Right);
  EXPECT_EQ(tour->step_label()->text(), "2 / 6");
  EXPECT_EQ(framed(), on_screen(window->search));
  ASSERT_TRUE(tour->back_button()->isVisible());
  EXPECT_LT(tour->back_button()->x(), tour->next_button()->x());
  QTest::mouseClick(tour->back_button(), Qt::LeftButton);
  EXPECT_EQ(tour->step(), 0);
  EXPECT_FALSE(tour->back_button()->isVisible());

  for (int i = 0; i < 4; ++i) QTest::mouseClick(tour->next_button(), Qt::LeftButton);
  EXPECT_EQ(tour->step(), 4);
  // The command group: from the New button to the reload button.
  EXPECT_EQ(framed(), on_screen(window->btn_add).united(on_screen(window->btn_refresh)));
  key(Qt::Key_Right);
  EXPECT_EQ(tour->next_button()->text(), T("btn_finish"));
  EXPECT_FALSE(stored_done());
  key(Qt::Key_Right);
  EXPECT_FALSE(tour->running());
  EXPECT_EQ(tour->card(), nullptr);
  EXPECT_TRUE(tour->strips().empty());
  EXPECT_TRUE(stored_done());
}

TEST_F(TourTest, EscapeEndsItAndAStartWhileRunningBeginsAgain) {
  start();
  key(Qt::Key_Right);
  start();  // the running tour closes first and records itself
  EXPECT_TRUE(stored_done());
  EXPECT_EQ(tour->step(), 0);
  key(Qt::Key_Escape);
  EXPECT_FALSE(tour->running());
  tour->close();  // again: harmless
  EXPECT_FALSE(tour->running());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "tour_card") << "the card is gone";
}

TEST_F(TourTest, StepsThatCannotBeMeasuredAreSkippedForward) {
  QWidget* a = window->search;
  const auto at = [](QWidget* w) { return [w] { return std::vector<QPointer<QWidget>>{QPointer<QWidget>(w)}; }; };
  const auto none = [] { return std::vector<QPointer<QWidget>>{}; };
  tour->set_steps_for_testing(
      {{at(a), "tour_list"}, {none, "tour_search"}, {at(a), "tour_login"}, {none, "tour_status"}});
  start();
  key(Qt::Key_Right);
  EXPECT_EQ(tour->step(), 2);
  key(Qt::Key_Left);  // back onto the unmeasurable step goes forward again
  EXPECT_EQ(tour->step(), 2);
  key(Qt::Key_Right);  // the last step cannot be measured: the tour ends
  EXPECT_FALSE(tour->running());
  EXPECT_TRUE(stored_done());

  // No step at all can be measured: the tour ends at once without a card.
  tour->set_steps_for_testing({{none, "tour_list"}});
  tour->start();
  EXPECT_FALSE(tour->running());
  EXPECT_EQ(tour->card(), nullptr);
}

TEST_F(TourTest, FrameAndCardFollowTheTarget) {
  auto* target = new QWidget(window->body);
  target->setGeometry(40, 40, 100, 30);
  target->show();
  tour->set_steps_for_testing(
      {{[target] { return std::vector<QPointer<QWidget>>{QPointer<QWidget>(target)}; }, "tour_list"}});
  tour->start();
  EXPECT_EQ(framed(), on_screen(target));
  const QPoint card_at = tour->card()->pos();
  std::vector<QWidget*> before = tour->strips();

  // Unchanged: the follow-up touches no window.
  advance_clock_for_testing(500);
  EXPECT_EQ(tour->strips(), before);

  // A layout change inside the window is followed within 500 ms.
  target->move(200, 300);
  advance_clock_for_testing(499);
  EXPECT_NE(framed(), on_screen(target));
  advance_clock_for_testing(1);
  EXPECT_EQ(framed(), on_screen(target));
  EXPECT_NE(tour->card()->pos(), card_at);

  // A move of the window itself at once.
  window->move(window->pos() + QPoint(30, 20));
  QApplication::processEvents();
  EXPECT_EQ(framed(), on_screen(target));
  tour->close();
}

}  // namespace
}  // namespace kelmarin::test
