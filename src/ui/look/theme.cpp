#include "ui/look/theme.h"

#include "platform/appearance.h"
#include "platform/system.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace kelmarin {

// ---- Colour arithmetic ----

std::array<int, 3> _hex_rgb(const QString& h) {
  qsizetype start = 0;
  while (start < h.size() && h[start] == QLatin1Char('#')) ++start;
  const QString rest = h.mid(start);
  if (rest.size() != 6) throw ValueError(rest.toStdString());
  std::array<int, 3> rgb{};
  for (int i = 0; i < 3; ++i) {
    // toInt would also take a sign or spaces; only two hexadecimal digits are a channel.
    int value = 0;
    for (qsizetype j = i * 2; j < i * 2 + 2; ++j) {
      const char16_t c = rest[j].unicode();
      int d = -1;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      if (d < 0) throw ValueError(rest.toStdString());
      value = value * 16 + d;
    }
    rgb[static_cast<size_t>(i)] = value;
  }
  return rgb;
}

QString _mix(const QString& a, const QString& b, double t) {
  std::array<int, 3> x{}, y{};
  try {
    x = _hex_rgb(a);
    y = _hex_rgb(b);
  } catch (const ValueError&) {
    return b;
  }
  QString out = QStringLiteral("#");
  for (size_t i = 0; i < 3; ++i) {
    // nearbyint rounds in the default mode, to nearest with ties to even. The channel is
    // held to 0..255 before it becomes an int (a fraction past 0..1 would overflow it).
    double v = std::nearbyint(x[i] + (y[i] - x[i]) * t);
    v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 255.0);
    out += QStringLiteral("%1").arg(static_cast<int>(v), 2, 16, QLatin1Char('0'));
  }
  return out;
}

// ---- Appearance ----

namespace {
struct AppearanceState {
  AppearanceMode mode = AppearanceMode::Dark;
  bool dark = true;
  bool stock_look_applied = false;
};
AppearanceState& state() {
  static AppearanceState s;
  return s;
}

bool resolve_dark(AppearanceMode mode) {
  switch (mode) {
    case AppearanceMode::Light: return false;
    case AppearanceMode::Dark: return true;
    case AppearanceMode::System: return !platform::apps_use_light_theme();
  }
  return true;
}

void apply_stock_look();

// Qt 6.4 passes on no event when Windows switches between light and dark, so while the
// mode follows the system its setting is read again every half second.
constexpr int SYSTEM_POLL_MS = 500;

void follow_system(bool on) {
  static QPointer<QTimer> timer;
  if (!on) {
    if (timer) timer->stop();
    return;
  }
  if (!timer) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // armed again by apply_brand_theme once the application exists
    timer = new QTimer(app);
    timer->setInterval(SYSTEM_POLL_MS);
    QObject::connect(timer, &QTimer::timeout, [] { refresh_appearance(); });
  }
  timer->start();
}

void settle_appearance() {
  const bool dark = resolve_dark(state().mode);
  const bool changed = dark != state().dark;
  state().dark = dark;
  if (state().stock_look_applied) apply_stock_look();
  if (changed) emit theme_notifier().appearance_changed(dark);
}
}  // namespace

ThemeNotifier& theme_notifier() {
  static ThemeNotifier* notifier = new ThemeNotifier;  // lives for the whole process
  return *notifier;
}

void set_appearance_mode(const QString& mode) {
  if (mode == QLatin1String("light")) state().mode = AppearanceMode::Light;
  else if (mode == QLatin1String("system")) state().mode = AppearanceMode::System;
  else state().mode = AppearanceMode::Dark;
  follow_system(state().mode == AppearanceMode::System);
  settle_appearance();
}

AppearanceMode appearance_mode() { return state().mode; }

void refresh_appearance() {
  const bool dark = resolve_dark(state().mode);
  if (dark != state().dark) settle_appearance();
}

bool is_dark() { return state().dark; }

const QString& mode_color(const ColorPair& pair) { return pair.pick(is_dark()); }

// ---- Theme table ----

