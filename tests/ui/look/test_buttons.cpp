// Push and icon buttons: the five-frame fades, an interrupted fade, the pressed colour, the
// settle check, the disabled state and the factories' options.
#include "ui/look/buttons.h"
#include "ui/look/theme.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kelmarin {
namespace {

// Drives push and icon buttons with pointer events under a manual clock and compares the face they
// show with colours worked out by _mix. The fixture sets the light mode and shows a window, make
// puts a button in it, enter and leave bring the pointer on and off, and frames steps the clock
// and collects the faces. Expected colours are taken from the light side of a pair, so they hold
// only while the light mode is set. The clock and the mode are shared by the whole process, which
// is why the fixture sets them again for each test.
QString on_screen(const char* r) { return BRAND(r).light; }

class ButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // googletest builds a new fixture object for each test, so a static flag is what limits the
    // theme to one application per process.
    static bool themed = false;
    if (!themed) apply_brand_theme();
    themed = true;
    set_appearance_mode(QStringLiteral("light"));
    // From here a fade moves on when advance_clock_for_testing is called, so a single frame can be
    // checked without racing real time.
    set_manual_clock_for_testing(true);
    window = std::make_unique<QWidget>();
    window->resize(400, 200);
    set_fill_color(window.get(), role("surface"));
    window->move(100, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The window takes its buttons with it while the manual clock is still on, so no fade of this
    // test goes on under the real one.
    window.reset();
    set_manual_clock_for_testing(false);
  }

