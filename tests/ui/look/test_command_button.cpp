// The command button: one run per click after the fade's first frame, nothing on a release
// outside or while disabled, the fade ending on the configured colour, and set/configure.
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/theme.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kelmarin {
namespace {

// Puts a CommandButton in a shown window and works it with clicks, hover events, set and configure
// while a manual clock steps its fades. The fixture fixes the light mode before the window is
// built and gives the clock back after the window has gone. make adds a button at its natural
// size, and the tests then read fg_color between clock steps. In mid-fade that is compared with a
// mix of two light colours, and at rest with the configured pair or with transparent. Later tests
// build their own buttons to check layout, captions and the tooltip.
class CommandButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_appearance_mode(QStringLiteral("light"));
    set_manual_clock_for_testing(true);
    window = std::make_unique<QWidget>();
    window->setGeometry(100, 100, 500, 200);
    set_fill_color(window.get(), role("surface"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    set_manual_clock_for_testing(false);
  }
  // No layout manages the window, so the button has to be given its size and place by hand. The
  // window owns it, though a test may delete it sooner.
  CommandButton* make(ButtonKind kind, const Command& cmd, QPoint at = {20, 20}) {
    auto* b = new CommandButton(window.get(), QStringLiteral("add"), QStringLiteral("New connection"), cmd, kind,
                                QStringLiteral("btn_close"));
    b->resize(b->sizeHint());
    b->move(at);
    b->show();
    return b;
  }
  // Reduces a fill to one comparable string, taking the light side because SetUp fixed that mode.
  // A value that is neither a pair nor a string would make std::get throw.
  static QString colour(const ThemeValue& v) {
    if (const auto* p = std::get_if<ColorPair>(&v)) return p->light;
    return std::get<QString>(v);
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(CommandButtonTest, ClickRunsOnceAfterTheFirstFadeFrame) {
  int runs = 0;
  QString face_at_run;
  CommandButton* b = nullptr;
  b = make(ButtonKind::Accent, [&] {
    ++runs;
    // Read inside the command itself, so the check further down can tell which fade frame was
    // showing at the moment it ran.
    face_at_run = colour(b->fg_color());
  });
  const QPoint c = b->rect().center();
  // With the cursor over the control the release counts as a click, and the fade ends on the hover
  // colour.
  QCursor::setPos(b->mapToGlobal(c));
  QTest::mousePress(b, Qt::LeftButton, {}, c);
  EXPECT_EQ(b->fg_color(), role("accent_pressed"));
  EXPECT_EQ(runs, 0);
  QTest::mouseRelease(b, Qt::LeftButton, {}, c);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(face_at_run, _mix(BRAND("accent_pressed").light, BRAND("accent_hover").light, 0.2));
  advance_clock_for_testing(100);
  // The settled value is the pair itself and not the last mixed string, so it carries the dark
  // colour as well.
  EXPECT_EQ(b->fg_color(), role("accent_hover"));  // ends on the configured colour
  EXPECT_EQ(runs, 1);
}

TEST_F(CommandButtonTest, ReleaseOutsideOrOverANeighbourRunsNothing) {
  int a_runs = 0, b_runs = 0;
  CommandButton* a = make(ButtonKind::Subtle, [&] { ++a_runs; });
  CommandButton* b = make(ButtonKind::Subtle, [&] { ++b_runs; }, {a->geometry().right() + 4, 20});
  // Two places to let go: the bare window and the neighbouring button. Neither may run the command
  // of the pressed button or that of the one under the pointer.
  for (QWidget* over : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(b)}) {
    QTest::mousePress(a, Qt::LeftButton, {}, a->rect().center());
    const QPoint where = over == b ? b->mapToGlobal(b->rect().center()) : window->mapToGlobal(QPoint(490, 190));
    QCursor::setPos(where);
    // The release goes to the pressed button with coordinates outside it, the way Qt delivers one
    // while that button holds the mouse.
    QTest::mouseRelease(a, Qt::LeftButton, {}, a->mapFromGlobal(where));
    advance_clock_for_testing(100);
    EXPECT_EQ(a->fg_color(), ThemeValue(transparent()));
  }
  EXPECT_EQ(a_runs, 0);
  EXPECT_EQ(b_runs, 0);
}

TEST_F(CommandButtonTest, ReleaseWithoutAPressOnTheControlRunsNothing) {
  // The press happened elsewhere (in a window that has gone since), so nothing holds the
  // pointer: the release arrives here on its own.
  int runs = 0;
  CommandButton* b = make(ButtonKind::Subtle, [&] { ++runs; });
  QCursor::setPos(b->mapToGlobal(b->rect().center()));
  // The left button is named as the one released, with none still held. The position is inside the
  // control, so the missing press is the one thing that can stop the command.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(b->rect().center()),
                      QPointF(b->mapToGlobal(b->rect().center())), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(b, &release);
  EXPECT_EQ(runs, 0);
  // A full click afterwards still runs the command once, so the stray release left no state behind
  // that blocks it.
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  EXPECT_EQ(runs, 1);
}

// Kept outside the lambda, so the command can report after deleting the control without relying on
// its own captures.
std::weak_ptr<int> g_token;
CommandButton* g_victim = nullptr;
bool g_token_alive_after_delete = false;

TEST_F(CommandButtonTest, CommandThatDeletesItsControlKeepsRunningSafely) {
  auto token = std::make_shared<int>(1);
  g_token = token;
  // The captured token lives exactly as long as the command does. If it has not expired after the
  // delete, the running command has outlived its control.
  g_victim = make(ButtonKind::Subtle, [token] {
    delete g_victim;
    g_token_alive_after_delete = !g_token.expired();
  });
  // Leaves the command as the sole owner; with this copy alive the token could not expire, and
  // both checks at the end would lose their meaning.
  token.reset();
  QCursor::setPos(g_victim->mapToGlobal(g_victim->rect().center()));
  QTest::mouseClick(g_victim, Qt::LeftButton, {}, g_victim->rect().center());
  EXPECT_TRUE(g_token_alive_after_delete);
  advance_clock_for_testing(200);  // the fade it started dies with it
  EXPECT_TRUE(g_token.expired());
}

TEST_F(CommandButtonTest, DisabledByItsOwnCommandRestsInTheDisabledFill) {
  CommandButton* b = nullptr;
  // The click has already started a fade towards the hover colour when this disables the control.
  // That fade has to be dropped, or it would paint over the disabled fill.
  b = make(ButtonKind::Accent, [&] { b->configure({QStringLiteral("disabled"), {}}); });
  QCursor::setPos(b->mapToGlobal(b->rect().center()));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  advance_clock_for_testing(200);
  EXPECT_FALSE(b->fading());
  // An accent control shows the neutral disabled fill, not the accent colour.
  EXPECT_EQ(b->fg_color(), ThemeValue(accent_disabled_fill()));
  EXPECT_EQ(b->text_color(), ThemeValue(accent_disabled_text()));
  b->configure({QStringLiteral("normal"), {}});
  // Going back to normal restores the accent fill at once, with no clock step in between.
  EXPECT_EQ(b->fg_color(), role("accent"));
}

TEST_F(CommandButtonTest, DisabledDoesNothingButLeaveStillFades) {
  int runs = 0;
  CommandButton* b = make(ButtonKind::Subtle, [&] { ++runs; });
  // One enter event is built and sent twice, by hand, so the hover does not depend on where the
  // real cursor stands.
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(b->mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(b, &e);
  advance_clock_for_testing(100);
  // The hover fade must have finished here; otherwise the return to transparent after disabling
  // would not show that a settled hover colour is dropped too.
  ASSERT_EQ(b->fg_color(), role("subtle_hover"));
  b->configure({QStringLiteral("disabled"), {}});
  EXPECT_EQ(b->fg_color(), ThemeValue(transparent()));  // shows its normal colour at once
  EXPECT_EQ(b->text_color(), role("faint"));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  EXPECT_EQ(runs, 0);
  QApplication::sendEvent(b, &e);
  // The same enter event that started a fade before starts none while the control is disabled.
  EXPECT_FALSE(b->fading());
  b->configure({QStringLiteral("normal"), {}});
  EXPECT_EQ(b->text_color(), role("text"));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  EXPECT_EQ(runs, 1);
}

// A disabled button is passed over by Tab, as every other disabled control of the window.
TEST_F(CommandButtonTest, TabPassesOverADisabledButton) {
  CommandButton* first = make(ButtonKind::Subtle, [] {}, {20, 20});
  CommandButton* middle = make(ButtonKind::Subtle, [] {}, {20, 70});
  CommandButton* last = make(ButtonKind::Accent, [] {}, {20, 120});
  QWidget::setTabOrder(first, middle);
  QWidget::setTabOrder(middle, last);
  window->activateWindow();
  first->setFocus(Qt::TabFocusReason);
  // Keyboard focus takes effect only in an active window, and activation is asynchronous, so the
  // test waits for it before it relies on hasFocus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(first->hasFocus());

  middle->configure({QStringLiteral("disabled"), {}});
  // The key goes to whichever widget has the focus, so the tab order alone decides where it lands.
  // With the middle button disabled, that is the last one.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(last->hasFocus());

  middle->configure({QStringLiteral("normal"), {}});
  // The first Tab left the focus on the last button, so it is put back to repeat the same step
  // with the middle one enabled.
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(middle->hasFocus());
}

TEST_F(CommandButtonTest, PressDuringTheHoverFadeHoldsThePressedColour) {
  CommandButton* b = make(ButtonKind::Subtle, {});
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(b->mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(b, &e);
  // Stops in the middle of the hover fade, with steps still to come. They must not paint over the
  // pressed colour during the 500 ms that follow the press.
  advance_clock_for_testing(20);
  QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
  advance_clock_for_testing(500);
  EXPECT_EQ(b->fg_color(), role("subtle_pressed"));
  // A click without a command only fades.
  QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
  advance_clock_for_testing(100);
  EXPECT_EQ(b->fg_color(), role("subtle_hover"));
}

TEST_F(CommandButtonTest, SetChangesPartsInPlace) {
  auto* plain = new CommandButton(window.get(), QString(), QStringLiteral("Logon"), {});
  EXPECT_FALSE(plain->caption_shown());
  // The arguments are text, glyph and caption. A missing value leaves that part as it is, whereas
  // an empty string, as used further down, takes the caption away.
  plain->set(std::nullopt, std::nullopt, QStringLiteral("100 · DEVELOPER"));
  EXPECT_TRUE(plain->caption_shown());
  // The text keeps the room after it that it was built with (12, built without a caption).
  EXPECT_EQ(plain->caption_rect().left(), plain->text_rect().right() + 1 + 12);
  plain->set(QStringLiteral("Logon 2"));
  EXPECT_TRUE(plain->caption_shown());  // left unchanged
  EXPECT_EQ(plain->text(), QStringLiteral("Logon 2"));
  plain->set(std::nullopt, std::nullopt, QString());
  EXPECT_FALSE(plain->caption_shown());
  plain->set(std::nullopt, QStringLiteral("chev_down"));
  EXPECT_FALSE(plain->glyph_shown());  // built without a glyph: none shows
  // The name is looked up even though this button shows no glyph, so a wrong one still throws.
  EXPECT_THROW(plain->set(std::nullopt, QStringLiteral("nope")), std::out_of_range);
}

TEST_F(CommandButtonTest, ConfigureRoutesFrameOptionsAndFillKeepsPartsLeft) {
  auto* b = new CommandButton(window.get(), QStringLiteral("chev_right"), QStringLiteral("Logon"), {},
                              ButtonKind::Subtle, {}, 32, QStringLiteral("caption"), true);
  // Far wider than the contents need, so parts that were centred would stand clear of the left
  // edge.
  b->resize(400, 32);
  const int before = b->configure_count();
  b->configure({QStringLiteral("normal"), {}});
  EXPECT_EQ(b->configure_count(), before);  // state alone does not reach the frame
  Frame::Options o;
  o.border_width = 2;
  // With the state left out, only the frame options are applied, and the border width shows that
  // they arrived.
  b->configure({std::nullopt, o});
  EXPECT_EQ(b->border_width(), 2);
  EXPECT_EQ(b->glyph_rect().left(), 10);  // glyph, text and caption hug the left edge
  // The text starts 8 pixels after the glyph's last column, so spare width does not open a gap
  // between the two.
  EXPECT_EQ(b->text_rect().left(), b->glyph_rect().right() + 1 + 8);
}

// A filling caption that does not fit ends at the button's edge, cut short, instead of
// running past it; the layout may give the button less than the caption's width.
TEST_F(CommandButtonTest, FillingCaptionGivesWayToANarrowButton) {
  const QString caption = QStringLiteral("100 · E2EUSER · EN · password saved in the credential store");
  auto* b = new CommandButton(window.get(), QStringLiteral("chev_right"), QStringLiteral("Logon details"), {},
                              ButtonKind::Subtle, {}, 32, caption, true);
  // The room between the smaller minimum and the preferred width is what allows a layout to
  // squeeze the button.
  EXPECT_LT(b->minimumSizeHint().width(), b->sizeHint().width());
  b->resize(b->sizeHint().width() - 80, 32);
  // The caption ends 12 pixels before the button's right edge. The same sum is checked for a
  // button 80 pixels too narrow and for one 40 pixels wider than needed.
  EXPECT_EQ(b->caption_rect().right() + 1, b->width() - 12);
  b->resize(b->sizeHint().width() + 40, 32);
  EXPECT_EQ(b->caption_rect().right() + 1, b->width() - 12);  // extra room goes to the caption
  auto* plain = new CommandButton(window.get(), QString(), QStringLiteral("Logon"), {}, ButtonKind::Subtle, {}, 32,
                                  caption);
  EXPECT_EQ(plain->minimumSizeHint(), plain->sizeHint());  // without `fill` nothing gives way
}

TEST_F(CommandButtonTest, TooltipOnFaceAndTextButNotOnTheCaption) {
  auto* b = new CommandButton(window.get(), QStringLiteral("add"), QStringLiteral("New"), {}, ButtonKind::Subtle,
                              QStringLiteral("btn_close"), 32, QStringLiteral("summary"));
  b->resize(b->sizeHint());
  b->move(20, 80);
  b->show();
  // value(0) gives a null pointer for an empty list, which the next check catches before the
  // tooltip is used.
  Tooltip* t = tooltips_of(b).value(0);
  ASSERT_NE(t, nullptr);
  // Sent straight to the control: a real pointer move arrives later on some systems.
  auto move_to = [&](QPoint p) {
    QMouseEvent me(QEvent::MouseMove, QPointF(p), QPointF(b->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(b, &me);
  };
  QEnterEvent e(QPointF(b->text_rect().center()), QPointF(b->text_rect().center()),
                QPointF(b->mapToGlobal(b->text_rect().center())));
  // The enter comes before the first move, in the order a real pointer would cause, and over the
  // text, where the tip is wanted.
  QApplication::sendEvent(b, &e);
  move_to(b->text_rect().center());
  // Advancing by exactly the delay is enough for the tip to open.
  advance_clock_for_testing(TIP_DELAY_MS);
  EXPECT_NE(t->window(), nullptr);
  move_to(b->caption_rect().center());
  // Moving onto the caption closes an open tip at once, without waiting for the clock.
  EXPECT_EQ(t->window(), nullptr);
  // Another full delay shows that the tip was not merely started again over the caption.
  advance_clock_for_testing(TIP_DELAY_MS);
  EXPECT_EQ(t->window(), nullptr);
  // Coming back from the caption, the pointer stays inside the same button, so the move alone has
  // to start the delay again.
  move_to(b->glyph_rect().center());
  advance_clock_for_testing(TIP_DELAY_MS);
  EXPECT_NE(t->window(), nullptr);
}

TEST_F(CommandButtonTest, DestroyedDuringAFadeDoesNothing) {
  CommandButton* b = make(ButtonKind::Accent, {});
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(b->mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(b, &e);
  // Makes sure a fade is running, so that the delete really leaves a step pending.
  EXPECT_TRUE(b->fading());
  delete b;
  // A step still aimed at the deleted button would run here; the test passes by getting through
  // it.
  advance_clock_for_testing(200);
  SUCCEED();
}

}  // namespace
}  // namespace kelmarin
