// The information bar: wrapping that follows the bar's width, actions, and a close button
// only with a close action.
#include "ui/look/buttons.h"
#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Checks how the bar turns its width into the label's wrap length and grows with its text, and
// which parts it builds from its arguments. The wrap length is set by layout, so the width checks
// need a window on the screen and pending events processed before they read it.
TEST(InfoBar, WrapLengthFollowsTheWidth) {
  // The wrap length is the width less 260, but at least 200. So 700 gives 440 and 461 gives 201,
  // while 300 would give 40 and is raised to 200.
  const std::vector<std::pair<int, int>> cases = {{700, 440}, {461, 201}, {460, 200}, {300, 200}};
  for (const auto& [width, wrap] : cases) EXPECT_EQ(InfoBar::wrap_for_width(width), wrap) << width;

  QWidget window;
  window.setGeometry(100, 100, 700, 200);
  auto* lay = new QVBoxLayout(&window);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* bar = new InfoBar(&window);
  lay->addWidget(bar);
  EXPECT_EQ(bar->label->wraplength(), 0);  // no wrapping before the first layout
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Compares with the bar's actual width, not 700, because the window system may give the window
  // another size.
  EXPECT_EQ(bar->label->wraplength(), InfoBar::wrap_for_width(bar->width()));
  // Taken before the long text is set, as the height to compare with.
  const int one_line = bar->sizeHint().height();
  bar->set_text(QString(QStringLiteral("A new version is ready to install. ")).repeated(8));
  QApplication::processEvents();
  EXPECT_GT(bar->label->heightForWidth(bar->label->width()), 2 * QFontMetrics(bar->label->font()).height());
  EXPECT_GT(bar->sizeHint().height(), one_line);
  window.resize(400, 200);
  QApplication::processEvents();
  // 400 - 260 is 140, so the lower limit applies.
  EXPECT_EQ(bar->label->wraplength(), 200);
}

TEST(InfoBar, CloseButtonOnlyWithACloseAction) {
  QWidget window;
  // The tooltip key is given, but the close action is empty. The action alone decides whether a
  // button is made.
  InfoBar without(&window, {}, QStringLiteral("btn_close"));
  EXPECT_EQ(without.close_button, nullptr);
  EXPECT_TRUE(without.findChildren<PushButton*>().isEmpty());

  // Declared before the bar because the close action holds a reference to it.
  int closed = 0;
  InfoBar with(
      &window, [&] { ++closed; }, QStringLiteral("btn_close"));
  ASSERT_NE(with.close_button, nullptr);
  EXPECT_EQ(with.close_button->size(), QSize(28, 28));
  EXPECT_EQ(with.close_button->font().pixelSize(), 11);
  EXPECT_EQ(tooltips_of(with.close_button).size(), 1);
  // click() runs the action before it returns, so the counter can be read without processing
  // events.
  with.close_button->click();
  EXPECT_EQ(closed, 1);
  auto* action = button(with.actions, QStringLiteral("Install"), {});
  with.actions->layout()->addWidget(action);
  EXPECT_EQ(action->parentWidget(), with.actions);
}

TEST(InfoBar, GlyphIsTheInfoIconInTheAccentColour) {
  QWidget window;
  InfoBar bar(&window);
  // Looks the character up instead of spelling it out, so the test holds for whichever character
  // glyph() returns here.
  const Glyph g = glyph(QStringLiteral("info"));
  EXPECT_EQ(bar.glyph_label->text(), g.character);
  EXPECT_EQ(bar.glyph_label->text_color(), role("accent_fg"));
  EXPECT_EQ(bar.fg_color(), role("info_bg"));
  EXPECT_EQ(bar.border_width(), 1);
}

}  // namespace
}  // namespace kelmarin