  // The window owns the button as its child. A test may still delete it earlier, because a QObject
  // takes itself out of its parent's list.
  PushButton* make(ButtonKind kind, Command cmd = {}) {
    PushButton* b = button(window.get(), QStringLiteral("Connect"), std::move(cmd), kind);
    b->move(20, 20);
    b->show();
    return b;
  }
  static QPoint centre(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
  // Moving the pointer may already bring the enter or leave event; send it only when not.
  static void enter(QWidget* w) {
    QCursor::setPos(centre(w));
    QApplication::processEvents();
    if (w->underMouse()) return;
    QEnterEvent e(QPointF(w->rect().center()), QPointF(w->rect().center()), QPointF(centre(w)));
    QApplication::sendEvent(w, &e);
  }
  void leave(QWidget* w) { leave_to(w, window->mapToGlobal(QPoint(390, 190))); }
  static void leave_to(QWidget* w, const QPoint& global) {
    // Read before the cursor moves: a change from under the pointer to not under it shows that Qt
    // has already delivered the leave.
    const bool was_under = w->underMouse();
    QCursor::setPos(global);
    QApplication::processEvents();
    if (was_under && !w->underMouse()) return;
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
  // The face after each 16 ms frame, starting with the one painted at once.
  static std::vector<QString> frames(PushButton* b, int count) {
    // The first entry is taken without moving the clock, so a count of 5 advances it four times,
    // to 64 ms. A missing face is recorded as an empty string.
    std::vector<QString> out{b->face().value_or(QString())};
    for (int i = 1; i < count; ++i) {
      advance_clock_for_testing(FX_FRAME_MS);
      out.push_back(b->face().value_or(QString()));
    }
    return out;
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(ButtonsTest, HoverFadesInFiveFramesFromFillToHover) {
  PushButton* b = make(ButtonKind::Standard);
  enter(b);
  const QString from = on_screen("control"), to = on_screen("control_hover");
  // Each frame adds a fifth of the way, and the last entry is the hover colour itself rather than
  // a mixed value.
  const std::vector<QString> expected = {_mix(from, to, 0.2), _mix(from, to, 0.4), _mix(from, to, 0.6),
                                         _mix(from, to, 0.8), to};
  EXPECT_EQ(frames(b, 5), expected);
  EXPECT_FALSE(fx_of(b)->fading());
  advance_clock_for_testing(100);
  EXPECT_EQ(b->face(), to);  // nothing further
}

TEST_F(ButtonsTest, LeavingMidFadeTurnsBackFromTheLastFrame) {
  PushButton* b = make(ButtonKind::Standard);
  enter(b);
  // Frames fall at 0, 16 and 32 ms, so 20 ms covers two of the five and the mix stands at 0.4.
  advance_clock_for_testing(20);  // frames 1 and 2 painted
  const QString from = on_screen("control"), to = on_screen("control_hover");
  const QString at = _mix(from, to, 0.4);
  EXPECT_EQ(b->face(), at);
  leave(b);
  // The way back begins at the colour last painted, not at the full hover colour, so the face does
  // not jump when the pointer turns round early.
  EXPECT_EQ(b->face(), _mix(at, from, 0.2));
  advance_clock_for_testing(200);
  EXPECT_EQ(b->face(), from);
}

TEST_F(ButtonsTest, SubtleButtonFadesFromWhatLiesBehindIt) {
  PushButton* b = make(ButtonKind::Subtle);
  EXPECT_EQ(b->face_color(), std::nullopt);  // at rest it shows its parent
  enter(b);
  EXPECT_EQ(b->face(), _mix(on_screen("surface"), on_screen("subtle_hover"), 0.2));
  leave(b);
  advance_clock_for_testing(200);
  // The face ends as the concrete colour of the parent, where before the first hover face_color
  // had no value.
  EXPECT_EQ(b->face(), on_screen("surface"));
}

TEST_F(ButtonsTest, PressShowsPressedColourAndReleaseFadesOnceCommandRan) {
  struct Case {
    ButtonKind kind;
    const char* pressed;
    const char* hover;
  };
  for (const Case& c : {Case{ButtonKind::Accent, "accent_pressed", "accent_hover"},
                        Case{ButtonKind::Standard, "control_pressed", "control_hover"},
                        Case{ButtonKind::Subtle, "subtle_pressed", "subtle_hover"}}) {
    SCOPED_TRACE(c.pressed);
    int runs = 0;
    PushButton* b = make(c.kind, [&] { ++runs; });
    const QPoint local = b->rect().center();
    // The cursor is put over the button first, so the release finds it there and fades to the
    // hover colour instead of to rest.
    QCursor::setPos(b->mapToGlobal(local));
    QTest::mousePress(b, Qt::LeftButton, {}, local);
    EXPECT_EQ(b->face(), QString(BRAND(c.pressed).light));
    EXPECT_EQ(runs, 0);  // never on the press
    QTest::mouseRelease(b, Qt::LeftButton, {}, local);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(b->face(), _mix(QString(BRAND(c.pressed).light), QString(BRAND(c.hover).light), 0.2));
    // Four frames of 16 ms remain after the first, 64 ms in all, so 100 ms takes the fade to its
    // end.
    advance_clock_for_testing(100);
    EXPECT_EQ(b->face(), QString(BRAND(c.hover).light));
    // make puts each button at the same spot, so this one has to go before the next case creates
    // its own.
    delete b;
  }
}

TEST_F(ButtonsTest, ReleaseOutsideFadesToRestAndRunsNothing) {
  int runs = 0;
  PushButton* b = make(ButtonKind::Standard, [&] { ++runs; });
  QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
  QCursor::setPos(window->mapToGlobal(QPoint(390, 190)));
  // QTest hands the release to the button whatever the position says, so the point outside its
  // rectangle and the moved cursor are what mark it as a miss.
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(300, 150));
  EXPECT_EQ(runs, 0);
  advance_clock_for_testing(100);
  EXPECT_EQ(b->face(), on_screen("control"));
}

TEST_F(ButtonsTest, SettleCheckReturnsToRestOnlyWhenThePointerHasGone) {
  PushButton* held = make(ButtonKind::Standard);
  QCursor::setPos(centre(held));
  QTest::mousePress(held, Qt::LeftButton, {}, held->rect().center());
  advance_clock_for_testing(FX_SETTLE_MS + 100);
  EXPECT_EQ(held->face(), on_screen("control_pressed"));  // held on the button: stays
  QTest::mouseRelease(held, Qt::LeftButton, {}, held->rect().center());

  // The release never arrives (a window opened by the command took the pointer).
  QTest::mousePress(held, Qt::LeftButton, {}, held->rect().center());
  QCursor::setPos(window->mapToGlobal(QPoint(390, 190)));
  // Counted from the second press. One millisecond short of the delay the pressed colour must
  // still hold; the 200 ms that follow let the check fire and the fade back finish.
  advance_clock_for_testing(FX_SETTLE_MS - 1);
  EXPECT_EQ(held->face(), on_screen("control_pressed"));
  advance_clock_for_testing(200);
  EXPECT_EQ(held->face(), on_screen("control"));
}

TEST_F(ButtonsTest, DisabledButtonNeitherFadesNorRuns) {
  int runs = 0;
  PushButton* b = make(ButtonKind::Standard, [&] { ++runs; });
  b->setEnabled(false);
  enter(b);
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  leave(b);
  advance_clock_for_testing(600);
  // Neither the enter, the click nor the leave painted a fade frame, so there is no face at all.
  EXPECT_EQ(b->face(), std::nullopt);
  EXPECT_EQ(runs, 0);
}

TEST_F(ButtonsTest, DisabledAccentButtonShowsTheNeutralFill) {
  PushButton* b = make(ButtonKind::Accent);
  b->setEnabled(false);
  EXPECT_EQ(b->face_color(), accent_disabled_fill().light);
  // The button is rendered to an image because face_color tells what it reports, not what reaches
  // the screen.
  const QImage img = b->grab().toImage();
  EXPECT_EQ(img.pixelColor(img.width() / 2, 3), QColor(accent_disabled_fill().light));  // above the text
  b->setEnabled(true);
  EXPECT_EQ(b->face_color(), on_screen("accent"));
}

TEST_F(ButtonsTest, MovingOntoANeighbourFadesTheFirstBack) {
  PushButton* a = make(ButtonKind::Standard);
  PushButton* b = make(ButtonKind::Standard);
  // In Qt, right() is the last column inside the rectangle, so adding 1 sets the two buttons edge
  // to edge with no gap between them.
  b->move(a->geometry().right() + 1, a->y());
  enter(a);
  advance_clock_for_testing(100);
  leave_to(a, centre(b));
  advance_clock_for_testing(100);
  EXPECT_EQ(a->face(), on_screen("control"));
}

TEST_F(ButtonsTest, FadesStopWithTheButton) {
  PushButton* b = make(ButtonKind::Standard);
  enter(b);
  QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
  delete b;  // a fade step and a settle check are pending
  advance_clock_for_testing(1000);
  SUCCEED();
}

// Statics, not captures: the command must not depend on its own storage to report.
std::weak_ptr<int> g_token;
PushButton* g_victim = nullptr;
bool g_token_alive_after_delete = false;

TEST_F(ButtonsTest, CommandThatDeletesItsButtonKeepsRunningSafely) {
  auto token = std::make_shared<int>(1);
  g_token = token;
  g_victim = make(ButtonKind::Standard, [token] {
    // Deleting the button also drops its stored command. The token captured by that command tells
    // whether the callable now running is still alive.
    delete g_victim;  // an owner torn down by the button's own command
    g_token_alive_after_delete = !g_token.expired();
  });
  token.reset();  // now only the command holds it
  QTest::mouseClick(g_victim, Qt::LeftButton, {}, g_victim->rect().center());
  EXPECT_TRUE(g_token_alive_after_delete);
  EXPECT_TRUE(g_token.expired());  // released once the command has returned
}

TEST_F(ButtonsTest, EffectIsDetachedBeforeTheButtonIsTornDown) {
  PushButton* b = make(ButtonKind::Standard);
  QCursor::setPos(centre(b));
  QTest::mouseMove(window.get(), b->geometry().center());
  QApplication::processEvents();
  // Without the pointer registered on the button, the delete below would bring no leave and the
  // test would prove nothing.
  ASSERT_TRUE(b->underMouse());
  QObject* fx = fx_of(b);
  ASSERT_NE(fx, nullptr);
  bool fx_saw_leave_while_dying = false;
  // The signal comes from the base class destructors, after the PushButton part has gone, so the
  // effect must already be out of reach by then.
  QObject::connect(b, &QObject::destroyed, [&] { fx_saw_leave_while_dying = fx_of(b) != nullptr; });
  delete b;  // the pointer's leave is delivered while the button is half destroyed
  EXPECT_FALSE(fx_saw_leave_while_dying);
}

TEST_F(ButtonsTest, DisabledByItsOwnCommandRestsInItsFill) {
  PushButton* b = nullptr;
  // b is captured by reference because it gets its value only when make returns; by the time of
  // the click it points to the button.
  b = make(ButtonKind::Standard, [&] { b->setEnabled(false); });
  QCursor::setPos(centre(b));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  advance_clock_for_testing(200);
  EXPECT_FALSE(fx_of(b)->fading());
  EXPECT_EQ(b->face_color(), on_screen("control"));
}

TEST_F(ButtonsTest, AppearanceChangeRedrawsInConfiguredColoursAndNextFadeStartsFromLastPaint) {
  PushButton* b = make(ButtonKind::Standard);
  enter(b);
  advance_clock_for_testing(100);
  set_appearance_mode(QStringLiteral("dark"));
  EXPECT_EQ(b->face(), std::nullopt);
  // The switch clears the face, but the effect still remembers the light hover colour it painted
  // last. The next fade therefore mixes that light colour with the dark resting one.
  EXPECT_EQ(fx_of(b)->cur(), on_screen("control_hover"));
  leave(b);
  EXPECT_EQ(b->face(), _mix(on_screen("control_hover"), BRAND("control").dark, 0.2));
}

TEST_F(ButtonsTest, FactoryStyles) {
  PushButton* accent = button(window.get(), QStringLiteral("OK"), {}, ButtonKind::Accent);
  EXPECT_EQ(accent->look().fg_color, role("accent"));
  EXPECT_EQ(accent->look().text_color, role("accent_text"));
  PushButton* custom =
      button(window.get(), QStringLiteral("OK"), {}, ButtonKind::Standard, 96, 32, {.fg_color = role("danger")});
  // The extra options replace just the fields they name: the fill becomes the danger colour, while
  // border and hover colour stay those of the standard kind.
  EXPECT_EQ(custom->look().fg_color, role("danger"));
  EXPECT_EQ(custom->look().border_width, 1);
  EXPECT_EQ(custom->look().hover_color, role("control_hover"));
  EXPECT_EQ(custom->size(), QSize(96, 32));
}

TEST_F(ButtonsTest, IconButtonKindsGlyphAndTooltip) {
  PushButton* accent = icon_button(window.get(), QStringLiteral("close"), {}, {}, 28, 11, ButtonKind::Accent);
  EXPECT_EQ(accent->look().fg_color, ThemeValue(transparent()));
  EXPECT_EQ(accent->size(), QSize(28, 28));
  EXPECT_EQ(accent->text(), glyph(QStringLiteral("close")).character);
  // No tooltip text was passed, so none is attached; the second button passes one and gets exactly
  // one tooltip.
  EXPECT_TRUE(tooltips_of(accent).isEmpty());
  accent->move(20, 20);
  accent->show();
  QTest::mousePress(accent, Qt::LeftButton, {}, accent->rect().center());
  EXPECT_EQ(accent->face(), on_screen("subtle_pressed"));  // presses like "subtle"

  PushButton* tipped = icon_button(window.get(), QStringLiteral("copy"), {}, QStringLiteral("btn_close"));
  EXPECT_EQ(tooltips_of(tipped).size(), 1);
  // An unknown glyph name throws, so a misspelt icon shows up at creation instead of as an empty
  // button.
  EXPECT_THROW(icon_button(window.get(), QStringLiteral("no_such_icon"), {}), std::out_of_range);
  EXPECT_EQ(FX_PRESSED(ButtonKind::Standard), role("control_pressed"));
}

}  // namespace
}  // namespace kelmarin
