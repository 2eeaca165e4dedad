// Colour arithmetic, appearance modes and the theme table.
#include "platform/appearance.h"
#include "platform/fake/fake_window_chrome.h"
#include "platform/system.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QFrame>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Checks the colour and theme code from hex parsing and mixing up to the pixels of painted
// controls. Most colours are pairs of a light and a dark value, and the appearance mode picks
// between them. That mode belongs to the whole process, so the tests that depend on it set it
// themselves. Tests that pass a ThemeTable change a local copy, while apply_brand_theme without an
// argument restyles the application, whose palette and style sheet then follow later mode changes.
TEST(HexRgb, ParsesAndRejects) {
  // 0f is 15, 6e is 110 and 60 is 96. Leading number signs are dropped, whether there are none,
  // one or two.
  EXPECT_EQ(_hex_rgb("#0f6e60"), (std::array<int, 3>{15, 110, 96}));
  EXPECT_EQ(_hex_rgb("##102030"), (std::array<int, 3>{16, 32, 48}));
  EXPECT_EQ(_hex_rgb("ABCDEF"), (std::array<int, 3>{171, 205, 239}));
  // Exactly six hex digits must be left. The last two strings do leave six characters, but a plus
  // sign or a space, which many number parsers accept, is refused.
  for (const char* bad : {"#12345", "#fff", "#1234567", "", "#12345g", "#+12345", "# 12345"})
    EXPECT_THROW(_hex_rgb(bad), ValueError) << bad;
  try {
    _hex_rgb("##12345");
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "12345");  // the text without its number signs
  }
}