std::optional<ThemeValue> ThemeTable::value(const QString& kind, const QString& option) const {
  const auto k = kinds.constFind(kind);
  if (k == kinds.constEnd()) return std::nullopt;
  const auto o = k->constFind(option);
  if (o == k->constEnd()) return std::nullopt;
  return *o;
}

QString ThemeTable::color(const QString& kind, const QString& option, bool dark) const {
  const auto v = value(kind, option);
  if (!v) return {};
  if (const auto* pair = std::get_if<ColorPair>(&*v)) return pair->pick(dark);
  if (const auto* text = std::get_if<QString>(&*v)) return *text;
  return {};
}

int ThemeTable::number(const QString& kind, const QString& option, int fallback) const {
  const auto v = value(kind, option);
  if (!v) return fallback;
  if (const auto* n = std::get_if<int>(&*v)) return *n;
  return fallback;
}

namespace {
using Options = std::initializer_list<std::pair<const char*, ThemeValue>>;

ColorPair pair(const char* light, const char* dark) {
  return ColorPair{QString::fromLatin1(light), QString::fromLatin1(dark)};
}

void put_base(ThemeTable& t, const char* kind, Options options) {
  auto& entry = t.kinds[QString::fromLatin1(kind)];
  for (const auto& [name, v] : options) entry.insert(QString::fromLatin1(name), v);
}
}  // namespace

ThemeTable base_theme() {
  ThemeTable t;
  const ColorPair blue = pair("#3b8ed0", "#1f6aa5");
  const ColorPair blue_hover = pair("#36719f", "#144870");
  const ColorPair fill = pair("#f9f9fa", "#343638");
  const ColorPair line = pair("#979da2", "#565b5e");
  const ColorPair ink = pair("#1a1a1a", "#dce4ee");
  const ColorPair grey = pair("#a3a3a3", "#737373");
  const ColorPair window = pair("#ebebeb", "#242424");
  const ColorPair frame = pair("#dbdbdb", "#2b2b2b");
  put_base(t, "main_window", {{"fg_color", window}});
  put_base(t, "toplevel", {{"fg_color", window}});
  put_base(t, "frame", {{"fg_color", frame}, {"top_fg_color", pair("#cfcfcf", "#333333")},
                        {"border_color", line}, {"corner_radius", 6}, {"border_width", 0}});
  put_base(t, "button", {{"fg_color", blue}, {"hover_color", blue_hover}, {"border_color", line},
                         {"text_color", pair("#dce4ee", "#dce4ee")}, {"text_color_disabled", grey},
                         {"corner_radius", 6}, {"border_width", 0}});
  put_base(t, "label", {{"fg_color", QStringLiteral("transparent")}, {"text_color", ink}, {"corner_radius", 0}});
  put_base(t, "checkbox", {{"fg_color", blue}, {"hover_color", blue_hover}, {"border_color", line},
                           {"checkmark_color", pair("#dce4ee", "#e5e5e5")}, {"text_color", ink},
                           {"text_color_disabled", grey}, {"corner_radius", 6}, {"border_width", 3}});
  put_base(t, "radiobutton", {{"fg_color", blue}, {"hover_color", blue_hover}, {"border_color", line},
                              {"text_color", ink}, {"text_color_disabled", grey},
                              {"border_width_unchecked", 3}, {"border_width_checked", 6}});
  put_base(t, "switch", {{"progress_color", blue}, {"button_color", pair("#d5d9de", "#d5d9de")},
                         {"button_hover_color", pair("#ffffff", "#ffffff")}, {"fg_color", line}});
  put_base(t, "entry", {{"fg_color", fill}, {"border_color", line}, {"text_color", ink},
                        {"placeholder_text_color", grey}, {"corner_radius", 6}, {"border_width", 2}});
  put_base(t, "combobox", {{"fg_color", fill}, {"border_color", line}, {"button_color", line},
                           {"button_hover_color", pair("#6e7174", "#7a848d")}, {"text_color", ink},
                           {"text_color_disabled", grey}, {"corner_radius", 6}, {"border_width", 2}});
  put_base(t, "optionmenu", {{"fg_color", blue}, {"button_color", blue_hover}, {"button_hover_color", pair("#27577d", "#203a4f")},
                             {"text_color", pair("#dce4ee", "#dce4ee")}, {"text_color_disabled", grey},
                             {"corner_radius", 6}});
  put_base(t, "segmented_button", {{"fg_color", pair("#979da2", "#4a4d50")}, {"selected_color", blue},
                                   {"selected_hover_color", blue_hover}, {"unselected_color", pair("#979da2", "#4a4d50")},
                                   {"unselected_hover_color", pair("#b0b0b0", "#696969")},
                                   {"text_color", pair("#dce4ee", "#dce4ee")}, {"corner_radius", 6}});
  put_base(t, "scrollbar", {{"fg_color", QStringLiteral("transparent")}, {"button_color", pair("#9ea0a2", "#696969")},
                            {"button_hover_color", pair("#7c7e81", "#878787")}, {"corner_radius", 1000}});
  put_base(t, "scrollable_frame", {{"label_fg_color", pair("#c3c3c3", "#3e3e3e")}});
  put_base(t, "textbox", {{"fg_color", fill}, {"border_color", line}, {"text_color", ink},
                          {"scrollbar_button_color", pair("#9ea0a2", "#696969")},
                          {"scrollbar_button_hover_color", pair("#7c7e81", "#878787")},
                          {"corner_radius", 6}, {"border_width", 0}});
  put_base(t, "tabview", {{"fg_color", frame}});
  put_base(t, "dropdown_menu", {{"fg_color", pair("#ffffff", "#2b2b2b")}, {"hover_color", pair("#dbdbdb", "#3e3e3e")},
                                {"text_color", ink}});
  FontEntry font;
  font.platforms.insert(QStringLiteral("Windows"), FontSpec{QStringLiteral("Segoe UI"), 13, QStringLiteral("normal")});
  font.platforms.insert(QStringLiteral("Linux"), FontSpec{QStringLiteral("DejaVu Sans"), 13, QStringLiteral("normal")});
  t.font = font;
  return t;
}

