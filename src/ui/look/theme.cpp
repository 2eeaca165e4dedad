/*
 * Holds the look of the program as one theme table plus one light-or-dark state, and turns both
 * into what Qt's stock widgets take: a palette, a style sheet, a default font and a proxy style
 * that draws their indicators. With a QApplication in place, apply_brand_theme() installs the
 * style, rewrites the table and applies the stock look. From then on a mode change runs through
 * settle_appearance(), which stores the resolved mode, reapplies that look and emits
 * appearance_changed. Code that edits the table later has to call refresh_stock_look() itself. The
 * last part records widgets' fill colours as a dynamic property, so that "transparent" can be
 * resolved to the colour behind a widget.
 */
#include "ui/look/theme.h"

#include "platform/appearance.h"
#include "platform/system.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

namespace kelmarin {

// ---- Colour arithmetic ----

std::array<int, 3> _hex_rgb(const QString& h) {
  // Any number of leading '#' is dropped, none included, and exactly six digits must remain.
  // "#1f6aa5" gives {31, 106, 165}, since 1f is 1 * 16 + 15. A ValueError carries the text without
  // its '#'.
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

// Blends channel by channel: t = 0 gives a, t = 1 gives b, both rewritten as '#' and six lowercase
// digits. Black to white at 0.5 is 127.5 a channel, which rounds to the even 128, so the result is
// "#808080". If either colour cannot be parsed, b comes back exactly as it was passed, so a name
// such as "transparent" survives as b.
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
    // NaN needs its own test, because clamp would pass it through and converting it to int is
    // undefined.
    v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 255.0);
    out += QStringLiteral("%1").arg(static_cast<int>(v), 2, 16, QLatin1Char('0'));
  }
  return out;
}

// ---- Appearance ----