TEST(Mix, BlendsWithHalfToEven) {
  struct Case {
    const char* a;
    const char* b;
    double t;
    const char* want;
  };
  // The fifth case per channel: 15 + 77 * 0.2 = 30.4, 110 + 90 * 0.2 = 128 and 96 + 82 * 0.2 =
  // 112.4, which round to 1e, 80 and 70. Mixed results are in lower case even where the input is
  // not.
  const Case cases[] = {
      {"#000000", "#ffffff", 0.5, "#808080"},   // 127.5 -> 128
      {"#000000", "#0a0a0a", 0.25, "#020202"},  // 2.5 -> 2
      {"#ABCDEF", "#000000", 0.0, "#abcdef"},
      {"#000000", "#ABCDEF", 1.0, "#abcdef"},
      {"#0f6e60", "#5cc8b2", 0.2, "#1e8070"},
      {"#fff", "#123456", 0.5, "#123456"},  // no colour: the second unchanged
      {"#123456", "#fff", 0.5, "#fff"},
      {"#000000", "#ffffff", 1e12, "#ffffff"},  // past the end: held at the channel limits
      {"#ffffff", "#000000", 1e12, "#000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(_mix(c.a, c.b, c.t), c.want) << c.a << " " << c.b << " " << c.t;
}

TEST(Appearance, ModesAndSystemFollowing) {
  const ColorPair bg = BRAND("bg");
  set_appearance_mode("light");
  EXPECT_FALSE(is_dark());
  EXPECT_EQ(mode_color(bg), "#f3f3f3");
  set_appearance_mode("dark");
  EXPECT_TRUE(is_dark());
  EXPECT_EQ(mode_color(bg), "#202020");
  {
    // This answer holds for the block only, but the mode stays on system after it, so the refresh
    // further down can pick up the dark answer without the mode being set again.
    platform::fake::ScopedAppsUseLightTheme light(true);
    set_appearance_mode("system");
    EXPECT_FALSE(is_dark());
  }
  platform::fake::ScopedAppsUseLightTheme dark(false);
  int signals_seen = 0;
  auto conn = QObject::connect(&theme_notifier(), &ThemeNotifier::appearance_changed,
                               [&](bool d) { signals_seen += d ? 1 : 100; });
  refresh_appearance();  // the system switched to dark
  EXPECT_TRUE(is_dark());
  EXPECT_EQ(signals_seen, 1);
  refresh_appearance();  // no change, no signal
  EXPECT_EQ(signals_seen, 1);
  // The notifier outlives this test, and the lambda writes to a local variable, so the connection
  // must end before that variable does.
  QObject::disconnect(conn);
  set_appearance_mode("bogus");
  // An unknown mode name raises no error and ends in the dark mode.
  EXPECT_EQ(appearance_mode(), AppearanceMode::Dark);
}

// The system's word that its setting changed switches the look at once, in the system mode
// only; nothing is read again without it.
TEST(Appearance, SystemModeFollowsTheSystemsNotification) {
  platform::fake::ScopedAppsUseLightTheme light(true);
  set_appearance_mode("system");
  ASSERT_FALSE(is_dark());
  int signals_seen = 0;
  auto conn = QObject::connect(&theme_notifier(), &ThemeNotifier::appearance_changed, [&] { ++signals_seen; });
  platform::override_apps_use_light_theme(false);
  QApplication::processEvents();
  EXPECT_FALSE(is_dark());  // no word yet, no change
  platform::appearance_setting_changed();
  EXPECT_TRUE(is_dark());
  EXPECT_EQ(signals_seen, 1);
  set_appearance_mode("light");
  platform::override_apps_use_light_theme(true);
  // Light is announced first and dark second, so a mode that followed the system would be dark at
  // the check below.
  platform::appearance_setting_changed();
  platform::override_apps_use_light_theme(false);
  platform::appearance_setting_changed();
  EXPECT_FALSE(is_dark());  // a fixed mode does not follow
  QObject::disconnect(conn);
  set_appearance_mode("dark");
}

TEST(BrandTheme, WritesPairsNumbersAndSkipsMissingKinds) {
  ThemeTable t = base_theme();
  // An empty entry stands for a table without this kind of control; applying the brand must not
  // bring it into being.
  t.dropdown_menu.reset();
  apply_brand_theme(t);
  EXPECT_FALSE(t.dropdown_menu);
  // Stops the test if an entry is missing, because the lines below dereference each of them.
  ASSERT_TRUE(t.entry && t.button && t.frame && t.radiobutton && t.scrollbar && t.tabview && t.label);
  EXPECT_EQ(std::get<ColorPair>(t.entry->placeholder_text_color), BRAND("faint"));
  EXPECT_EQ(std::get<ColorPair>(t.button->fg_color), BRAND("accent"));
  EXPECT_EQ(t.button->corner_radius, 4);
  EXPECT_EQ(t.frame->corner_radius, 8);
  EXPECT_EQ(t.radiobutton->border_width_checked, 5);
  EXPECT_EQ(std::get<QString>(t.scrollbar->fg_color), "transparent");
  // The second argument chooses the side: true gives the dark value of the pair, false the light
  // one.
  EXPECT_EQ(color_of(t.tabview->fg_color, true), "#2b2b2b");
  EXPECT_EQ(color_of(t.tabview->fg_color, false), "#ffffff");
  EXPECT_EQ(std::get<QString>(t.label->fg_color), "transparent");  // an option the brand leaves stays
}

TEST(BrandTheme, DefaultFontTargets) {
  // The sub-entries for fonts are keyed by these names. The one for the other platform serves as
  // the control and must keep its size of 13.
  const QString here = platform::is_windows() ? QStringLiteral("Windows") : QStringLiteral("Linux");
  const QString other = platform::is_windows() ? QStringLiteral("Linux") : QStringLiteral("Windows");
  {  // per-platform entry: only this platform's is changed
    ThemeTable t = base_theme();
    apply_brand_theme(t);
    ASSERT_TRUE(t.font);
    EXPECT_FALSE(t.font->own);
    const FontSpec& f = t.font->platforms[here];
    EXPECT_EQ(f.family, "Segoe UI");
    EXPECT_EQ(f.size, 14);
    EXPECT_EQ(f.weight, "normal");
    EXPECT_EQ(t.font->platforms[other].size, 13);
  }
  {  // an entry without this platform's sub-entry gets the values itself
    ThemeTable t = base_theme();
    t.font->platforms.remove(here);
    apply_brand_theme(t);
    // With nothing to change under this platform's key, the values go into the entry itself, so
    // own is now set.
    ASSERT_TRUE(t.font->own);
    EXPECT_EQ(t.font->own->family, "Segoe UI");
  }
  {  // no font entry: nothing appears
    ThemeTable t = base_theme();
    t.font.reset();
    apply_brand_theme(t);
    EXPECT_FALSE(t.font);
  }
}

TEST(BrandTheme, StockLookFollowsTheAppearance) {
  apply_brand_theme();
  set_appearance_mode("light");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#f3f3f3"));
  EXPECT_TRUE(qApp->styleSheet().contains("background: #ffffff; color: #1b1b1b"));
  set_appearance_mode("dark");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#202020"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor("#2d2d2d"));
  EXPECT_TRUE(qApp->styleSheet().contains("background: #2d2d2d; color: #ffffff"));
  // The light text colour must be gone, which shows that the style sheet was replaced and not
  // added to.
  EXPECT_FALSE(qApp->styleSheet().contains("#1b1b1b"));
  EXPECT_EQ(QApplication::font().pixelSize(), 14);
}

TEST(BrandTheme, SingleLineControlsShareOneHeight) {
  apply_brand_theme();
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  auto* field = new QLineEdit(QStringLiteral("DEVELOPER"), &row);
  auto* combo = new QComboBox(&row);
  combo->addItem(QStringLiteral("Dark"));
  auto* push = new QPushButton(QStringLiteral("OK"), &row);
  auto* spin = new QSpinBox(&row);
  // Top alignment stops the layout from stretching the controls to the height of the row;
  // otherwise equal heights would prove nothing about the controls themselves.
  for (QWidget* w : std::initializer_list<QWidget*>{field, combo, push, spin}) layout->addWidget(w, 0, Qt::AlignTop);
  row.show();
  QApplication::processEvents();
  for (QWidget* w : std::initializer_list<QWidget*>{field, combo, push, spin})
    EXPECT_EQ(w->height(), CONTROL_HEIGHT) << w->metaObject()->className();
}

// A check box is a 20 px box: outlined in the check border colour when enabled and not
// ticked, filled with the accent when ticked, and neutral when disabled, so that an enabled
// box and a disabled one can be told apart by the box alone, in both appearances.
TEST(BrandTheme, CheckBoxShowsWhetherItIsTickedAndEnabled) {
  apply_brand_theme();
  for (const char* mode : {"light", "dark"}) {
    set_appearance_mode(mode);
    const bool dark = QString::fromLatin1(mode) == QLatin1String("dark");
    const QString border = BRAND("check_border").pick(dark);
    const QString accent = BRAND("accent").pick(dark);
    for (const bool ticked : {false, true}) {
      for (const bool enabled : {true, false}) {
        QWidget host;
        auto* box = new QCheckBox(QStringLiteral("Initialkennwort"), &host);
        box->setChecked(ticked);
        box->setEnabled(enabled);
        box->adjustSize();
        host.resize(box->size());
        QStyleOptionButton opt;
        opt.initFrom(box);
        // The style is asked where it draws the box, so the points sampled below follow the
        // indicator and do not rely on fixed coordinates.
        const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
        const std::string what = std::string(mode) + (ticked ? " ticked" : " unticked") +
                                 (enabled ? " enabled" : " disabled");
        EXPECT_EQ(r.width(), 20) << what;
        const QImage shot = box->grab().toImage();
        // The middle of the top edge lies on the outline and away from the rounded corners.
        const QString top = shot.pixelColor(r.center().x(), r.top()).name();
        // Inside the box, clear of the round corner and of the tick.
        const QString inside = shot.pixelColor(r.left() + 4, r.top() + 4).name();
        if (enabled && ticked) {
          EXPECT_EQ(inside, accent) << what;
        } else if (enabled) {
          EXPECT_EQ(top, border) << what;
          EXPECT_EQ(inside, BRAND("input").pick(dark)) << what;
        } else {
          // For a disabled box it is enough to differ from both signs of an enabled one; the exact
          // neutral colours are left open here.
          EXPECT_NE(top, border) << what;
          EXPECT_NE(inside, accent) << what;
        }
      }
    }
  }
}

TEST(FxResolve, ColoursOnScreen) {
  set_appearance_mode("dark");
  QFrame outer;
  set_fill_color(&outer, BRAND("surface"));
  QFrame middle(&outer);
  // The direct parent paints nothing, so a search for the colour behind the button has to pass it
  // and reach the outer frame.
  set_fill_color(&middle, QStringLiteral("transparent"));
  QPushButton button(&middle);
  EXPECT_EQ(_fx_resolve(&button, QStringLiteral("white")), "#ffffff");
  // A value with a number sign comes back as written, neither expanded nor put in lower case,
  // while a colour name turns into hex and an unknown name gives no value.
  EXPECT_EQ(_fx_resolve(&button, QStringLiteral("#ABC")), "#ABC");
  EXPECT_EQ(_fx_resolve(&button, QStringLiteral("nosuchcolour")), std::nullopt);
  EXPECT_EQ(_fx_resolve(&button, BRAND("accent")), "#5cc8b2");
  // transparent: the fill of the nearest ancestor that paints one
  EXPECT_EQ(_fx_resolve(&button, QStringLiteral("transparent")), "#2b2b2b");
  set_appearance_mode("light");
  EXPECT_EQ(_fx_resolve(&button, QStringLiteral("transparent")), "#ffffff");
  // Without a widget even a known colour name gives no result, and neither does a value that is a
  // number.
  EXPECT_EQ(_fx_resolve(nullptr, QStringLiteral("white")), std::nullopt);
  EXPECT_EQ(_fx_resolve(&button, 3), std::nullopt);
}

}  // namespace
}  // namespace kelmarin