ThemeTable& theme_table() {
  static ThemeTable table = base_theme();
  return table;
}

namespace {
// Brand role as the pair stored in the table.
ThemeValue role(const char* name) { return BRAND(name); }

void write_kind(ThemeTable& t, const QString& kind, const std::vector<std::pair<QString, ThemeValue>>& options) {
  const auto entry = t.kinds.find(kind);
  if (entry == t.kinds.end()) return;
  for (const auto& [name, v] : options) entry->insert(name, v);
}
}  // namespace

void apply_brand_theme(ThemeTable& t) {
  using O = std::vector<std::pair<QString, ThemeValue>>;
  auto o = [](std::initializer_list<std::pair<const char*, ThemeValue>> list) {
    O out;
    for (const auto& [n, v] : list) out.emplace_back(QString::fromLatin1(n), v);
    return out;
  };
  const std::vector<std::pair<QString, O>> kinds = {
      {"main_window", o({{"fg_color", role("bg")}})},
      {"toplevel", o({{"fg_color", role("bg")}})},
      {"frame", o({{"fg_color", role("surface")}, {"top_fg_color", role("surface")}, {"border_color", role("border")},
                   {"corner_radius", 8}, {"border_width", 0}})},
      {"button", o({{"fg_color", role("accent")}, {"hover_color", role("accent_hover")},
                    {"border_color", role("control_border")}, {"text_color", role("accent_text")},
                    {"text_color_disabled", role("faint")}, {"corner_radius", 4}, {"border_width", 0}})},
      {"label", o({{"text_color", role("text")}, {"corner_radius", 0}})},
      {"checkbox", o({{"fg_color", role("accent")}, {"hover_color", role("accent_hover")},
                      {"border_color", role("check_border")}, {"checkmark_color", role("accent_text")},
                      {"text_color", role("text")}, {"text_color_disabled", role("faint")},
                      {"corner_radius", 4}, {"border_width", 1}})},
      {"radiobutton", o({{"fg_color", role("accent")}, {"hover_color", role("accent_hover")},
                         {"border_color", role("check_border")}, {"text_color", role("text")},
                         {"text_color_disabled", role("faint")}, {"border_width_unchecked", 1},
                         {"border_width_checked", 5}})},
      {"switch", o({{"progress_color", role("accent")}, {"button_color", role("text")},
                    {"button_hover_color", role("muted")}, {"fg_color", role("control_border")}})},
      {"entry", o({{"fg_color", role("input")}, {"border_color", role("control_border")}, {"text_color", role("text")},
                   {"placeholder_text_color", role("faint")}, {"corner_radius", 4}, {"border_width", 1}})},
      {"combobox", o({{"fg_color", role("input")}, {"border_color", role("control_border")},
                      {"button_color", role("input")}, {"button_hover_color", role("control_hover")},
                      {"text_color", role("text")}, {"text_color_disabled", role("faint")},
                      {"corner_radius", 4}, {"border_width", 1}})},
      {"optionmenu", o({{"fg_color", role("control")}, {"button_color", role("control")},
                        {"button_hover_color", role("control_hover")}, {"text_color", role("text")},
                        {"text_color_disabled", role("faint")}, {"corner_radius", 4}})},
      {"segmented_button", o({{"fg_color", role("control")}, {"selected_color", role("accent")},
                              {"selected_hover_color", role("accent_hover")}, {"unselected_color", role("control")},
                              {"unselected_hover_color", role("control_hover")}, {"text_color", role("text")},
                              {"corner_radius", 4}})},
      {"scrollbar", o({{"fg_color", QStringLiteral("transparent")}, {"button_color", role("control_border")},
                       {"button_hover_color", role("faint")}, {"corner_radius", 4}})},
      {"scrollable_frame", o({{"label_fg_color", role("surface")}})},
      {"textbox", o({{"fg_color", role("input")}, {"border_color", role("control_border")}, {"text_color", role("text")},
                     {"scrollbar_button_color", role("control_border")}, {"scrollbar_button_hover_color", role("faint")},
                     {"corner_radius", 4}, {"border_width", 1}})},
      {"tabview", o({{"fg_color", role("surface")}})},
      {"dropdown_menu", o({{"fg_color", role("surface")}, {"hover_color", role("subtle_hover")},
                           {"text_color", role("text")}})},
  };
  for (const auto& [kind, options] : kinds) write_kind(t, kind, options);

  if (!t.font) return;  // nothing to change without a default-font entry
  FontEntry& font = *t.font;
  FontSpec* target = nullptr;
  if (font.own) {
    target = &*font.own;
  } else {
    const QString platform = platform::is_windows() ? QStringLiteral("Windows") : QStringLiteral("Linux");
    const auto it = font.platforms.find(platform);
    if (it != font.platforms.end()) {
      target = &*it;
    } else {
      font.own = FontSpec{};
      target = &*font.own;
    }
  }
  target->family = QStringLiteral("Segoe UI");
  target->size = 14;
  target->weight = QStringLiteral("normal");
}

