#pragma once
// Font roles and icon glyphs: every text of the program takes its font from here, every
// icon its character.
#include <QFont>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QPainter;
class QRectF;
class QColor;

namespace kelmarin {

struct TypeRole {
  const char* role;
  int pixels;
  bool strong;
};
// The type ramp: caption, body, body_strong, subtitle, title.
const std::array<TypeRole, 5>& TYPE_RAMP();

// Chosen family per role: text, display (required), text_semi, display_semi (may be none).
struct FontFamilies {
  QString text;
  QString display;
  std::optional<QString> text_semi;
  std::optional<QString> display_semi;
};

// Installed families, asked anew at every call; empty when they cannot be listed.
QSet<QString> _font_families_raw();
// The role families, chosen at the first call from the installed families and then kept.
const FontFamilies& _font_families();
// Role families for a given set of installed families.
FontFamilies choose_font_families(const QSet<QString>& installed);

// A font of a ramp role (an unknown role is body); `size` (pixels) replaces the ramp size
// when not 0; `mono` gives the monospaced family.
QFont FONT(const QString& role = QStringLiteral("body"), int size = 0, bool mono = false);
// A font of `family` with the sans face that stands in where the family is missing.
QFont family_font(const QString& family, int pixels, bool bold = false);
// A font for stock widgets, always from the text family, in points.
QFont tk_font(int points = 10, bool strong = false);
// Makes the text family the family of the default font (theme table and application).
void finalize_fonts();

// The icon font's family, or none; looked up at the first call, then kept.
std::optional<QString> icon_font_family();

struct IconGlyph {
  const char* key;
  char32_t icon;      // character of the icon font
  char32_t fallback;  // plain Unicode stand-in
};
// The icon table, 27 entries.
const std::array<IconGlyph, 27>& ICON_GLYPHS();

struct Glyph {
  QString character;
  std::optional<QString> family;  // none: draw in a text font
  bool operator==(const Glyph&) const = default;
};
// Character and family of an icon; throws std::out_of_range for a key not in the table.
Glyph glyph(const QString& key);

// The font to draw a glyph in at `pixels`: its icon font, or for a fallback character the
// text family followed by symbol and emoji families that carry such characters.
QFont glyph_font(const Glyph& g, int pixels);

// Draws the icon `key` into `box` in `ink`: the icon font's character where that font is
// installed, else a line drawing of our own (the fallback character for a key without one).
void paint_glyph(QPainter& p, const QRectF& box, const QString& key, const QColor& ink);
bool has_glyph_drawing(const QString& key);

// For tests: replaces the installed families (nullopt asks the font database again), and
// forgets the role families and icon font chosen so far.
void set_installed_families_for_testing(std::optional<QStringList> families);
void forget_font_choices_for_testing();

}  // namespace kelmarin
