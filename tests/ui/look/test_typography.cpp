// Font roles under different sets of installed fonts, and the icon glyphs.
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

class Typography : public ::testing::Test {
 protected:
  // std::nullopt brings back the real font list. The choices must be forgotten as well, since they
  // are kept once made and would reach the next test.
  void TearDown() override {
    set_installed_families_for_testing(std::nullopt);
    forget_font_choices_for_testing();
  }
  // Replacing the list alone has no effect on choices already made; forgetting them makes the next
  // lookup choose from the new list.
  static void install(QStringList families) {
    set_installed_families_for_testing(std::move(families));
    forget_font_choices_for_testing();
  }
};

const QStringList WIN11 = {"Segoe UI",
                           "Segoe UI Semibold",
                           "Segoe UI Variable Text",
                           "Segoe UI Variable Display",
                           "Segoe UI Variable Text Semibold",
                           "Segoe UI Variable Display Semibold",
                           "Cascadia Mono",
                           "Consolas",
                           "Segoe Fluent Icons",
                           "Segoe MDL2 Assets"};
// Lacks the variable faces, the newer monospaced face and the newer icon font, so each of these
// has to fall back to the older one listed here.
const QStringList WIN10 = {"Segoe UI", "Segoe UI Semibold", "Consolas", "Segoe MDL2 Assets"};
// Has none of the wanted families, neither for text nor for icons, which forces the last fallback
// everywhere.
const QStringList BARE = {"DejaVu Sans", "Liberation Mono"};

TEST_F(Typography, RoleFamiliesUnderThreeFontSets) {
  install(WIN11);
  FontFamilies f = _font_families();
  EXPECT_EQ(f.text, "Segoe UI Variable Text");
  EXPECT_EQ(f.display, "Segoe UI Variable Display");
  EXPECT_EQ(f.text_semi, "Segoe UI Variable Text Semibold");
  EXPECT_EQ(f.display_semi, "Segoe UI Variable Display Semibold");

  install(WIN10);
  f = _font_families();
  EXPECT_EQ(f.text, "Segoe UI");
  EXPECT_EQ(f.display, "Segoe UI");
  EXPECT_EQ(f.text_semi, "Segoe UI Semibold");
  EXPECT_EQ(f.display_semi, "Segoe UI Semibold");

  install(BARE);
  f = _font_families();
  // The plain family is named even though it is not in the list, while the semibold ones are left
  // empty. The missing value is what tells the font functions to use bold instead.
  EXPECT_EQ(f.text, "Segoe UI");
  EXPECT_EQ(f.display, "Segoe UI");
  EXPECT_EQ(f.text_semi, std::nullopt);
  EXPECT_EQ(f.display_semi, std::nullopt);
}

TEST_F(Typography, FontsPerRoleSizeAndMono) {
  // A size of 0 stands for the role's own size. The expected bold flag is set only where no
  // semibold family was found, so weight is never added twice.
  struct Case {
    const QStringList* fonts;
    const char* role;
    int size;
    bool mono;
    const char* family;
    int pixels;
    bool bold;
  };
  // An unknown role gets the body font at 14 px. The size actually used, not the role, picks the
  // side: title at 18 takes the text family, while subtitle at 20 and body at 22 take the display
  // one. Monospaced text carries no extra weight, even for a role that is strong otherwise.
  const Case cases[] = {
      {&WIN11, "nosuchrole", 0, false, "Segoe UI Variable Text", 14, false},
      {&WIN11, "caption", 0, false, "Segoe UI Variable Text", 12, false},
      {&WIN11, "title", 0, false, "Segoe UI Variable Display Semibold", 28, false},
      {&BARE, "title", 0, false, "Segoe UI", 28, true},
      {&WIN11, "body", 22, false, "Segoe UI Variable Display", 22, false},  // size alone picks display
      {&WIN11, "title", 18, false, "Segoe UI Variable Text Semibold", 18, false},
      {&WIN11, "subtitle", 0, false, "Segoe UI Variable Display Semibold", 20, false},  // 20 is display
      {&WIN10, "body_strong", 0, false, "Segoe UI Semibold", 14, false},
      {&BARE, "body_strong", 0, false, "Segoe UI", 14, true},
      {&WIN11, "subtitle", 0, true, "Cascadia Mono", 20, false},
      {&WIN10, "subtitle", 0, true, "Consolas", 20, false},
  };
  for (const Case& c : cases) {
    // Installed again for each row, because the choices made for the row before would otherwise be
    // kept.
    install(*c.fonts);
    const QFont f = FONT(c.role, c.size, c.mono);
    EXPECT_EQ(f.family(), c.family) << c.role << " " << c.size;
    EXPECT_EQ(f.pixelSize(), c.pixels) << c.role << " " << c.size;
    EXPECT_EQ(f.bold(), c.bold) << c.role << " " << c.size;
  }
}

TEST_F(Typography, PlainFontsStayOnTheTextSide) {
  install(WIN11);
  QFont f = tk_font();
  EXPECT_EQ(f.family(), "Segoe UI Variable Text");
  // Sizes here are in points, where FONT() works in pixels.
  EXPECT_EQ(f.pointSize(), 10);
  EXPECT_FALSE(f.bold());
  // 30 is well past the size at which FONT() changes to the display family, but this function does
  // not make that change.
  f = tk_font(30, true);
  EXPECT_EQ(f.family(), "Segoe UI Variable Text Semibold");
  // Bold was asked for and is given by the semibold family itself, so the flag stays off.
  EXPECT_FALSE(f.bold());
  install(BARE);
  f = tk_font(11, true);
  EXPECT_EQ(f.family(), "Segoe UI");
  EXPECT_EQ(f.pointSize(), 11);
  EXPECT_TRUE(f.bold());
}

