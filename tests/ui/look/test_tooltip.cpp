// Tooltips: the delay, the placement below the widget, the press rule, one window at most,
// texts looked up at each show, and widgets destroyed while a tip is pending.
#include "app/texts.h"
#include "ui/look/theme.h"
#include "ui/look/tooltip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kelmarin {
namespace {

class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_appearance_mode(QStringLiteral("light"));
    // From here on time moves only through advance_clock_for_testing(), which lets a test stop one
    // millisecond before the delay without really waiting.
    set_manual_clock_for_testing(true);
    window = std::make_unique<QWidget>();
    window->setGeometry(100, 100, 300, 200);
    target = new QWidget(window.get());
    target->setGeometry(40, 30, 120, 32);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The window goes first, while the manual clock still rules, so that no pending tip is carried
    // over to the real one. The language is reset because one test changes it for the whole
    // process.
    window.reset();
    set_manual_clock_for_testing(false);
    set_ui_language(QStringLiteral("en"));
  }
  static void send(QWidget* w, QEvent::Type type) {
    // Qt's enter handlers receive a QEnterEvent with positions, so a plain QEvent of that type
    // would be the wrong object to hand them. Leave carries no position and needs none.
    if (type == QEvent::Enter) {
      QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))));
      QApplication::sendEvent(w, &e);
    } else {
      QEvent e(type);
      QApplication::sendEvent(w, &e);
    }
  }
  // Counts over the whole application, so a tip left open by another widget is found too. Hidden
  // tip windows do not count.
  static int tip_windows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TipWindow*>(w) && w->isVisible()) ++n;
    return n;
  }

  std::unique_ptr<QWidget> window;
  QWidget* target = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheDelayBelowTheWidgetOnceOnly) {
  auto* t = new Tooltip(target, QStringLiteral("Copy the password"));
  send(target, QEvent::Enter);
  // One millisecond short of the delay there is no window; the single step that follows completes
  // it.
  advance_clock_for_testing(TIP_DELAY_MS - 1);
  EXPECT_EQ(t->window(), nullptr);
  advance_clock_for_testing(1);
  ASSERT_NE(t->window(), nullptr);
  // The tip starts 8 px in from the left and 6 px under the widget. For this target, at (40, 30)
  // and 32 px high, that is (48, 68) within the window.
  EXPECT_EQ(t->window()->pos(), target->mapToGlobal(QPoint(8, target->height() + 6)));
  EXPECT_EQ(t->window()->text(), QStringLiteral("Copy the password"));
  // Entering again while it is up opens no second window.
  send(target, QEvent::Enter);
  // Twice the delay, so that a second timer started by the repeated enter would have run out by
  // now.
  advance_clock_for_testing(TIP_DELAY_MS * 2);
  EXPECT_EQ(tip_windows(), 1);
  send(target, QEvent::Leave);
  EXPECT_EQ(t->window(), nullptr);
}

TEST_F(TooltipTest, PointerMovingIntoATippedChildShowsOnlyTheChildsTip) {
  // Entering a child is no leave of the parent here, so both tips would come due.
  auto* outer = new Tooltip(target, QStringLiteral("the panel"));
  auto* child = new QWidget(target);
  child->setGeometry(10, 4, 40, 20);
  child->show();
  auto* inner = new Tooltip(child, QStringLiteral("the button"));
  send(target, QEvent::Enter);
  // Part of the delay only: the panel's tip must still be pending when the child is entered. The
  // value has to stay below TIP_DELAY_MS for the case to arise.
  advance_clock_for_testing(300);
  send(child, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS * 2);
  EXPECT_EQ(tip_windows(), 1);
  // The parent was entered first and would have come due first, yet entering the child leaves only
  // the child's tip to show.
  EXPECT_EQ(outer->window(), nullptr);
  ASSERT_NE(inner->window(), nullptr);
  // A tip due elsewhere while one is up replaces it: one window at most, ever.
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  EXPECT_EQ(tip_windows(), 1);
  EXPECT_EQ(inner->window(), nullptr);
  EXPECT_NE(outer->window(), nullptr);
}

TEST_F(TooltipTest, LeavingOrPressingBeforeTheDelayShowsNothing) {
  // The two ways to cancel a pending tip. Each round makes its own tooltip and deletes it at the
  // end, or the second round would have two on the same target.
  for (QEvent::Type away : {QEvent::Leave, QEvent::MouseButtonPress}) {
    auto* t = new Tooltip(target, QStringLiteral("x"));
    send(target, QEvent::Enter);
    advance_clock_for_testing(300);
    if (away == QEvent::MouseButtonPress) {
      QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
      // The release follows so that no button counts as held in the next round.
      QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
    } else {
      send(target, away);
    }
    advance_clock_for_testing(TIP_DELAY_MS * 2);
    EXPECT_EQ(t->window(), nullptr) << away;
    delete t;
  }
}

TEST_F(TooltipTest, PressClosesAShownTipUntilThePointerEntersAgain) {
  auto* t = new Tooltip(target, QStringLiteral("x"));
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  ASSERT_NE(t->window(), nullptr);
  QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(t->window(), nullptr);
  // With no new enter event in between, waiting on must not bring the tip back.
  advance_clock_for_testing(TIP_DELAY_MS * 2);
  EXPECT_EQ(t->window(), nullptr);
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  EXPECT_NE(t->window(), nullptr);
}

