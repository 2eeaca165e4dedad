// The dialog base: placement of a self-sized dialog, the heading rows, footer buttons and
// their widths, closing by Escape and the close box, Enter and Tab, modal and floating.
#include "dialog_test.h"
#include "ui/dialogs/dialog.h"
#include "ui/look/dropdown.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMenu>
#include <QScreen>
#include <QStyleOptionButton>

namespace kelmarin {
namespace {

using test::DialogTest;

// Checks the placement arithmetic on plain rectangles, then the Dialog that uses it on real
// windows over the fixture's master. The window tests mostly go the same way: build the dialog,
// add buttons and body widgets, call open(), advance the manual clock so that delayed steps run,
// then send keys or clicks. Most dialogs are created with new and ended with destroy_window();
// flush_deletes() then runs the posted deletions where a test needs the object gone. Clicks meant
// to test blocking go through system_click(), as a click sent straight to the widget would not
// meet the modal window.
TEST(FitPosition, CentredAThirdDownKeptOnTheMastersScreen) {
  struct Case {
    const char* name;
    QSize size;
    QRect master;
    QRect screen;
    // Left, top, right and bottom width of the window frame. It counts when the window is kept on
    // the screen, and `expected` is the top-left corner of the frame.
    QMargins frame;
    QPoint expected;
  };
  const QRect screen(0, 0, 1920, 1040);
  // First case: x = 100 + (800 - 400) / 2 = 300 and y = 100 + (600 - 300) / 3 = 200. In the
  // second, half of -1 must round down to -1, giving 99, where C++ integer division would give 0
  // and so 100. Off the bottom, the outer height is 31 + 300 + 8 = 339, so y ends at 1040 - 339 =
  // 701. On the side monitor x = -1800 + 200 = -1600 stays negative, because the limits are those
  // of the given screen and not zero.
  const Case cases[] = {
      {"centred, a third down", {400, 300}, {100, 100, 800, 600}, screen, {}, {300, 200}},
      {"wider than the master: floor of a negative half", {801, 301}, {100, 100, 800, 600}, screen, {}, {99, 199}},
      {"near the top-left corner", {400, 300}, {-50, -20, 300, 200}, screen, {}, {0, 0}},
      {"runs off the bottom", {400, 300}, {100, 900, 800, 130}, screen, {8, 31, 8, 8}, {300, 1040 - 339}},
      {"runs off the right", {400, 300}, {1700, 100, 400, 600}, screen, {8, 31, 8, 8}, {1920 - 416, 200}},
      {"larger than the screen: title bar stays reachable", {2000, 1200}, {100, 100, 800, 600}, screen, {}, {0, 0}},
      {"side monitor left of the primary",
       {400, 300},
       {-1800, 100, 800, 600},
       {-1920, 0, 1920, 1040},
       {},
       {-1600, 200}},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_position(c.size, c.master, c.screen, c.frame), c.expected) << c.name;
}

// Ten characters give the minimum of 96 and the eleventh adds 6. A width of 0 gives the same
// result as none at all, while 160 wins over the rule for a short text.
TEST(FooterButtonWidth, RuleIsAMinimum) {
  EXPECT_EQ(footer_button_width(QString(10, 'a')), 96);
  EXPECT_EQ(footer_button_width(QString(11, 'a')), 102);
  EXPECT_EQ(footer_button_width(QString(10, 'a'), 0), 96);
  EXPECT_EQ(footer_button_width(QStringLiteral("OK"), 160), 160);
}

TEST_F(DialogTest, SelfSizedDialogIsPlacedOverItsMasterASizedOneIsNeverMoved) {
  auto* natural = new Dialog(master, "Natural", {.heading = "A heading"});
  natural->add_button("OK", [] {});
  natural->open();
  const QScreen* s = master->screen();
  // The frame widths are taken from the master, as the differences between its outer and its
  // client rectangle.
  QMargins frame(master->geometry().left() - master->frameGeometry().left(),
                 master->geometry().top() - master->frameGeometry().top(),
                 master->frameGeometry().right() - master->geometry().right(),
                 master->frameGeometry().bottom() - master->geometry().bottom());
  const QPoint expected = fit_position(natural->size(), QRect(master->mapToGlobal(QPoint()), master->size()),
                                       s->availableGeometry(), frame);
  EXPECT_EQ(natural->frameGeometry().topLeft(), expected);
  // Lets the delayed steps after open() run; none of them may move the dialog again.
  advance(300);
  EXPECT_EQ(natural->frameGeometry().topLeft(), expected);
  // The heading never wraps: the dialog is at least as wide as it plus the margins.
  auto* heading = natural->findChild<QWidget*>("heading");
  ASSERT_TRUE(heading);
  EXPECT_GE(natural->width(), heading->sizeHint().width() + 2 * Dialog::PAD);
  natural->destroy_window();

  auto* sized = new Dialog(master, "Sized", {.size = "480x400"});
  sized->open();
  const QPoint placed = sized->pos();
  advance(300);
  EXPECT_EQ(sized->pos(), placed);
  EXPECT_EQ(sized->size(), QSize(480, 400));
  sized->destroy_window();
}

TEST_F(DialogTest, HeadingRows) {
  struct Case {
    QString heading, subheading;
    int row;
  };
  // `row` is the first row left free for the body. A subheading counts only together with a
  // heading: "Sub" alone leaves row 0 free and creates no label.
  for (const Case& c : {Case{"", "", 0}, Case{"", "Sub", 0}, Case{"Head", "", 1}, Case{"Head", "Sub", 2}}) {
    // Never opened: the heading rows exist as soon as the constructor is done, so a local object
    // is enough.
    Dialog d(master, "t", {.heading = c.heading, .subheading = c.subheading});
    EXPECT_EQ(d._row, c.row) << c.heading.toStdString() << "/" << c.subheading.toStdString();
    EXPECT_EQ(d.findChild<QWidget*>("heading") != nullptr, !c.heading.isEmpty());
    EXPECT_EQ(d.findChild<QWidget*>("subheading") != nullptr, c.row == 2);
  }
}

TEST_F(DialogTest, FooterButtonsStandInCallOrderAndTheLeftGroupAtTheLeftEdge) {
  auto* d = new Dialog(master, "Buttons");
  PushButton* one = d->add_button("One", [] {});
  // Narrow letters, so that the rule and not the text decides the width.
  PushButton* ten = d->add_button(QString(10, 'i'), [] {});
  // The last argument puts the button in the left group. It is added third, yet must stand at the
  // left edge and leave the order of the others alone.
  PushButton* left = d->add_button(
      "Find", [] {}, false, 0, true);
  PushButton* eleven = d->add_button(
      QString(11, 'i'), [] {}, true);
  PushButton* wide = d->add_button(
      "Wide", [] {}, false, 160);
  d->open();
  QCoreApplication::processEvents();
  // Positions are mapped to the dialog, because a button's own x counts from its direct parent.
  auto x_in = [d](QWidget* w) { return w->mapTo(d, QPoint(0, 0)).x(); };
  EXPECT_EQ(x_in(left), Dialog::PAD);
  EXPECT_LT(x_in(one), x_in(ten));
  EXPECT_LT(x_in(ten), x_in(eleven));
  EXPECT_LT(x_in(eleven), x_in(wide));
  // The right group ends one margin before the dialog's right edge, so its last button fixes where
  // the whole group stands.
  EXPECT_EQ(x_in(wide) + wide->width(), d->width() - Dialog::PAD);
  EXPECT_EQ(x_in(ten) - (x_in(one) + one->width()), 8);
  EXPECT_EQ(ten->width(), 96);
  EXPECT_EQ(eleven->width(), 102);
  EXPECT_EQ(wide->width(), 160);
  EXPECT_GE(one->width(), 96);
  // Added while the dialog is already open; the events processed next let the layout give it its
  // width.
  PushButton* long_text = d->add_button(QString(10, 'W'), [] {});
  QCoreApplication::processEvents();
  EXPECT_GT(long_text->width(), 96) << "a text wider than the rule widens the button";
  // The accent look only for the primary button.
  EXPECT_NE(eleven->look().fg_color, one->look().fg_color);
  d->destroy_window();
}

TEST_F(DialogTest, EscapeInATextFieldAndTheCloseBoxCloseTheDialog) {
  for (bool close_box : {false, true}) {
    // The QPointer turns null when the dialog is deleted, so the test can tell a closed dialog
    // from one that is only hidden.
    QPointer<Dialog> d = new Dialog(master, "Closing");
    auto* edit = new QLineEdit(d->body);
    d->place(edit, d->_row, 0, QMargins(Dialog::PAD, 12, Dialog::PAD, 12));
    d->open();
    edit->setFocus();
    if (close_box) d->close();
    else QTest::keyClick(edit, Qt::Key_Escape);
    flush_deletes();
    EXPECT_TRUE(d.isNull()) << (close_box ? "close box" : "escape");
  }
}

// A subclass that keeps the dialog open (as the welcome does) sees both ways of leaving.
TEST_F(DialogTest, SubclassHooksDecideAboutEscapeAndTheCloseBox) {
  struct Kept : Dialog {
    using Dialog::Dialog;
    // The hooks only count and do not pass the event on, so neither way out closes the dialog and
    // the test has to end it with destroy_window().
    int escapes = 0, boxes = 0;
    void on_escape() override { ++escapes; }
    void on_close_box() override { ++boxes; }
  };
  auto* d = new Kept(master, "Kept");
  d->open();
  QTest::keyClick(d, Qt::Key_Escape);
  d->close();
  flush_deletes();
  // An assertion, because the counters below are members of the dialog and could not be read if it
  // had been deleted.
  ASSERT_TRUE(d->isVisible());
  EXPECT_EQ(d->escapes, 1);
  EXPECT_EQ(d->boxes, 1);
  d->destroy_window();
  flush_deletes();
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonOrTheDefaultOneTabGoesBodyThenFooter) {
  int ok = 0, cancel = 0;
  auto* d = new Dialog(master, "Keys", {.heading = "Keys"});
  PushButton* b_cancel = d->add_button("Cancel", [&] { ++cancel; });
  // The accent look alone does not make this the button that Enter presses; that takes
  // set_default_button() further down.
  PushButton* b_ok = d->add_button(
      "OK", [&] { ++ok; }, true);
  auto* first = new QLineEdit(d->body);
  auto* second = new QLineEdit(d->body);
  d->place(first, 1, 0, {});
  d->place(second, 2, 0, {});
  d->open();
  EXPECT_EQ(d->accessibleName(), "Keys");
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_EQ(ok + cancel, 0) << "the base sets no default button";
  advance(150);  // brought to the front
  ASSERT_TRUE(wait_active(d));
  first->setFocus();
  // The footer follows the order of the add_button() calls, Cancel before OK, and the fourth Tab
  // wraps round to the first field.
  for (QWidget* expected : {static_cast<QWidget*>(second), static_cast<QWidget*>(b_cancel), static_cast<QWidget*>(b_ok),
                            static_cast<QWidget*>(first)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }
  b_cancel->setFocus();
  QTest::keyClick(b_cancel, Qt::Key_Return);
  EXPECT_EQ(cancel, 1);
  // From here Enter in a text field, which pressed nothing before, presses OK.
  d->set_default_button(b_ok);
  first->setFocus();
  // Key_Enter is the keypad's key and differs from Key_Return, so both need to work.
  QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(ok, 1);
  d->destroy_window();
}

TEST_F(DialogTest, ControlsHiddenOrDisabledWhenTheDialogOpensKeepTheirPlaceInTheTabOrder) {
  auto* d = new Dialog(master, "Later", {.heading = "Later"});
  auto* first = new QLineEdit(d->body);
  auto* group = new QWidget(d->body);  // the other server type's fields, say
  auto* in_group = new QLineEdit(group);
  auto* last = new QLineEdit(d->body);
  d->place(first, 1, 0, {});
  d->place(group, 2, 0, {});
  d->place(last, 3, 0, {});
  // Hidden before open() and shown after it. A tab order made only of the controls usable at
  // opening would miss this field, and the disabled Start button too.
  group->hide();
  PushButton* start = d->add_button("Start", [] {}, true);
  PushButton* close = d->add_button("Close", [] {});
  start->setEnabled(false);
  d->open();
  advance(150);
  ASSERT_TRUE(wait_active(d));
  group->show();
  start->setEnabled(true);
  first->setFocus(Qt::TabFocusReason);
  for (QWidget* expected : {static_cast<QWidget*>(in_group), static_cast<QWidget*>(last),
                            static_cast<QWidget*>(start), static_cast<QWidget*>(close)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }
  d->destroy_window();
}

// The focus a dialog opens with was put there by the program, not by a key: a check box
// (or any stock control) showed it only after a first Tab.
TEST_F(DialogTest, TheFocusAModalDialogOpensWithShowsItsKeyboardCue) {
  auto* d = new Dialog(master, "Export");
  auto* check = new QCheckBox("Include", d->body);
  d->place(check, 1, 0, {});
  d->add_button("Export", [] {}, true);
  // With this reason Qt does not itself mark the window as used by keyboard, so the cue checked
  // below must come from the dialog.
  check->setFocus(Qt::OtherFocusReason);
  d->open();
  advance(150);
  ASSERT_TRUE(wait_active(d));
  ASSERT_EQ(QApplication::focusWidget(), check);
  QStyleOptionButton option;
  // initFrom() takes the keyboard flag from the window's WA_KeyboardFocusChange attribute, which
  // is what a style gets to see when it draws the focus.
  option.initFrom(check);
  EXPECT_TRUE(option.state & QStyle::State_HasFocus);
  EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
  d->destroy_window();
}

// Enter saved nothing while a drop-down held the focus: it opened the drop-down's list.
TEST_F(DialogTest, EnterOnADropDownPressesTheDefaultButtonAndOpensTheListOnlyWithoutOne) {
  for (const bool with_default : {true, false}) {
    SCOPED_TRACE(with_default);
    int ok = 0;
    auto* d = new Dialog(master, "Settings");
    auto* theme = new Dropdown(d->body, {"Dark", "Light"});
    d->place(theme, 1, 0, {});
    // Primary in both rounds; only the call below makes it the default, so the rounds differ in
    // that alone.
    PushButton* save = d->add_button("Save", [&] { ++ok; }, true);
    if (with_default) d->set_default_button(save);
    d->open();
    advance(150);
    ASSERT_TRUE(wait_active(d));
    theme->menu->setFocus();
    QTest::keyClick(theme->menu, Qt::Key_Return);
    EXPECT_EQ(ok, with_default ? 1 : 0);
    EXPECT_EQ(theme->menu->list() != nullptr, !with_default);
    // Without a default button the list is open now; it is closed so that Space starts from a
    // closed one.
    if (QMenu* list = theme->menu->list()) list->close();
    QTest::keyClick(theme->menu, Qt::Key_Space);  // Space always opens it
    EXPECT_NE(theme->menu->list(), nullptr);
    if (QMenu* list = theme->menu->list()) list->close();
    d->destroy_window();
    flush_deletes();
  }
}

TEST_F(DialogTest, DialogClosedWithinSixtyMillisecondsLeavesNothingBehind) {
  QPointer<Dialog> d = new Dialog(master, "Quick");
  d->open();
  // Far less than the 150 ms or more other tests allow, so steps that open() put off are still
  // waiting when the dialog goes.
  advance(10);
  d->destroy_window();
  flush_deletes();
  EXPECT_TRUE(d.isNull());
  advance(300);  // its timers find it gone
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Proves that no modal state is left over: the click reaches the master and is counted.
  system_click(master_button);
  EXPECT_EQ(master_clicks, 1);
}

TEST_F(DialogTest, ModalBlocksTheMasterFloatingLeavesItUsable) {
  auto* modal = new Dialog(master, "Modal");
  modal->open();
  advance(150);
  EXPECT_EQ(QApplication::activeModalWidget(), modal);
  system_click(master_button);
  EXPECT_EQ(master_clicks, 0);
  modal->destroy_window();
  flush_deletes();

  auto* floating = new Dialog(master, "Floating", {.modal = false});
  floating->open();
  advance(300);
  EXPECT_TRUE(floating->windowFlags() & Qt::WindowStaysOnTopHint);
  // A floating dialog must not take the activation from the master when it appears.
  EXPECT_TRUE(floating->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  system_click(master_button);
  EXPECT_EQ(master_clicks, 1);
  floating->destroy_window();
}

// A modal dialog opened from another one: when it closes, the first still blocks the master.
TEST_F(DialogTest, ModalStaysModalAfterTheDialogOpenedFromItCloses) {
  auto* first = new Dialog(master, "Welcome");
  first->open();
  // Its parent is the first dialog and not the master, which makes a chain of two modal windows.
  auto* second = new Dialog(first, "Licence");
  second->open();
  advance(300);
  EXPECT_EQ(QApplication::activeModalWidget(), second);
  second->destroy_window();
  flush_deletes();
  EXPECT_EQ(QApplication::activeModalWidget(), first);
  // The click has to be swallowed although the second dialog is gone; only after the first is
  // destroyed does the same click count.
  system_click(master_button);
  EXPECT_EQ(master_clicks, 0);
  first->destroy_window();
  flush_deletes();
  system_click(master_button);
  EXPECT_EQ(master_clicks, 1);
}

}  // namespace
}  // namespace kelmarin