namespace {
// The default font the table holds for this platform; nullptr without one.
const FontSpec* default_font_spec(const ThemeTable& t) {
  if (!t.font) return nullptr;
  if (t.font->own) return &*t.font->own;
  const QString platform = platform::is_windows() ? QStringLiteral("Windows") : QStringLiteral("Linux");
  const auto it = t.font->platforms.constFind(platform);
  return it == t.font->platforms.constEnd() ? nullptr : &*it;
}

void apply_stock_look() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  const bool dark = is_dark();
  QApplication::setPalette(brand_palette(dark));
  app->setStyleSheet(brand_style_sheet(theme_table(), dark));
  if (const FontSpec* spec = default_font_spec(theme_table()); spec && !spec->family.isEmpty()) {
    QFont f(spec->family);
    if (spec->size > 0) f.setPixelSize(spec->size);
    f.setWeight(spec->weight == QLatin1String("bold") ? QFont::Bold : QFont::Normal);
    QApplication::setFont(f);
  }
}
}  // namespace

void refresh_stock_look() {
  if (state().stock_look_applied) apply_stock_look();
}

void apply_brand_theme() {
  // The one unguarded step: without the base style the program does not start.
  QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
  if (!style) throw std::runtime_error("the Fusion widget style is missing");
  QApplication::setStyle(style);
  apply_brand_theme(theme_table());
  state().stock_look_applied = true;
  state().dark = resolve_dark(state().mode);
  apply_stock_look();
  follow_system(state().mode == AppearanceMode::System);
}