namespace {
// `mode` is what was asked for, `dark` what it resolved to when last settled. The two starting
// values agree, so settling on the default mode announces no change. `stock_look_applied` keeps
// mode changes from styling the application before apply_brand_theme() has run.
struct AppearanceState {
  AppearanceMode mode = AppearanceMode::Dark;
  bool dark = true;
  bool stock_look_applied = false;
};
AppearanceState& state() {
  static AppearanceState s;
  return s;
}

// The only place where a mode becomes light or dark. System asks the platform afresh on each call,
// so the answer can differ from state().dark until settle_appearance() stores it. A value outside
// the three cases counts as dark.
bool resolve_dark(AppearanceMode mode) {
  switch (mode) {
    case AppearanceMode::Light: return false;
    case AppearanceMode::Dark: return true;
    case AppearanceMode::System: return !platform::apps_use_light_theme();
  }
  return true;
}

void apply_stock_look();

// Qt 6.4 passes on no event when Windows switches between light and dark; the platform's
// listener hears the system's setting-change broadcast while the mode follows the system.
void follow_system(bool on) {
  // The handle is kept only while the system is followed. Asking again while it is held keeps the
  // existing subscription, so repeated calls do not make the callback run twice for one change.
  static std::shared_ptr<void> subscription;
  if (!on) {
    subscription.reset();
    return;
  }
  if (!subscription) subscription = platform::on_appearance_setting_changed([] { refresh_appearance(); });
}

// The order matters: state().dark is stored first because apply_stock_look() reads it through
// is_dark(), and the signal goes out last so that its receivers find the new mode and the restyled
// stock widgets. The look is reapplied even when `dark` stays the same, but the signal is sent
// only on a real change.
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

// The comparison is exact and case-sensitive: anything but "light" or "system", an empty string
// included, selects dark. The system listener is switched on or off before the new mode is
// settled.
void set_appearance_mode(const QString& mode) {
  if (mode == QLatin1String("light")) state().mode = AppearanceMode::Light;
  else if (mode == QLatin1String("system")) state().mode = AppearanceMode::System;
  else state().mode = AppearanceMode::Dark;
  follow_system(state().mode == AppearanceMode::System);
  settle_appearance();
}

AppearanceMode appearance_mode() { return state().mode; }

// Called by the system listener, and does nothing unless the resolved mode differs from the stored
// one. With a fixed light or dark mode that has been settled, it therefore has no effect.
void refresh_appearance() {
  const bool dark = resolve_dark(state().mode);
  if (dark != state().dark) settle_appearance();
}

bool is_dark() { return state().dark; }

const QString& mode_color(const ColorPair& pair) { return pair.pick(is_dark()); }

// ---- Theme table ----

QString color_of(const ThemeValue& v, bool dark) {
  // A pair is picked by mode, while a plain string is the same in both modes. A value holding
  // neither gives an empty string, which callers must expect.
  if (const auto* pair = std::get_if<ColorPair>(&v)) return pair->pick(dark);
  if (const auto* text = std::get_if<QString>(&v)) return *text;
  return {};
}

namespace {
ColorPair pair(const char* light, const char* dark) {
  return ColorPair{QString::fromLatin1(light), QString::fromLatin1(dark)};
}
}  // namespace

// Builds the starting table anew on each call. The entries are filled by position, so a field
// added or moved in one of the theme structs means going through this function,
// apply_brand_theme() and the fallbacks in brand_style_sheet().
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
  const ColorPair white_ink = pair("#dce4ee", "#dce4ee");
  const QString clear = QStringLiteral("transparent");
  t.main_window = WindowTheme{window};
  t.toplevel = WindowTheme{window};
  t.frame = FrameTheme{frame, pair("#cfcfcf", "#333333"), line, 6, 0};
  t.button = ButtonTheme{blue, blue_hover, line, white_ink, grey, grey, 6, 0};
  t.label = LabelTheme{clear, ink, 0};
  t.checkbox = CheckBoxTheme{blue, blue_hover, line, pair("#dce4ee", "#e5e5e5"), ink, grey, 6, 3};
  t.radiobutton = RadioButtonTheme{blue, blue_hover, line, ink, grey, 3, 6};
  t.switch_ = SwitchTheme{blue, pair("#d5d9de", "#d5d9de"), pair("#ffffff", "#ffffff"), line};
  t.entry = EntryTheme{fill, line, ink, grey, 6, 2};
  t.combobox = ComboBoxTheme{fill, line, line, pair("#6e7174", "#7a848d"), ink, grey, 6, 2};
  t.optionmenu = OptionMenuTheme{blue, blue_hover, pair("#27577d", "#203a4f"), white_ink, grey, 6};
  t.segmented_button =
      SegmentedButtonTheme{pair("#979da2", "#4a4d50"), blue,      blue_hover, pair("#979da2", "#4a4d50"),
                           pair("#b0b0b0", "#696969"), white_ink, 6};
  t.scrollbar = ScrollBarTheme{clear, pair("#9ea0a2", "#696969"), pair("#7c7e81", "#878787"), 1000};
  t.scrollable_frame = ScrollableFrameTheme{pair("#c3c3c3", "#3e3e3e")};
  t.textbox = TextBoxTheme{fill, line, ink, pair("#9ea0a2", "#696969"), pair("#7c7e81", "#878787"), 6, 0};
  t.tabview = TabViewTheme{frame};
  t.dropdown_menu = DropdownMenuTheme{pair("#ffffff", "#2b2b2b"), pair("#dbdbdb", "#3e3e3e"), ink};
  FontEntry font;
  font.platforms.insert(QStringLiteral("Windows"), FontSpec{QStringLiteral("Segoe UI"), 13, QStringLiteral("normal")});
  font.platforms.insert(QStringLiteral("Linux"), FontSpec{QStringLiteral("DejaVu Sans"), 13, QStringLiteral("normal")});
  t.font = font;
  return t;
}

// The one shared table, built on first use and handed out by reference, so an edit is seen by the
// next reader at once. Stock widgets do not notice by themselves, as their style sheet and font
// were made from earlier values.
ThemeTable& theme_table() {
  static ThemeTable table = base_theme();
  return table;
}

