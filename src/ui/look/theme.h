#pragma once
// The brand palette at work: the appearance mode (light, dark or following the system),
// the theme table that the kit's own controls read when they paint, and the palette and
// style sheet of the stock widgets, regenerated whenever the appearance changes.
#include "app/constants.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <variant>

class QWidget;

namespace kelmarin {

// A colour text that is not "#" and six hexadecimal digits; what() is the text without
// its leading number signs.
struct ValueError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Red, green and blue of "#rrggbb" (any number of leading "#", digits of either case).
std::array<int, 3> _hex_rgb(const QString& h);
// Linear blend from `a` (t = 0) to `b` (t = 1), channels rounded half to even, as
// "#rrggbb" in lower case; `b` unchanged when either text is no colour.
QString _mix(const QString& a, const QString& b, double t);

// ---- Appearance ----
enum class AppearanceMode { Light, Dark, System };

// "light", "dark" or "system" (anything else counts as "dark", the default setting). In
// the system mode the look follows a switch of the system's setting by itself (it is read
// again every half second once the application exists).
void set_appearance_mode(const QString& mode);
AppearanceMode appearance_mode();
// Resolves the system-following mode anew (call when the system may have switched);
// regenerates the stock widgets' look when the effective mode changed.
void refresh_appearance();
// True when the effective appearance is dark.
bool is_dark();
// The pair's colour for the effective appearance.
const QString& mode_color(const ColorPair& pair);

// Sends appearance_changed after every change of the effective appearance, so that
// controls that paint themselves can repaint.
class ThemeNotifier : public QObject {
  Q_OBJECT
 signals:
  void appearance_changed(bool dark);
};
ThemeNotifier& theme_notifier();

// ---- Theme table ----
// A colour option: a colour text, "transparent" (what lies behind the control) or a pair.
using ThemeValue = std::variant<int, QString, ColorPair>;

struct FontSpec {
  QString family;
  int size = 0;      // pixels
  QString weight;    // "normal" or "bold"
};

// The default font: its own values, or values per platform ("Windows", "Linux").
struct FontEntry {
  std::optional<FontSpec> own;
  QMap<QString, FontSpec> platforms;
};

struct ThemeTable {
  // widget kind -> option -> value
  QMap<QString, QMap<QString, ThemeValue>> kinds;
  std::optional<FontEntry> font;

  // The option's value; nullopt when the kind or option is missing.
  std::optional<ThemeValue> value(const QString& kind, const QString& option) const;
  // A colour option resolved for the appearance (a pair gives its element, a text stays);
  // empty when missing or not a colour.
  QString color(const QString& kind, const QString& option, bool dark) const;
  // A number option; `fallback` when missing or not a number.
  int number(const QString& kind, const QString& option, int fallback = 0) const;
};

// The base look that the brand palette is written over: every kind the kit knows, with
// neutral blue defaults, and the default font per platform.
ThemeTable base_theme();

// The table in force for the whole process (the base look until apply_brand_theme).
ThemeTable& theme_table();

// Writes the palette, radii, border widths and default font into `table`; kinds that the
// table lacks are skipped.
void apply_brand_theme(ThemeTable& table);
// Selects the base style (Fusion; a missing style throws std::runtime_error), writes the
// brand into the process's table and gives the stock widgets their look. Call once before
// the first window exists.
void apply_brand_theme();

// Gives the stock widgets the palette, style sheet and default font of the table again
// (after a change of the table's default font); nothing before apply_brand_theme.
void refresh_stock_look();

// The stock widgets' palette and style sheet for the appearance.
QPalette brand_palette(bool dark);
QString brand_style_sheet(const ThemeTable& table, bool dark);

// The colour a control really shows for `color` (a text, a colour name, "transparent" or
// a pair); "transparent" stands for the colour behind the control. nullopt when it cannot
// be told.
std::optional<QString> _fx_resolve(const QWidget* widget, const ThemeValue& color);

// The colour that the kit paints behind `widget`: the fill of its nearest ancestor (not
// the widget itself) that carries one through set_fill_color and is not "transparent",
// else the window colour of its top-level window.
ThemeValue background_behind(const QWidget* widget);
// Records the fill a kit control paints, for background_behind of its children.
void set_fill_color(QWidget* widget, const ThemeValue& color);

}  // namespace kelmarin