QPalette brand_palette(bool dark) {
  auto c = [dark](const char* r) { return QColor(BRAND(r).pick(dark)); };
  QPalette p;
  p.setColor(QPalette::Window, c("bg"));
  p.setColor(QPalette::WindowText, c("text"));
  p.setColor(QPalette::Base, c("input"));
  p.setColor(QPalette::AlternateBase, c("surface_alt"));
  p.setColor(QPalette::ToolTipBase, c("surface_alt"));
  p.setColor(QPalette::ToolTipText, c("text"));
  p.setColor(QPalette::PlaceholderText, c("faint"));
  p.setColor(QPalette::Text, c("text"));
  p.setColor(QPalette::Button, c("control"));
  p.setColor(QPalette::ButtonText, c("text"));
  p.setColor(QPalette::BrightText, c("danger"));
  p.setColor(QPalette::Highlight, c("accent"));
  p.setColor(QPalette::HighlightedText, c("accent_text"));
  p.setColor(QPalette::Link, c("accent_fg"));
  p.setColor(QPalette::LinkVisited, c("accent_fg"));
  p.setColor(QPalette::Light, c(dark ? "control_hover" : "surface"));
  p.setColor(QPalette::Midlight, c("control_hover"));
  p.setColor(QPalette::Mid, c("control_border"));
  p.setColor(QPalette::Dark, c("check_border"));
  p.setColor(QPalette::Shadow, c(dark ? "bg" : "check_border"));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c("faint"));
  p.setColor(QPalette::Disabled, QPalette::Base, c("surface_alt"));
  p.setColor(QPalette::Disabled, QPalette::Button, c("surface_alt"));
  return p;
}

