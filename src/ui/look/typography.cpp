#include "ui/look/typography.h"

#include "ui/look/theme.h"
#include "platform/system.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <stdexcept>

namespace kelmarin {

const std::array<TypeRole, 5>& TYPE_RAMP() {
  static const std::array<TypeRole, 5> ramp = {{
      {"caption", 12, false},
      {"body", 14, false},
      {"body_strong", 14, true},
      {"subtitle", 20, true},
      {"title", 28, true},
  }};
  return ramp;
}

namespace {
struct FontState {
  std::optional<QStringList> installed_override;
  std::optional<FontFamilies> families;
  // Two levels: the outer optional tells whether the lookup was made, the inner one whether it
  // found a font.
  std::optional<std::optional<QString>> icon_font;
};
FontState& fonts() {
  static FontState s;
  return s;
}

const QString SEGOE = QStringLiteral("Segoe UI");
}  // namespace

// Changes only what _font_families_raw answers. Choices already kept stay until
// forget_font_choices_for_testing drops them.
void set_installed_families_for_testing(std::optional<QStringList> families) {
  fonts().installed_override = std::move(families);
}

void forget_font_choices_for_testing() {
  fonts().families.reset();
  fonts().icon_font.reset();
}

QSet<QString> _font_families_raw() {
  if (fonts().installed_override) {
    const QStringList& l = *fonts().installed_override;
    return QSet<QString>(l.begin(), l.end());
  }
  // The font database needs the GUI application; before it there is nothing to ask.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QStringList l = QFontDatabase::families();
  return QSet<QString>(l.begin(), l.end());
}

// Takes the first installed candidate of each list. With only "Segoe UI" and "Segoe UI Semibold"
// installed, text and display are both "Segoe UI" and both semibold entries "Segoe UI Semibold".
// With an empty set, text and display still get a name, while the semibold entries stay empty,
// which makes the callers use bold instead.
FontFamilies choose_font_families(const QSet<QString>& installed) {
  auto pick = [&](std::initializer_list<const char*> candidates) -> std::optional<QString> {
    for (const char* c : candidates)
      if (installed.contains(QString::fromLatin1(c))) return QString::fromLatin1(c);
    return std::nullopt;
  };
  FontFamilies f;
  f.text = pick({"Segoe UI Variable Text", "Segoe UI"}).value_or(SEGOE);
  f.display = pick({"Segoe UI Variable Display", "Segoe UI Variable Text", "Segoe UI"}).value_or(SEGOE);
  f.text_semi = pick({"Segoe UI Variable Text Semibold", "Segoe UI Semibold"});
  f.display_semi = pick({"Segoe UI Variable Display Semibold", "Segoe UI Semibold"});
  return f;
}

const FontFamilies& _font_families() {
  if (!fonts().families) fonts().families = choose_font_families(_font_families_raw());
  return *fonts().families;
}

namespace {
// The faces that stand in where a role's family is missing: Segoe UI on Windows, DejaVu
// Sans on Linux and in the test prefixes of Wine (whose own Tahoma renders without its bold
// face), Tahoma under a bare Wine. Without them Qt falls back to the first
// face it finds, often a serif one. Asked of the font database itself (what is really
// there), once it can answer.
QString first_present(std::initializer_list<const char*> candidates) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QStringList all = QFontDatabase::families();
  for (const char* c : candidates)
    if (all.contains(QString::fromLatin1(c))) return QString::fromLatin1(c);
  return {};
}

const QString& stand_in(bool mono) {
  static QString sans, fixed;
  QString& s = mono ? fixed : sans;
  // Only a face that was found is kept. An empty result, as before the application exists, is
  // looked up again at the next call.
  if (s.isEmpty())
    s = mono ? first_present({"Cascadia Mono", "Consolas", "DejaVu Sans Mono", "Liberation Mono", "Courier New"})
             : first_present({"Segoe UI", "DejaVu Sans", "Noto Sans", "Liberation Sans", "Arial", "Tahoma"});
  return s;
}

QFont make_font(const QString& family, int pixels, bool bold, bool mono = false) {
  QFont f(family);
  if (const QString& other = stand_in(mono); !other.isEmpty() && other != family) f.setFamilies({family, other});
  f.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);  // stands in where the family is missing
  f.setPixelSize(pixels);
  f.setWeight(bold ? QFont::Bold : QFont::Normal);
  return f;
}
}  // namespace

QFont family_font(const QString& family, int pixels, bool bold) { return make_font(family, pixels, bold); }

QFont FONT(const QString& role, int size, bool mono) {
  TypeRole entry = TYPE_RAMP()[1];  // body
  // The entry starts as body, and an unknown role leaves it so.
  for (const TypeRole& r : TYPE_RAMP())
    if (role == QLatin1String(r.role)) entry = r;
  const int pixels = size != 0 ? size : entry.pixels;
  // The monospaced branch ignores the role's strength and takes only its size. It asks for the
  // installed families anew at each call.
  if (mono) {
    const bool cascadia = _font_families_raw().contains(QStringLiteral("Cascadia Mono"));
    return make_font(cascadia ? QStringLiteral("Cascadia Mono") : QStringLiteral("Consolas"), pixels, false, true);
  }
  const FontFamilies& fam = _font_families();
  // The size in effect decides, not the role: body at 24 pixels takes the display family, title at
  // 14 the text family.
  const bool display = pixels >= 20;
  const QString& regular = display ? fam.display : fam.text;
  if (entry.strong) {
    const std::optional<QString>& semi = display ? fam.display_semi : fam.text_semi;
    // A semibold family carries the weight in its name, so it is asked for at normal weight; bold
    // on top would thicken it again. Without one, the regular family is set in bold.
    if (semi) return make_font(*semi, pixels, false);
    return make_font(regular, pixels, true);
  }
  return make_font(regular, pixels, false);
}