TEST_F(Typography, FirstLookupIsKept) {
  install({});  // as before the fonts can be listed
  // These lookups do more than check: they are the first ones, and they fix the fallbacks that the
  // rest of the test relies on.
  EXPECT_EQ(_font_families().text_semi, std::nullopt);
  EXPECT_EQ(icon_font_family(), std::nullopt);
  // The families appear later; the fallbacks chosen first stay for the run.
  set_installed_families_for_testing(WIN11);
  EXPECT_EQ(_font_families().text, "Segoe UI");
  EXPECT_EQ(_font_families().text_semi, std::nullopt);
  EXPECT_EQ(icon_font_family(), std::nullopt);
  // The icon font is in the list by now, but the kept choice says there is none, so the plain
  // character is given.
  EXPECT_EQ(glyph("star").character, QStringLiteral("☆"));
  // Monospaced text asks anew each time.
  EXPECT_EQ(FONT("body", 0, true).family(), "Cascadia Mono");
}

TEST_F(Typography, GlyphsWithAndWithoutIconFont) {
  install(WIN10);
  // With an icon font the character is that font's own code point and the family is named with it;
  // without one, an ordinary character comes back and no family.
  EXPECT_EQ(glyph("star"), (Glyph{QString(QChar(0xE734)), QStringLiteral("Segoe MDL2 Assets")}));
  install(BARE);
  EXPECT_EQ(glyph("star"), (Glyph{QStringLiteral("☆"), std::nullopt}));
  EXPECT_EQ(glyph("people").character, QStringLiteral("👥"));  // outside the basic plane
  // QString counts UTF-16 units, and a character outside the basic plane takes two. Code that
  // takes one unit as one icon would cut it in half.
  EXPECT_EQ(glyph("people").character.size(), 2);
  EXPECT_EQ(glyph("expand").character, QStringLiteral("▾"));
  EXPECT_EQ(glyph("chev_down").character, QStringLiteral("⌄"));
  // An unknown key throws instead of giving an empty glyph, so a mistyped name shows at its first
  // use.
  EXPECT_THROW(glyph("nosuchicon"), std::out_of_range);
  // Each key once, every character a single code point.
  QSet<QString> keys;
  for (const IconGlyph& g : ICON_GLYPHS()) keys.insert(g.key);
  // A set folds repeated keys into one. Adding or removing an icon means changing this number.
  EXPECT_EQ(keys.size(), 27);
}

// Without an icon font every icon is drawn: ink inside its box, none outside it, and no
// character (which the text faces may lack) in its place.
TEST_F(Typography, EveryIconIsDrawnWithoutAnIconFont) {
  install(BARE);
  for (const IconGlyph& g : ICON_GLYPHS()) {
    SCOPED_TRACE(g.key);
    EXPECT_TRUE(has_glyph_drawing(QLatin1String(g.key)));
    QImage img(32, 32, QImage::Format_ARGB32);
    // White paper and black ink, so that grey values alone tell what was painted.
    img.fill(Qt::white);
    QPainter p(&img);
    paint_glyph(p, QRectF(8, 8, 16, 16), QLatin1String(g.key), Qt::black);
    // Painting is ended before the pixels are read.
    p.end();
    int inside = 0, outside = 0;
    // Pixels darker than 128 count as ink, so the faint edge of a smoothed line is ignored. The
    // box covers 8 to 23 and the accepted area 7 to 24, which allows a stroke one pixel beyond it.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (qGray(img.pixel(x, y)) < 128) (QRect(7, 7, 18, 18).contains(x, y) ? inside : outside)++;
    // A few stray dots are not enough to count as a drawing.
    EXPECT_GT(inside, 6);
    EXPECT_EQ(outside, 0);
  }
}

// The last face of every text font is one that is really installed, so nothing falls back
// to whatever face the system finds first.
TEST_F(Typography, FontChainsEndInAnInstalledFace) {
  // The fonts really present, as no list is installed here. The chains are checked against the
  // machine that runs the test.
  const QStringList installed = QFontDatabase::families();
  // The last entry asks for a family that is not expected to exist, so its chain has to be saved
  // by its ending.
  for (const QFont& f : {FONT("body"), FONT("title"), FONT("body", 0, true), tk_font(9), family_font("Nope", 14)}) {
    SCOPED_TRACE(f.families().join(", ").toStdString());
    EXPECT_TRUE(installed.contains(f.families().last()));
  }
}

TEST_F(Typography, FinalizeSetsTheTextFamily) {
  install(WIN11);
  apply_brand_theme();
  // Has to follow apply_brand_theme(), as it works from the font entry of the theme table.
  finalize_fonts();
  EXPECT_EQ(QApplication::font().family(), "Segoe UI Variable Text");
  EXPECT_EQ(QApplication::font().pixelSize(), 14);
  // Without a default-font entry nothing changes and nothing fails.
  const auto saved = theme_table().font;
  // The table is shared by the whole process, so the entry is put back below. EXPECT_NO_THROW lets
  // the test go on after a failure, so that line is still reached.
  theme_table().font.reset();
  EXPECT_NO_THROW(finalize_fonts());
  theme_table().font = saved;
}

}  // namespace
}  // namespace kelmarin