QString brand_style_sheet(const ThemeTable& t, bool dark) {
  auto col = [&](const char* kind, const char* option) {
    return t.color(QString::fromLatin1(kind), QString::fromLatin1(option), dark);
  };
  auto num = [&](const char* kind, const char* option, int fallback) {
    return QString::number(t.number(QString::fromLatin1(kind), QString::fromLatin1(option), fallback));
  };
  auto brand = [dark](const char* r) { return BRAND(r).pick(dark); };
  QString s;
  // Text inputs.
  s += QStringLiteral(
           "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox {"
           " background: %1; color: %2; border: %3px solid %4; border-radius: %5px; padding: 4px 6px;"
           " selection-background-color: %6; selection-color: %7; }\n"
           "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled { color: %8; }\n")
           .arg(col("entry", "fg_color"), col("entry", "text_color"), num("entry", "border_width", 1),
                col("entry", "border_color"), num("entry", "corner_radius", 4), brand("accent"),
                brand("accent_text"), brand("faint"));
  // Drop-downs and their lists.
  s += QStringLiteral(
           "QComboBox { background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
           " padding: 4px 8px; }\n"
           "QComboBox:hover { background: %6; }\n"
           "QComboBox:disabled { color: %7; }\n"
           "QComboBox::drop-down { border: none; width: 22px; }\n"
           "QComboBox QAbstractItemView, QMenu { background: %8; color: %9; border: 1px solid %10;"
           " selection-background-color: %11; selection-color: %9; outline: 0; }\n"
           "QMenu::item { padding: 5px 24px 5px 12px; border-radius: 4px; margin: 1px 4px; }\n"
           "QMenu::item:selected { background: %11; }\n"
           "QMenu::separator { height: 1px; background: %10; margin: 4px 8px; }\n")
           .arg(col("combobox", "fg_color"), col("combobox", "text_color"), num("combobox", "border_width", 1),
                col("combobox", "border_color"), num("combobox", "corner_radius", 4),
                col("combobox", "button_hover_color"), col("combobox", "text_color_disabled"),
                col("dropdown_menu", "fg_color"), col("dropdown_menu", "text_color"))
           .arg(brand("border"), col("dropdown_menu", "hover_color"));
  // Stock push buttons: the standard look, the default button in the accent look.
  s += QStringLiteral(
           "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
           " padding: 5px 14px; min-height: 20px; }\n"
           "QPushButton:hover { background: %5; }\n"
           "QPushButton:pressed { background: %6; }\n"
           "QPushButton:disabled { color: %7; }\n"
           "QPushButton:default { background: %8; color: %9; border: %10px solid %8; }\n"
           "QPushButton:default:hover { background: %11; border-color: %11; }\n")
           .arg(brand("control"), brand("text"), brand("control_border"), num("button", "corner_radius", 4),
                brand("control_hover"), brand("control_pressed"), col("button", "text_color_disabled"),
                col("button", "fg_color"), col("button", "text_color"))
           .arg(num("button", "border_width", 0), col("button", "hover_color"));
  s += QStringLiteral("QCheckBox, QRadioButton { color: %1; }\nQCheckBox:disabled, QRadioButton:disabled { color: %2; }\n")
           .arg(col("checkbox", "text_color"), col("checkbox", "text_color_disabled"));
  // Scroll bars: a thin handle on no track.
  s += QStringLiteral(
           "QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }\n"
           "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; }\n"
           "QScrollBar::handle { background: %1; border-radius: %2px; margin: 2px; }\n"
           "QScrollBar::handle:vertical { min-height: 28px; }\n"
           "QScrollBar::handle:horizontal { min-width: 28px; }\n"
           "QScrollBar::handle:hover { background: %3; }\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
           .arg(col("scrollbar", "button_color"), num("scrollbar", "corner_radius", 4),
                col("scrollbar", "button_hover_color"));
  s += QStringLiteral("QTabWidget::pane { background: %1; border: 1px solid %2; border-radius: %3px; }\n")
           .arg(col("tabview", "fg_color"), brand("border"), num("frame", "corner_radius", 8));
  return s;
}

// ---- Colour on screen ----

namespace {
const char* const FILL_PROPERTY = "kelmarin_fill";

QVariant to_variant(const ThemeValue& v) {
  if (const auto* p = std::get_if<ColorPair>(&v)) return QStringList{p->light, p->dark};
  if (const auto* s = std::get_if<QString>(&v)) return *s;
  return {};
}
}  // namespace

void set_fill_color(QWidget* widget, const ThemeValue& color) {
  if (widget) widget->setProperty(FILL_PROPERTY, to_variant(color));
}

ThemeValue background_behind(const QWidget* widget) {
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    const QVariant v = w->property(FILL_PROPERTY);
    if (v.metaType().id() == QMetaType::QStringList) {
      const QStringList l = v.toStringList();
      if (l.size() == 2) return ColorPair{l[0], l[1]};
    } else if (v.metaType().id() == QMetaType::QString && v.toString() != QLatin1String("transparent")) {
      return v.toString();
    }
  }
  const QWidget* top = widget ? widget->window() : nullptr;
  if (top) return top->palette().color(QPalette::Window).name();
  return ColorPair(BRAND("bg"));
}

std::optional<QString> _fx_resolve(const QWidget* widget, const ThemeValue& color) {
  if (!widget) return std::nullopt;
  ThemeValue v = color;
  if (const auto* s = std::get_if<QString>(&v); s && *s == QLatin1String("transparent"))
    v = background_behind(widget);
  QString text;
  if (const auto* p = std::get_if<ColorPair>(&v)) text = mode_color(*p);
  else if (const auto* s = std::get_if<QString>(&v)) text = *s;
  else return std::nullopt;
  if (text.startsWith(QLatin1Char('#'))) return text;
  if (!QColor::isValidColorName(text)) return std::nullopt;
  const QColor c = QColor::fromString(text);
  return QStringLiteral("#%1%2%3")
      .arg(c.red(), 2, 16, QLatin1Char('0'))
      .arg(c.green(), 2, 16, QLatin1Char('0'))
      .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

}  // namespace kelmarin