// The disabled accent colours are defined once because the button entry, the style sheet's
// fallback and the indicator style all use them and should match. Both are pairs, so callers still
// pick by mode.
ColorPair accent_disabled_fill() { return pair("#bebebe", "#434343"); }
ColorPair accent_disabled_text() { return pair("#ffffff", "#a7a7a7"); }

void apply_brand_theme(ThemeTable& t) {
  auto r = [](const char* name) -> ThemeValue { return BRAND(name); };
  const QString clear = QStringLiteral("transparent");
  // Each kind the table has is written whole; a kind it lacks is skipped.
  if (t.main_window) *t.main_window = {r("bg")};
  if (t.toplevel) *t.toplevel = {r("bg")};
  if (t.frame) *t.frame = {r("surface"), r("surface"), r("border"), 8, 0};
  if (t.button)
    *t.button = {r("accent"),
                 r("accent_hover"),
                 r("control_border"),
                 r("accent_text"),
                 accent_disabled_text(),
                 accent_disabled_fill(),
                 4,
                 0};
  // The label keeps the fill it already had; only its text colour and radius are set. The right
  // side is built in full before the assignment, so reading the old entry here is well defined.
  if (t.label) *t.label = {t.label->fg_color, r("text"), 0};
  if (t.checkbox)
    *t.checkbox = {r("accent"), r("accent_hover"), r("check_border"), r("accent_text"), r("text"), r("faint"), 4, 1};
  if (t.radiobutton) *t.radiobutton = {r("accent"), r("accent_hover"), r("check_border"), r("text"), r("faint"), 1, 5};
  if (t.switch_) *t.switch_ = {r("accent"), r("text"), r("muted"), r("control_border")};
  if (t.entry) *t.entry = {r("input"), r("control_border"), r("text"), r("faint"), 4, 1};
  if (t.combobox)
    *t.combobox = {r("input"), r("control_border"), r("input"), r("control_hover"), r("text"), r("faint"), 4, 1};
  if (t.optionmenu) *t.optionmenu = {r("control"), r("control"), r("control_hover"), r("text"), r("faint"), 4};
  if (t.segmented_button)
    *t.segmented_button = {
        r("control"), r("accent"), r("accent_hover"), r("control"), r("control_hover"), r("text"), 4};
  if (t.scrollbar) *t.scrollbar = {clear, r("control_border"), r("faint"), 4};
  if (t.scrollable_frame) *t.scrollable_frame = {r("surface")};
  if (t.textbox) *t.textbox = {r("input"), r("control_border"), r("text"), r("control_border"), r("faint"), 4, 1};
  if (t.tabview) *t.tabview = {r("surface")};
  if (t.dropdown_menu) *t.dropdown_menu = {r("surface"), r("subtle_hover"), r("text")};

  if (!t.font) return;  // nothing to change without a default-font entry
  // The font to change is found in the same order as default_font_spec() looks it up: an own font
  // first, then this platform's entry. If neither exists an own font is created, which then takes
  // precedence over the platform entries. The other platform's entry is left alone. The two
  // lookups must stay in step, or the font written here would not be the one applied.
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
  // The pointer leads into the table itself, so it must not be kept across a change to the font
  // entry.
  if (!t.font) return nullptr;
  if (t.font->own) return &*t.font->own;
  const QString platform = platform::is_windows() ? QStringLiteral("Windows") : QStringLiteral("Linux");
  const auto it = t.font->platforms.constFind(platform);
  return it == t.font->platforms.constEnd() ? nullptr : &*it;
}

