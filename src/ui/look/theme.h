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
// the system mode the look follows a switch of the system's setting by itself, when the
// system tells its programs of the change.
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
  int size = 0;    // pixels
  QString weight;  // "normal" or "bold"
};

// The default font: its own values, or values per platform ("Windows", "Linux").
struct FontEntry {
  std::optional<FontSpec> own;
  QMap<QString, FontSpec> platforms;
};

// The defaults of each kind of control, read when a control is built without the option.
// Every kind and option has a name of its own, so a misspelt one does not compile.
struct WindowTheme {
  ThemeValue fg_color;
};
struct FrameTheme {
  ThemeValue fg_color, top_fg_color, border_color;
  int corner_radius = 0, border_width = 0;
};
struct ButtonTheme {
  ThemeValue fg_color, hover_color, border_color, text_color, text_color_disabled;
  // Disabled, the accent fill gives way to a neutral one, as on Windows 11.
  ThemeValue fg_color_disabled;
  int corner_radius = 0, border_width = 0;
};
struct LabelTheme {
  ThemeValue fg_color, text_color;
  int corner_radius = 0;
};
struct CheckBoxTheme {
  ThemeValue fg_color, hover_color, border_color, checkmark_color, text_color, text_color_disabled;
  int corner_radius = 0, border_width = 0;
};
struct RadioButtonTheme {
  ThemeValue fg_color, hover_color, border_color, text_color, text_color_disabled;
  int border_width_unchecked = 0, border_width_checked = 0;
};
struct SwitchTheme {
  ThemeValue progress_color, button_color, button_hover_color, fg_color;
};
struct EntryTheme {
  ThemeValue fg_color, border_color, text_color, placeholder_text_color;
  int corner_radius = 0, border_width = 0;
};
struct ComboBoxTheme {
  ThemeValue fg_color, border_color, button_color, button_hover_color, text_color, text_color_disabled;
  int corner_radius = 0, border_width = 0;
};
struct OptionMenuTheme {
  ThemeValue fg_color, button_color, button_hover_color, text_color, text_color_disabled;
  int corner_radius = 0;
};
struct SegmentedButtonTheme {
  ThemeValue fg_color, selected_color, selected_hover_color, unselected_color, unselected_hover_color, text_color;
  int corner_radius = 0;
};
struct ScrollBarTheme {
  ThemeValue fg_color, button_color, button_hover_color;
  int corner_radius = 0;
};
struct ScrollableFrameTheme {
  ThemeValue label_fg_color;
};
struct TextBoxTheme {
  ThemeValue fg_color, border_color, text_color, scrollbar_button_color, scrollbar_button_hover_color;
  int corner_radius = 0, border_width = 0;
};
struct TabViewTheme {
  ThemeValue fg_color;
};
struct DropdownMenuTheme {
  ThemeValue fg_color, hover_color, text_color;
};

// A kind the table lacks stays without an entry when the brand is written.
struct ThemeTable {
  std::optional<WindowTheme> main_window, toplevel;
  std::optional<FrameTheme> frame;
  std::optional<ButtonTheme> button;
  std::optional<LabelTheme> label;
  std::optional<CheckBoxTheme> checkbox;
  std::optional<RadioButtonTheme> radiobutton;
  std::optional<SwitchTheme> switch_;
  std::optional<EntryTheme> entry;
  std::optional<ComboBoxTheme> combobox;
  std::optional<OptionMenuTheme> optionmenu;
  std::optional<SegmentedButtonTheme> segmented_button;
  std::optional<ScrollBarTheme> scrollbar;
  std::optional<ScrollableFrameTheme> scrollable_frame;
  std::optional<TextBoxTheme> textbox;
  std::optional<TabViewTheme> tabview;
  std::optional<DropdownMenuTheme> dropdown_menu;
  std::optional<FontEntry> font;
};

// A colour option resolved for the appearance (a pair gives its element, a text stays).
QString color_of(const ThemeValue& v, bool dark);

// The height of every single-line control (inputs, drop-downs, buttons), in pixels at 100 %.
inline constexpr int CONTROL_HEIGHT = 32;
// Windows 11's disabled accent button over the window colour: a neutral fill, light text.
ColorPair accent_disabled_fill();
ColorPair accent_disabled_text();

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