QFont tk_font(int points, bool strong) {
  const FontFamilies& fam = _font_families();
  // The 10 pixels only satisfy make_font: setPointSize below replaces the pixel size, as a QFont
  // holds one or the other.
  QFont f = make_font(strong && fam.text_semi ? *fam.text_semi : fam.text, 10, strong && !fam.text_semi);
  f.setPointSize(points);
  return f;
}

void finalize_fonts() {
  try {
    ThemeTable& t = theme_table();
    if (!t.font) return;
    FontSpec* target = nullptr;
    // The entry's own values come before the platform's. Where neither exists, own values are
    // created with the size 0 and the empty weight of a fresh FontSpec, and only the family is
    // filled in.
    if (t.font->own) {
      target = &*t.font->own;
    } else {
      const QString platform = platform::is_windows() ? QStringLiteral("Windows") : QStringLiteral("Linux");
      auto it = t.font->platforms.find(platform);
      if (it != t.font->platforms.end()) {
        target = &*it;
      } else {
        t.font->own = FontSpec{};
        target = &*t.font->own;
      }
    }
    target->family = _font_families().text;
    // The stock widgets hold fonts set earlier, so the table's new family reaches them only
    // through this call.
    refresh_stock_look();
  } catch (...) {
    // Cosmetic: the default font stays as it was.
  }
}

std::optional<QString> icon_font_family() {
  if (!fonts().icon_font) {
    std::optional<QString> found;
    for (const char* c : {"Segoe Fluent Icons", "Segoe MDL2 Assets"}) {
      if (_font_families_raw().contains(QString::fromLatin1(c))) {
        found = QString::fromLatin1(c);
        break;
      }
    }
    // Stored even when nothing was found, so that a machine without an icon font is not searched
    // again for each icon.
    fonts().icon_font = found;
  }
  return *fonts().icon_font;
}

// Each row holds the key, the icon font's character and the plain fallback. The count is part of
// the type here and in the header, so a new row needs both raised.
const std::array<IconGlyph, 27>& ICON_GLYPHS() {
  static const std::array<IconGlyph, 27> table = {{
      {"menu", 0xE700, 0x2630},       {"refresh", 0xE72C, 0x27F3},   {"expand", 0xE70D, 0x25BE},
      {"collapse", 0xE70E, 0x25B4},   {"more", 0xE712, 0x22EF},      {"eye", 0xE890, 0x25C9},
      {"copy", 0xE8C8, 0x29C9},       {"globe", 0xE774, 0x2197},     {"close", 0xE711, 0x2715},
      {"add", 0xE710, 0x002B},        {"import", 0xE8B5, 0x2193},    {"export", 0xE72D, 0x2191},
      {"people", 0xE716, 0x1F465},    {"settings", 0xE713, 0x2699},  {"info", 0xE946, 0x24D8},
      {"chev_right", 0xE76C, 0x203A}, {"chev_down", 0xE70D, 0x2304}, {"edit", 0xE70F, 0x270E},
      {"delete", 0xE74D, 0x1F5D1},    {"search", 0xE721, 0x2315},    {"star", 0xE734, 0x2606},
      {"apps", 0xE71D, 0x25A6},       {"remote", 0xE7F4, 0x25AD},    {"folder", 0xE8B7, 0x25A4},
      {"open", 0xE8A7, 0x2197},       {"vpn", 0xE705, 0x26E8},       {"star_fill", 0xE735, 0x2605},
  }};
  return table;
}

Glyph glyph(const QString& key) {
  const std::optional<QString> family = icon_font_family();
  for (const IconGlyph& g : ICON_GLYPHS()) {
    if (key != QLatin1String(g.key)) continue;
    const char32_t c = family ? g.icon : g.fallback;
    // A fallback above U+FFFF, such as 0x1F465 of "people", becomes two QChars, so the character's
    // length is not always 1. The family goes along so that glyph_font draws the character in the
    // font it was picked for.
    return Glyph{QString::fromUcs4(&c, 1), family};
  }
  throw std::out_of_range("unknown icon key: " + key.toStdString());
}

QFont glyph_font(const Glyph& g, int pixels) {
  if (g.family) return make_font(*g.family, pixels, false);
  QFont f = make_font(_font_families().text, pixels, false);
  // Characters such as the shield or the wastebasket are missing from text faces; the
  // symbol and emoji faces of Windows carry them, the others stand in elsewhere.
  f.setFamilies({_font_families().text, QStringLiteral("Segoe UI Symbol"), QStringLiteral("Segoe UI Emoji"),
                 QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola"), QStringLiteral("Noto Sans Symbols 2"),
                 QStringLiteral("Noto Color Emoji")});
  return f;
}

}  // namespace kelmarin