void apply_stock_look() {
  // Without a QApplication there is nothing to style, so an early call simply returns. The
  // palette, sheet and font below are each compared with what is in force and set only if they
  // differ. A font entry with an empty family leaves the application font as it is, and a size of
  // zero or less becomes 14.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  const bool dark = is_dark();
  // Applied again on every mode setting: setting an unchanged style sheet would polish
  // every widget of the window once more for nothing.
  const QPalette palette = brand_palette(dark);
  if (QApplication::palette() != palette) QApplication::setPalette(palette);
  const QString sheet = brand_style_sheet(theme_table(), dark);
  if (app->styleSheet() != sheet) app->setStyleSheet(sheet);
  if (const FontSpec* spec = default_font_spec(theme_table()); spec && !spec->family.isEmpty()) {
    // With the sans stand-in behind the family: a missing family would give the stock
    // widgets a serif face, or under Wine one whose line height hides a field's text.
    const QFont font =
        family_font(spec->family, spec->size > 0 ? spec->size : 14, spec->weight == QLatin1String("bold"));
    if (QApplication::font() != font) QApplication::setFont(font);
  }
}
}  // namespace

// For use after an edit of the theme table. Before apply_brand_theme() has run it does nothing,
// and it does not emit appearance_changed, since the mode is the same.
void refresh_stock_look() {
  if (state().stock_look_applied) apply_stock_look();
}

namespace {
// The kit's chevron on the stock drop-downs, so that both look alike: the style sheet
// leaves their arrow area empty, and this paints the chevron once a box has painted itself.
class ComboChevron : public QObject {
 public:
  using QObject::QObject;
  // Installed on the application, so it sees the events of all objects in the GUI thread and must
  // turn away all but paint events quickly. The box paints itself through a direct event() call,
  // and the returned result then tells Qt that the event is handled. Returning false after that
  // would paint the box a second time, over the chevron.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo || painting_) return false;
    // While the box paints, a paint event that reaches this filter again is let through untouched,
    // so the filter cannot recurse.
    painting_ = true;
    const bool done = combo->event(event);  // the box first, as the style sheet draws it
    painting_ = false;
    QPainter p(combo);
    // The 28 px must match the width of QComboBox::drop-down in brand_style_sheet(). In a box 200
    // px wide and 32 px high the area starts at x = 172, its centre is (186, 16), and the 12 px
    // glyph starts at (180, 10).
    const QRectF arrow(combo->width() - 28, 0, 28, combo->height());
    const QColor ink =
        combo->palette().color(combo->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    paint_glyph(p, QRectF(arrow.center() - QPointF(6, 6), QSizeF(12, 12)), QStringLiteral("chev_down"), ink);
    return done;
  }

