// Renders every control of the kit in light and dark, at rest, hovered, pressed and
// disabled, with a field that has the keyboard focus, at 100 % and 200 %, into
// build/<preset>/gallery/widgets_<mode>_<scale>.png for a person to look at.
#include "test_support.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/dropdown.h"
#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/look/scroll_area.h"
#include "ui/look/tab_strip.h"
#include "ui/look/theme.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// build_page assembles one page of controls and notes, for some of them, the look each should be
// in; put_in later sends the enter and press events or disables the control. The test builds a
// fresh page for each colour mode and renders it at both scales, checking only that the focus
// landed where it should and that each image was saved. The order counts: the mode is set before
// the page is built, because build_page reads colours for the mode in force, and the looks are
// applied only after layout, because the event positions come from the widgets' final sizes.
enum class Look { Rest, Hover, Pressed, Disabled };
const char* look_name(Look l) {
  switch (l) {
    case Look::Rest: return "At rest";
    case Look::Hover: return "Hovered";
    case Look::Pressed: return "Pressed";
    case Look::Disabled: return "Disabled";
  }
  return "";
}

// Events go straight to the widget, so the real pointer plays no part. Rest matches none of the
// conditions and changes nothing. Pressed gets the enter event and then a press with no release,
// which leaves the button held down for the render. The widget must already be laid out, since its
// centre is read here.
void put_in(QWidget* w, Look look) {
  const QPointF c = QPointF(w->rect().center());
  const QPointF g = QPointF(w->mapToGlobal(w->rect().center()));
  if (look == Look::Hover || look == Look::Pressed) {
    QEnterEvent e(c, c, g);
    QApplication::sendEvent(w, &e);
    // No clock for a press: it would run the settle checks of the buttons pressed before.
    if (look == Look::Hover) advance_clock_for_testing(200);
  }
  if (look == Look::Pressed) {
    QMouseEvent press(QEvent::MouseButtonPress, c, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  if (look == Look::Disabled) {
    // A CommandButton takes its disabled state as text through configure; for any other widget the
    // cast gives null and setEnabled is used.
    if (auto* cb = qobject_cast<CommandButton*>(w)) cb->configure({QStringLiteral("disabled"), {}});
    else w->setEnabled(false);
  }
}

// The frame takes ownership of the layout, which may still be empty: callers fill it afterwards,
// because the children need the returned frame as their parent.
QWidget* card(QWidget* parent, QLayout* content) {
  // The lambda runs on the spot, so one option can be set and the others keep their defaults.
  auto* f = new Frame(parent, [] {
    Frame::Options o;
    o.border_width = 1;
    return o;
  }());
  f->setLayout(content);
  content->setContentsMargins(20, 16, 20, 16);
  return f;
}

std::unique_ptr<QWidget> build_page() {
  auto page = std::make_unique<QWidget>();
  // With this attribute show() still polishes the widgets, lays them out and marks them visible,
  // but no window appears on the screen.
  page->setAttribute(Qt::WA_DontShowOnScreen);
  set_fill_color(page.get(), role("bg"));
  page->setAutoFillBackground(true);
  QPalette pal = page->palette();
  // The Window role is what the automatic background fill paints. The colour is worked out once,
  // here, for the mode that was set before the call.
  pal.setColor(QPalette::Window, QColor(mode_color(BRAND("bg"))));
  page->setPalette(pal);
  auto* outer = new QVBoxLayout(page.get());
  outer->setContentsMargins(24, 20, 24, 24);
  outer->setSpacing(16);
  outer->addWidget(section_label(page.get(), QStringLiteral("Widget kit · %1").arg(is_dark() ? "dark" : "light")));

  // Buttons in every state.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(10);
  auto* buttons = card(page.get(), grid);
  const Look looks[] = {Look::Rest, Look::Hover, Look::Pressed, Look::Disabled};
  for (int col = 0; col < 4; ++col)
    grid->addWidget(caption(buttons, QString::fromLatin1(look_name(looks[col]))), 0, col + 1);
  // Each row holds a factory rather than a widget, because it needs four separate instances, one
  // for each look.
  struct Row {
    const char* label;
    std::function<QWidget*(QWidget*)> make;
  };
  const std::vector<Row> rows = {
      {"Accent", [](QWidget* p) { return button(p, QStringLiteral("Connect"), {}, ButtonKind::Accent); }},
      {"Standard", [](QWidget* p) { return button(p, QStringLiteral("Cancel"), {}); }},
      {"Subtle", [](QWidget* p) { return button(p, QStringLiteral("Details"), {}, ButtonKind::Subtle); }},
      {"Icon", [](QWidget* p) { return icon_button(p, QStringLiteral("settings"), {}); }},
      {"Icon std.",
       [](QWidget* p) { return icon_button(p, QStringLiteral("copy"), {}, {}, 32, 16, ButtonKind::Standard); }},
      {"Command",
       [](QWidget* p) {
         return new CommandButton(p, QStringLiteral("add"), QStringLiteral("New"), {}, ButtonKind::Accent);
       }},
      {"Command",
       [](QWidget* p) {
         return new CommandButton(p, QStringLiteral("import"), QStringLiteral("Import"), {}, ButtonKind::Subtle, {}, 32,
                                  QStringLiteral("package"));
       }},
  };
  // Looks are collected here and applied at the end, after the page is shown. The page owns the
  // widgets, so these pointers hold as long as it lives.
  std::vector<std::pair<QWidget*, Look>> states;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    grid->addWidget(field_label(buttons, QString::fromLatin1(rows[r].label)), r + 1, 0);
    for (int col = 0; col < 4; ++col) {
      QWidget* w = rows[r].make(buttons);
      // Row 0 and column 0 hold the headings, hence the + 1: the pressed "Icon" button (r = 3, col
      // = 2) lands in cell 4, 3. Left alignment keeps a button at its own width instead of
      // stretching it across the cell.
      grid->addWidget(w, r + 1, col + 1, Qt::AlignLeft);
      states.emplace_back(w, looks[col]);
    }
  }
  outer->addWidget(buttons);

  // Form controls.
  auto* form = new QGridLayout;
  form->setHorizontalSpacing(14);
  form->setVerticalSpacing(8);
  auto* forms = card(page.get(), form);
  form->addWidget(field_label(forms, QStringLiteral("Theme")), 0, 0);
  auto* dd = new Dropdown(forms, {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("System")});
  form->addWidget(dd, 0, 1);
  auto* dd_hover = new Dropdown(forms, {QStringLiteral("English")});
  form->addWidget(dd_hover, 0, 2);
  // put_in sends its events to exactly the widget it is given, so the hover names the inner menu
  // widget and not the Dropdown around it.
  states.emplace_back(dd_hover->menu, Look::Hover);
  auto* dd_off = new Dropdown(forms, {QStringLiteral("16 characters")});
  dd_off->configure({{}, QStringLiteral("disabled"), {}, {}});
  form->addWidget(dd_off, 0, 3);
  form->addWidget(field_label(forms, QStringLiteral("User")), 1, 0);
  auto* e1 = new QLineEdit(QStringLiteral("DEVELOPER"), forms);
  form->addWidget(e1, 1, 1);
  auto* e2 = new QLineEdit(QStringLiteral("100"), forms);
  // The test finds this field by its object name once build_page has returned.
  e2->setObjectName(QStringLiteral("focused"));
  form->addWidget(e2, 1, 2);
  auto* e3 = new QLineEdit(forms);
  e3->setPlaceholderText(QStringLiteral("Password (placeholder)"));
  form->addWidget(e3, 1, 3);
  // One row of every single-line control: their heights must match.
  form->addWidget(field_label(forms, QStringLiteral("Heights")), 2, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(new QLineEdit(QStringLiteral("Field"), forms));
  row->addWidget(new Dropdown(forms, {QStringLiteral("Drop-down")}, {}, 120));
  auto* combo = new QComboBox(forms);
  combo->addItem(QStringLiteral("Stock combo"));
  row->addWidget(combo);
  row->addWidget(button(forms, QStringLiteral("Button"), {}));
  row->addWidget(new CommandButton(forms, QStringLiteral("edit"), QStringLiteral("Edit"), {}));
  auto* off_field = new QLineEdit(QStringLiteral("Disabled"), forms);
  off_field->setEnabled(false);
  row->addWidget(off_field);
  form->addLayout(row, 2, 1, 1, 3);
  form->addWidget(section_label(forms, QStringLiteral("Section label")), 3, 0, 1, 2);
  form->addWidget(caption(forms, QStringLiteral("Caption: last connected 2 days ago")), 3, 2, 1, 2);
  // Check boxes and radio buttons: off and on, enabled and disabled, and one hovered.
  form->addWidget(field_label(forms, QStringLiteral("Choices")), 4, 0);
  auto* choices = new QHBoxLayout;
  choices->setSpacing(14);
  // Odd numbers are checked: 0 is off, 1 is on, 2 and 3 are the same pair disabled, and 4 is off,
  // enabled and hovered.
  for (int i = 0; i < 5; ++i) {
    auto* c = new QCheckBox(QStringLiteral("Box"), forms);
    c->setChecked(i % 2 == 1);
    c->setEnabled(i < 2 || i == 4);
    choices->addWidget(c);
    if (i == 4) states.emplace_back(c, Look::Hover);
  }
  for (int i = 0; i < 4; ++i) {
    // Each in its own group: two selected radios side by side need two groups.
    auto* group = new QWidget(forms);
    auto* gl = new QHBoxLayout(group);
    gl->setContentsMargins(0, 0, 0, 0);
    auto* r = new QRadioButton(QStringLiteral("Ring"), group);
    r->setChecked(i % 2 == 1);
    // Disabling the group disables the ring inside it, so rings 2 and 3 are the disabled pair, off
    // and on.
    group->setEnabled(i < 2);
    gl->addWidget(r);
    choices->addWidget(group);
  }
  choices->addStretch(1);
  form->addLayout(choices, 4, 1, 1, 3);
  outer->addWidget(forms);

  // Tab strip with a scrolling page, and information bars.
  auto* pivot = new Pivot(page.get());
  for (const char* n : {"Logon", "VPN", "Shortcuts"}) {
    QWidget* inner = pivot->add(QString::fromLatin1(n));
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i)
      l->addWidget(field_label(
          inner, QStringLiteral("%1 row %2 of a page that scrolls").arg(QString::fromLatin1(n)).arg(i + 1)));
  }
  pivot->set(QStringLiteral("VPN"));
  // The fixed height keeps the strip from growing to fit its six rows, so that the page has
  // something to scroll.
  pivot->setFixedHeight(150);
  outer->addWidget(pivot);
  // An empty callback is enough for a bar with a close action; the second bar below passes none.
  auto* bar = new InfoBar(
      page.get(), [] {}, QStringLiteral("btn_close"));
  bar->set_text(
      QStringLiteral("A new version of Kelmarin is ready. It installs in under a minute and keeps "
                     "all your connections, logons and settings as they are."));
  bar->actions->layout()->addWidget(button(bar->actions, QStringLiteral("Install"), {}, ButtonKind::Accent));
  outer->addWidget(bar);
  auto* plain = new InfoBar(page.get());
  plain->set_text(QStringLiteral("Hint without a close action: no close button."));
  outer->addWidget(plain);
  // The stretch collects the spare height at the bottom, where the test paints the tooltip.
  outer->addStretch(1);

  page->resize(860, 1080);
  page->show();
  // A widget reports hasFocus() only in the active window, so the page is activated before the
  // field takes the focus that the test checks.
  QApplication::setActiveWindow(page.get());
  e2->setFocus(Qt::TabFocusReason);
  // Pending layout and focus events must run first: the scroll areas and put_in below work from
  // the sizes they produce.
  QApplication::processEvents();
  for (ScrollArea* a : page->findChildren<ScrollArea*>()) a->_update();
  // Presses last: the clock moved by a later hover would run their settle checks.
  for (auto& [w, look] : states)
    if (look != Look::Pressed) put_in(w, look);
  for (auto& [w, look] : states)
    if (look == Look::Pressed) put_in(w, look);
  QApplication::processEvents();
  return page;
}

TEST(WidgetGallery, RendersEveryControlInLightAndDark) {
  apply_brand_theme();
  // From here time moves only when a hover advances it, so every run renders the same moment.
  set_manual_clock_for_testing(true);
  const QString dir = test::binary_dir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  for (const char* mode : {"light", "dark"}) {
    set_appearance_mode(QString::fromLatin1(mode));
    auto page = build_page();
    auto* focused = page->findChild<QLineEdit*>(QStringLiteral("focused"));
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->hasFocus());
    for (int scale : {1, 2}) {
      // At scale 2 the 860 x 1080 page becomes 1720 x 2160 pixels. The device pixel ratio keeps
      // painting in page coordinates, so the tooltip's position serves both scales.
      QImage img(page->size() * scale, QImage::Format_ARGB32);
      img.setDevicePixelRatio(scale);
      // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
      img.fill(QColor(mode_color(BRAND("bg"))));
      page->render(&img);
      // A tooltip as it shows, pasted in the free room at the bottom.
      TipWindow tip(nullptr, QStringLiteral("Copies the password to the clipboard; it is cleared after 30 seconds."));
      QPainter p(&img);
      // Leaving out DrawWindowBackground keeps the tip window's own background off the page around
      // the painted tip.
      tip.render(&p, QPoint(24, 1000), QRegion(), QWidget::DrawChildren);
      // The painter has to finish with the image before it is saved.
      p.end();
      const QString path = dir + QStringLiteral("/widgets_%1_%2.png").arg(QString::fromLatin1(mode)).arg(scale * 100);
      ASSERT_TRUE(img.save(path)) << path.toStdString();
    }
  }
  // The clock and the mode outlast this test, so both are put back for the tests that follow.
  set_manual_clock_for_testing(false);
  set_appearance_mode(QStringLiteral("light"));
}

}  // namespace
}  // namespace kelmarin