TEST_F(TooltipTest, CallableTextIsAskedAtEachShow) {
  QString text;
  // The function reads the variable by reference, so the change made below reaches the tooltip
  // without telling it. No tip may be shown once the variable is out of scope.
  auto* t = new Tooltip(target, std::function<QString()>([&] { return text; }));
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  EXPECT_EQ(t->window(), nullptr);  // empty text: no window
  text = QStringLiteral("now");
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  ASSERT_NE(t->window(), nullptr);
  EXPECT_EQ(t->window()->text(), QStringLiteral("now"));
}

TEST_F(TooltipTest, TipFollowsTheLanguageAndFillsPlaceholders) {
  // tip() returns the widget it was given, so a call can wrap the creation of a control.
  EXPECT_EQ(tip(target, QStringLiteral("btn_cancel")), target);
  QWidget* other = new QWidget(window.get());
  other->setGeometry(40, 100, 120, 32);
  other->show();
  tip(other, QStringLiteral("st_empty"), {{QStringLiteral("w"), QStringLiteral("User")}});
  // One full hover: enter, wait, read, leave. The text is copied before the leave, which closes
  // the window, and the next call then has to look the text up afresh. Without a tooltip or a
  // window the result is empty.
  auto shown = [this](QWidget* w) {
    Tooltip* t = tooltips_of(w).value(0);
    send(w, QEvent::Enter);
    advance_clock_for_testing(TIP_DELAY_MS);
    const QString text = t && t->window() ? t->window()->text() : QString();
    send(w, QEvent::Leave);
    return text;
  };
  // The tip was attached once, before the loop, and only the language changes. The expected text
  // comes from the table named by the language, so a language that failed to switch cannot pass
  // unnoticed.
  for (const char* lang : {"en", "de", "tr"}) {
    set_ui_language(QString::fromLatin1(lang));
    EXPECT_EQ(shown(target), text_table(QString::fromLatin1(lang)).at(QStringLiteral("btn_cancel"))) << lang;
  }
  // The loop ends on "tr", so the placeholder is checked in that language, not in the one the tip
  // was attached under.
  EXPECT_EQ(shown(other), T(QStringLiteral("st_empty"), {{QStringLiteral("w"), QStringLiteral("User")}}));
  EXPECT_TRUE(shown(other).startsWith(QStringLiteral("User")));
}

TEST_F(TooltipTest, LongTextWrapsAt320PixelsAndOutlineHasTheBorderColour) {
  // 400 characters, far too many for a single line of 320 px.
  auto* t = new Tooltip(target, QString(QStringLiteral("word ")).repeated(80));
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  ASSERT_NE(t->window(), nullptr);
  const QSize s = t->window()->size();
  // The limit applies to the text; 10 px on each side bring the window to at most 340.
  EXPECT_LE(s.width(), 320 + 2 * 10);
  EXPECT_GT(s.height(), 60);  // several lines
  const QImage img = t->window()->grab().toImage();
  const QColor outline(BRAND("control_border").light);
  // The middle of the top row lies on the outline and away from the corners. name() compares only
  // red, green and blue.
  EXPECT_EQ(img.pixelColor(img.width() / 2, 0).name(), outline.name());
}

TEST_F(TooltipTest, ColoursAreThoseOfTheAppearanceAtShowTime) {
  auto* t = new Tooltip(target, QStringLiteral("x"));
  QColor seen[2];
  for (int dark = 0; dark < 2; ++dark) {
    // Switched before the enter, with one tooltip serving both rounds: its colours must come from
    // the show, not from its construction.
    set_appearance_mode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    send(target, QEvent::Enter);
    advance_clock_for_testing(TIP_DELAY_MS);
    ASSERT_NE(t->window(), nullptr);
    const QImage img = t->window()->grab().toImage();
    // Three pixels in is past the outline but still inside the 10 px beside the text, so this is
    // pure background.
    seen[dark] = img.pixelColor(3, img.height() / 2);
    send(target, QEvent::Leave);
  }
  EXPECT_EQ(seen[0].name(), BRAND("surface_alt").light);
  EXPECT_EQ(seen[1].name(), BRAND("surface_alt").dark);
}

TEST_F(TooltipTest, PlacedAtTheComputedSpotEvenBeyondTheScreen) {
  // The window's corner is asked to be 40 px above the bottom of the screen. The tip belongs 68 px
  // below that corner, so it starts about 28 px off the screen and must not be pulled back.
  window->move(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(60, 40));
  auto* t = new Tooltip(target, QStringLiteral("near the edge"));
  send(target, QEvent::Enter);
  advance_clock_for_testing(TIP_DELAY_MS);
  ASSERT_NE(t->window(), nullptr);
  EXPECT_EQ(t->window()->pos(), target->mapToGlobal(QPoint(8, target->height() + 6)));
}

TEST_F(TooltipTest, WidgetDestroyedWhilePendingShowsNothing) {
  new Tooltip(target, QStringLiteral("x"));
  send(target, QEvent::Enter);
  // Deleting a child also takes it out of its parent, so the window does not delete it again in
  // TearDown().
  delete target;
  advance_clock_for_testing(TIP_DELAY_MS * 2);
  // Counted among all windows and not asked of the tooltip, which need not outlive its widget.
  EXPECT_EQ(tip_windows(), 0);
}

}  // namespace
}  // namespace kelmarin