 private:
  bool painting_ = false;
};

// Check boxes and radio buttons drawn in the brand look: a 20 px box with round corners,
// filled with the accent and ticked in the accent text colour when ticked; a 20 px ring, 1 px
// when not selected and 5 px in the accent when selected. Fusion draws a 14 px box in shades
// of the window colour, where an enabled box looks disabled on the light background and all
// but vanishes on the dark one. The colours come from the theme table's entries, so they
// follow the light or dark mode in force.
class KitIndicatorStyle : public QProxyStyle {
 public:
  explicit KitIndicatorStyle(QStyle* base) : QProxyStyle(base) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight: {
        // Fusion's 14 px, scaled as Fusion scales it, to the 20 px box.
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        // Scaling the base value, rather than returning 20, keeps whatever enlargement Fusion has
        // already applied: 14 gives 20, and 21 gives 30.
        return static_cast<int>(std::lround(base * BOX / 14.0));
      }
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorCheckBox) {
      draw_check(option, painter);
      return;
    }
    if (element == PE_IndicatorRadioButton) {
      draw_radio(option, painter);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  static constexpr int BOX = 20;

  struct Look {
    QColor fill, hover, border, mark, face, off_fill, off_mark, off_border, focus;
    int radius = 4, border_width = 1, ring_off = 1, ring_on = 5;
  };

  // Read afresh for each indicator drawn, so a new mode or an edited table shows at the next
  // repaint with no cache to clear. Without a checkbox or radio button entry, the brand colours
  // and the defaults in Look stand in.
  static Look look() {
    const bool dark = state().dark;
    auto c = [dark](const ThemeValue& v) { return QColor(color_of(v, dark)); };
    auto b = [dark](const char* role) { return QColor(BRAND(role).pick(dark)); };
    const ThemeTable& t = theme_table();
    Look l;
    if (t.checkbox) {
      l.fill = c(t.checkbox->fg_color);
      l.hover = c(t.checkbox->hover_color);
      l.border = c(t.checkbox->border_color);
      l.mark = c(t.checkbox->checkmark_color);
      l.radius = t.checkbox->corner_radius;
      l.border_width = std::max(1, t.checkbox->border_width);
    } else {
      l.fill = b("accent");
      l.hover = b("accent_hover");
      l.border = b("check_border");
      l.mark = b("accent_text");
    }
    if (t.radiobutton) {
      // An outline is at least 1 px wide, and the selected ring is never thinner than the
      // unselected one. Widths of 0 and 0 in the table therefore come out as 1 and 1.
      l.ring_off = std::max(1, t.radiobutton->border_width_unchecked);
      l.ring_on = std::max(l.ring_off, t.radiobutton->border_width_checked);
    }
    l.face = b("input");
    // Disabled: the neutral fill of a disabled accent button, and a pale outline, so that a
    // disabled box never looks like an enabled one.
    l.off_fill = QColor(accent_disabled_fill().pick(dark));
    l.off_mark = QColor(accent_disabled_text().pick(dark));
    l.off_border = b("control_border");
    l.focus = b("text");
    return l;
  }

  // The square the indicator is drawn in, centred in the option's rectangle.
  static QRectF square(const QStyleOption* option) {
    // The shorter side decides, so the indicator stays square in an uneven rectangle: 30 by 20 at
    // the origin gives a 20 px square starting at x = 5.
    const QRectF r(option->rect);
    const qreal side = std::min(r.width(), r.height());
    return QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
  }

  static bool keyboard_focus(const QStyleOption* option) {
    // Both flags are needed: the focus alone would also draw the outline after a mouse click.
    return (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
  }

  static void draw_check(const QStyleOption* option, QPainter* painter) {
    const Look l = look();
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    const bool hover = enabled && (option->state & State_MouseOver);
    const QRectF box = square(option);
    const qreal side = box.width();
    const qreal bw = l.border_width;
    // A pen is centred on its path, so the path is moved in by half the border width. With a 1 px
    // border the inset is 0.5, and the outline stays inside the box instead of being cut at its
    // edge.
    const QRectF edge = box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (on || partly) {
      const QColor fill = !enabled ? l.off_fill : hover ? l.hover : l.fill;
      // On a selected list row, which has the accent too, the box keeps an edge of its own.
      painter->setPen(QPen((option->state & State_Selected) && enabled ? l.mark : fill, bw));
      painter->setBrush(fill);
      painter->drawRoundedRect(edge, l.radius, l.radius);
      // The mark is given in fractions of the side, so it grows with the box. At 20 px the stroke
      // is 2.2 px and the tick runs from (5.2, 10.4) through (8.6, 13.8) to (15, 6.4). Below about
      // 14 px the stroke stays at 1.5 px so that it does not fade out.
      const qreal pen = std::max<qreal>(1.5, side * 0.11);
      painter->setPen(QPen(enabled ? l.mark : l.off_mark, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter->setBrush(Qt::NoBrush);
      const QPointF o = box.topLeft();
      if (on) {
        QPainterPath tick;
        tick.moveTo(o + QPointF(side * 0.26, side * 0.52));
        tick.lineTo(o + QPointF(side * 0.43, side * 0.69));
        tick.lineTo(o + QPointF(side * 0.75, side * 0.32));
        painter->drawPath(tick);
      } else {
        painter->drawLine(o + QPointF(side * 0.28, side * 0.5), o + QPointF(side * 0.72, side * 0.5));
      }
    } else {
      painter->setPen(QPen(!enabled ? l.off_border : hover ? l.hover : l.border, bw));
      painter->setBrush(enabled ? l.face : QColor(Qt::transparent));
      painter->drawRoundedRect(edge, l.radius, l.radius);
    }
    // Drawn last, over the box's own edge, and inset by half its 2 px pen so that it stays within
    // the indicator's rectangle.
    if (enabled && keyboard_focus(option)) {
      painter->setPen(QPen(l.focus, 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), l.radius, l.radius);
    }
    painter->restore();
  }

  static void draw_radio(const QStyleOption* option, QPainter* painter) {
    const Look l = look();
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool hover = enabled && (option->state & State_MouseOver);
    const QRectF box = square(option);
    // The selected state has no separate dot: the thicker ring grows inwards and leaves the face
    // colour as the dot. With a 5 px ring in a 20 px box the path is inset by 2.5 px, so the
    // stroke covers the outer 5 px and a 10 px circle remains.
    const qreal ring = on ? l.ring_on : l.ring_off;
    const QColor ink = !enabled ? (on ? l.off_fill : l.off_border) : hover ? l.hover : on ? l.fill : l.border;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(ink, ring));
    painter->setBrush(enabled ? l.face : QColor(Qt::transparent));
    painter->drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    if (enabled && keyboard_focus(option)) {
      painter->setPen(QPen(l.focus, 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawEllipse(box.adjusted(1, 1, -1, -1));
    }
    painter->restore();
  }
};
}  // namespace

// Needs an existing QApplication. The table is rewritten before apply_stock_look(), which builds
// the style sheet from it, and `dark` is stored before that too, because the palette and sheet are
// chosen by it. No appearance_changed is sent from here, so code that has already picked colours
// is not told.
void apply_brand_theme() {
  // The one unguarded step: without the base style the program does not start.
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  if (!fusion) throw std::runtime_error("the Fusion widget style is missing");
  // QApplication takes ownership of the proxy style, and the proxy style of the Fusion style, so
  // neither is deleted here.
  QApplication::setStyle(new KitIndicatorStyle(fusion));
  static QPointer<ComboChevron> chevron;
  // The filter belongs to the application, and the QPointer becomes null when it is deleted. A
  // repeated call thus installs no second filter, which would draw the chevron twice.
  if (!chevron) {
    chevron = new ComboChevron(qApp);
    qApp->installEventFilter(chevron);
  }
  apply_brand_theme(theme_table());
  state().stock_look_applied = true;
  state().dark = resolve_dark(state().mode);
  apply_stock_look();
  follow_system(state().mode == AppearanceMode::System);
}

// setColor() without a group writes the active, inactive and disabled groups together. The
// disabled colours must therefore be set after the general ones, or they would be overwritten.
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

// Builds the text from the table and brand colours without touching any widget, so
// apply_stock_look() can compare it with the sheet in force. A kind missing from the table falls
// back to the brand values that apply_brand_theme() would write.
QString brand_style_sheet(const ThemeTable& t, bool dark) {
  auto col = [dark](const ThemeValue& v) { return color_of(v, dark); };
  auto num = [](int n) { return QString::number(n); };
  auto brand = [dark](const char* r) { return BRAND(r).pick(dark); };
  const EntryTheme entry =
      t.entry.value_or(EntryTheme{BRAND("input"), BRAND("control_border"), BRAND("text"), BRAND("faint"), 4, 1});
  const OptionMenuTheme menu = t.optionmenu.value_or(
      OptionMenuTheme{BRAND("control"), BRAND("control"), BRAND("control_hover"), BRAND("text"), BRAND("faint"), 4});
  const DropdownMenuTheme list =
      t.dropdown_menu.value_or(DropdownMenuTheme{BRAND("surface"), BRAND("subtle_hover"), BRAND("text")});
  const ButtonTheme button =
      t.button.value_or(ButtonTheme{BRAND("accent"), BRAND("accent_hover"), BRAND("control_border"),
                                    BRAND("accent_text"), accent_disabled_text(), accent_disabled_fill(), 4, 0});
  // At least 1 px even if the table says 0, so that the focus rule further down has a border to
  // colour. Style sheet heights leave out the border, so it is taken off twice: a 1 px border
  // gives CONTROL_HEIGHT - 2.
  const int border = std::max(1, entry.border_width);
  // Inputs, drop-downs and buttons share one height; the sizes are of the content box.
  const QString content_h = QString::number(CONTROL_HEIGHT - 2 * border);
  // One arg() call fills at most nine places, so templates with more chain a second call, which
  // starts at %10. A new place must be matched by a value at the same position. Rule order counts
  // as well: where two selectors are equally specific the later one wins, which is how
  // QPushButton:focus overrides the border of QPushButton:default.
  QString s;
  // Text inputs; the focused one has the accent border, as Windows 11 draws its focus line.
  s += QStringLiteral(
           "QLineEdit, QSpinBox {"
           " min-height: %9px; max-height: %9px; padding: 0 8px; }\n"
           "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox {"
           " background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
           " selection-background-color: %6; selection-color: %7; }\n"
           "QPlainTextEdit, QTextEdit { padding: 4px 6px; }\n"
           "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled { color: %8; }\n")
           .arg(col(entry.fg_color), col(entry.text_color), num(border), col(entry.border_color),
                num(entry.corner_radius), brand("accent"), brand("accent_text"), brand("faint"), content_h);
  // Drop-downs look like the kit's own: the control fill, a thin outline, the hover fill.
  s += QStringLiteral(
           "QComboBox { background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
           " padding: 0 8px 0 10px; min-height: %12px; max-height: %12px; }\n"
           "QComboBox:hover { background: %6; }\n"
           "QComboBox:disabled { color: %7; }\n"
           "QComboBox::drop-down { border: none; width: 28px; }\n"

           "QComboBox QAbstractItemView, QMenu { background: %8; color: %9; border: 1px solid %10;"
           " selection-background-color: %11; selection-color: %9; outline: 0; }\n"
           "QMenu::item { padding: 5px 24px 5px 12px; border-radius: 4px; margin: 1px 4px; }\n"
           "QMenu::item:selected { background: %11; }\n"
           "QMenu::separator { height: 1px; background: %10; margin: 4px 8px; }\n")
           .arg(col(menu.fg_color), col(menu.text_color), num(border), brand("control_border"), num(menu.corner_radius),
                col(menu.button_hover_color), col(menu.text_color_disabled), col(list.fg_color), col(list.text_color))
           .arg(brand("border"), col(list.hover_color), content_h);
  // Focus changes only the border's colour and not its width, so the text inside does not shift.
  s += QStringLiteral(
           "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus"
           " { border-color: %1; }\n")
           .arg(brand("accent"));
  // Stock push buttons: the standard look, the default button in the accent look, and the
  // keyboard focus as the border in the text colour, with no dotted frame inside it besides.
  s += QStringLiteral(
           "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; outline: none;"
           " padding: 0 14px; min-height: %13px; max-height: %13px; }\n"
           "QPushButton:hover { background: %5; }\n"
           "QPushButton:pressed { background: %6; }\n"
           "QPushButton:disabled { color: %7; }\n"
           "QPushButton:default { background: %8; color: %9; border: 1px solid %8; }\n"
           "QPushButton:default:hover { background: %10; border-color: %10; }\n"
           "QPushButton:default:disabled { background: %11; border-color: %11; color: %12; }\n"
           "QPushButton:focus { border-color: %2; }\n")
           .arg(brand("control"), brand("text"), brand("control_border"), num(button.corner_radius),
                brand("control_hover"), brand("control_pressed"), brand("faint"), col(button.fg_color),
                col(button.text_color))
           .arg(col(button.hover_color), col(button.fg_color_disabled), col(button.text_color_disabled), content_h);
  // Only the text is styled here. An ::indicator rule would make the style sheet draw the box and
  // ring in place of KitIndicatorStyle.
  const ThemeValue check_text = t.checkbox ? t.checkbox->text_color : ThemeValue(BRAND("text"));
  const ThemeValue check_off = t.checkbox ? t.checkbox->text_color_disabled : ThemeValue(BRAND("faint"));
  s += QStringLiteral(
           "QCheckBox, QRadioButton { color: %1; }\nQCheckBox:disabled, QRadioButton:disabled { color: %2; }\n")
           .arg(col(check_text), col(check_off));
  // Scroll bars: a thin handle on no track.
  const ScrollBarTheme bar =
      t.scrollbar.value_or(ScrollBarTheme{QStringLiteral("transparent"), BRAND("control_border"), BRAND("faint"), 4});
  s += QStringLiteral(
           "QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }\n"
           "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; }\n"
           "QScrollBar::handle { background: %1; border-radius: %2px; margin: 2px; }\n"
           "QScrollBar::handle:vertical { min-height: 28px; }\n"
           "QScrollBar::handle:horizontal { min-width: 28px; }\n"
           "QScrollBar::handle:hover { background: %3; }\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
           .arg(col(bar.button_color), num(bar.corner_radius), col(bar.button_hover_color));
  const ThemeValue pane = t.tabview ? t.tabview->fg_color : ThemeValue(BRAND("surface"));
  // The pane borrows its corner radius from the frame entry, with 8 when the table has none.
  s += QStringLiteral("QTabWidget::pane { background: %1; border: 1px solid %2; border-radius: %3px; }\n")
           .arg(col(pane), brand("border"), num(t.frame ? t.frame->corner_radius : 8));
  return s;
}

// ---- Colour on screen ----

namespace {
const char* const FILL_PROPERTY = "kelmarin_fill";

// A pair is stored as a list of light and dark, in that order, which background_behind() relies on
// when it reads the property back. Keeping both halves means a mode switch needs no new call. A
// value with no colour becomes an invalid QVariant, and setting that removes the property from the
// widget.
QVariant to_variant(const ThemeValue& v) {
  if (const auto* p = std::get_if<ColorPair>(&v)) return QStringList{p->light, p->dark};
  if (const auto* s = std::get_if<QString>(&v)) return *s;
  return {};
}
}  // namespace

void set_fill_color(QWidget* widget, const ThemeValue& color) {
  if (widget) widget->setProperty(FILL_PROPERTY, to_variant(color));
}

// The search starts at the parent, so the widget's own fill is not considered. The nearest
// ancestor with a recorded fill wins, and those marked "transparent" or not marked at all are
// passed over. Failing that, the window's palette colour is returned as a plain string, which
// holds for the current mode only. A null widget gives the brand background as a pair.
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
  // This has to come before the test for a pair, because the colour found behind the widget may
  // itself be a pair that still needs picking by mode.
  if (const auto* s = std::get_if<QString>(&v); s && *s == QLatin1String("transparent")) v = background_behind(widget);
  QString text;
  if (const auto* p = std::get_if<ColorPair>(&v)) text = mode_color(*p);
  else if (const auto* s = std::get_if<QString>(&v)) text = *s;
  else return std::nullopt;
  // Text starting with '#' is returned without a check of its digits or length, so a caller that
  // does arithmetic on it still depends on _hex_rgb() to reject a bad value.
  if (text.startsWith(QLatin1Char('#'))) return text;
  if (!QColor::isValidColorName(text)) return std::nullopt;
  const QColor c = QColor::fromString(text);
  // A colour name becomes six digits, "red" for example "#ff0000". The alpha channel is left out.
  return QStringLiteral("#%1%2%3")
      .arg(c.red(), 2, 16, QLatin1Char('0'))
      .arg(c.green(), 2, 16, QLatin1Char('0'))
      .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

}  // namespace kelmarin
