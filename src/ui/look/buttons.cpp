/*
 * Draws push buttons from a resolved set of colours and fades their fill as the pointer moves and
 * presses. A style passes through layers: the kind's style, the caller's overrides, then the
 * theme's defaults, ending in a look with no unset field. `ButtonFx` is a child object that
 * filters the button's events and overrides its fill through `set_face`; `paintEvent` asks
 * `face_color` for the result. The factories join the parts, so a button made directly from the
 * class has hover colours but no fade.
 */
#include "ui/look/buttons.h"

#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

namespace kelmarin {

// A field set in `o` wins, an unset one leaves this style's value. Being set is what counts, not
// the value: a border width of 0 in `o` does replace a width of 1.
ButtonStyle ButtonStyle::merged(const ButtonStyle& o) const {
  ButtonStyle m = *this;
  auto put = [](auto& to, const auto& from) {
    if (from) to = from;
  };
  put(m.fg_color, o.fg_color);
  put(m.hover_color, o.hover_color);
  put(m.text_color, o.text_color);
  put(m.text_color_disabled, o.text_color_disabled);
  put(m.fg_color_disabled, o.fg_color_disabled);
  put(m.border_color, o.border_color);
  put(m.border_width, o.border_width);
  put(m.corner_radius, o.corner_radius);
  put(m.anchor, o.anchor);
  return m;
}

// Disabled, the standard and subtle kinds keep their fill and grey their text.
const ButtonStyle& STD_BTN() {
  static const ButtonStyle s{.fg_color = role("control"),
                             .hover_color = role("control_hover"),
                             .text_color = role("text"),
                             .text_color_disabled = role("faint"),
                             .fg_color_disabled = role("control"),
                             .border_color = role("control_border"),
                             .border_width = 1};
  return s;
}

// The border colour is left unset and comes from the theme, but the width of 0 keeps it from being
// drawn.
const ButtonStyle& SUBTLE_BTN() {
  static const ButtonStyle s{.fg_color = transparent(),
                             .hover_color = role("subtle_hover"),
                             .text_color = role("text"),
                             .text_color_disabled = role("faint"),
                             .fg_color_disabled = transparent(),
                             .border_width = 0};
  return s;
}

// Accent is the empty style: with nothing set, `resolve` takes all its colours from the theme.
ButtonStyle kind_style(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Accent: return {};
    case ButtonKind::Standard: return STD_BTN();
    case ButtonKind::Subtle: return SUBTLE_BTN();
  }
  return {};
}

ThemeValue FX_PRESSED(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Accent: return role("accent_pressed");
    case ButtonKind::Subtle: return role("subtle_pressed");
    // Standard leaves the switch to share the final return, which also serves a value outside the
    // enumeration.
    case ButtonKind::Standard: break;
  }
  return role("control_pressed");
}

// ---- PushButton ----

namespace {
// Space on either side of the text, used for the width hint and again for text drawn at an edge;
// both must agree or the text would not fit its button.
constexpr int TEXT_PAD = 12;

// Each field is taken from the style, else from the theme's button table, else from the built-in
// roles used when the theme has no such table.
ButtonLook resolve(const ButtonStyle& s) {
  const ButtonTheme t = theme_table().button.value_or(
      ButtonTheme{role("accent"), role("accent_hover"), role("control_border"), role("accent_text"),
                  accent_disabled_text(), accent_disabled_fill(), 4, 0});
  ButtonLook l;
  l.fg_color = s.fg_color.value_or(t.fg_color);
  l.hover_color = s.hover_color.value_or(t.hover_color);
  l.text_color = s.text_color.value_or(t.text_color);
  l.text_color_disabled = s.text_color_disabled.value_or(t.text_color_disabled);
  l.fg_color_disabled = s.fg_color_disabled.value_or(t.fg_color_disabled);
  l.border_color = s.border_color.value_or(t.border_color);
  l.border_width = s.border_width.value_or(t.border_width);
  l.corner_radius = s.corner_radius.value_or(t.corner_radius);
  // The theme table has no say in the anchor, so its fallback is fixed here.
  l.anchor = s.anchor.value_or(Anchor::Center);
  return l;
}
}  // namespace

PushButton::PushButton(QWidget* parent, const QString& text, const Command& command, const ButtonStyle& style,
                       int width, int height)
    : QAbstractButton(parent), look_(resolve(style)), width_(width), height_(height) {
  setText(text);
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  // The connection is kept so that `set_command` can drop exactly this one and leave other
  // listeners of `clicked` alone.
  command_ = command.connect_to(this, &QAbstractButton::clicked);
  connect(&theme_notifier(), &ThemeNotifier::appearance_changed, this, [this] {
    // A redraw in the configured colours of the new appearance.
    face_.reset();
    update();
  });
  setFixedHeight(height_);
  resize(sizeHint());
}

void PushButton::set_command(const Command& command) {
  // Without this a click would run the old command as well as the new one.
  disconnect(command_);
  command_ = command.connect_to(this, &QAbstractButton::clicked);
}

void PushButton::set_style(const ButtonStyle& style) {
  // The current look is turned back into a style with all fields set, so a partial change keeps
  // the rest. It also means an unset field in `style` keeps its present value and does not return
  // to the theme's default.
  ButtonStyle s{.fg_color = look_.fg_color,
                .hover_color = look_.hover_color,
                .text_color = look_.text_color,
                .text_color_disabled = look_.text_color_disabled,
                .fg_color_disabled = look_.fg_color_disabled,
                .border_color = look_.border_color,
                .border_width = look_.border_width,
                .corner_radius = look_.corner_radius,
                .anchor = look_.anchor};
  look_ = resolve(s.merged(style));
  // An override left by a fade would otherwise hide the new fill.
  face_.reset();
  updateGeometry();
  update();
}

void PushButton::set_icon(const QString& key) {
  icon_ = key;
  update();
}

void PushButton::set_face(const std::optional<QString>& color) {
  // Skips the repaint when a fade step yields the colour already shown.
  if (face_ == color) return;
  face_ = color;
  update();
}

// The order of precedence is the effect's override, then disabled, hover and normal fill. No value
// means transparent, and `paintEvent` then draws no fill.
std::optional<QString> PushButton::face_color() const {
  if (face_) return face_;
  const ThemeValue& v = !isEnabled() ? look_.fg_color_disabled : hovered_ ? look_.hover_color : look_.fg_color;
  if (is_transparent(v)) return std::nullopt;
  return _fx_resolve(this, v);
}

QSize PushButton::sizeHint() const {
  const QFontMetrics fm(font());
  // The requested width is a minimum: with 88 asked for, a text 60 wide needs 84 and gets 88,
  // while one 100 wide gets 124.
  const int text_w = fm.horizontalAdvance(text()) + 2 * TEXT_PAD;
  return {std::max(width_, text_w), height_};
}

void PushButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PushButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

PushButton::~PushButton() {
  // The effects watch this button's events; the pointer's leave that the base class still
  // delivers while it tears down must not reach them once this part is gone.
  qDeleteAll(findChildren<ButtonFx*>(QString(), Qt::FindDirectChildrenOnly));
}

void PushButton::changeEvent(QEvent* event) {
  // Disabled, the face shows its configured colours again (its fill, not a hover left over).
  if (event->type() == QEvent::EnabledChange && !isEnabled()) face_.reset();
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    // Without a parent layout nothing else would apply the new size hint, so the button resizes
    // itself.
    if (!parentWidget() || !parentWidget()->layout()) resize(sizeHint());
  }
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  QAbstractButton::changeEvent(event);
}

void PushButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  const int bw = look_.border_width;
  const int radius = look_.corner_radius;
  std::optional<QColor> fill;
  if (const auto f = face_color()) fill = QColor::fromString(*f);
  const auto line = bw > 0 ? paint_color(this, look_.border_color) : std::nullopt;
  // The pen width counts only if the border colour resolves; otherwise the fill reaches the edge
  // with no gap.
  const double w = line ? bw : 0.0;
  // A pen is centred on its path, so the box is drawn in by half the width. A border of 1 moves it
  // in by 0.5 and the line stays within the widget.
  const QRectF box = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
  if (fill || line) {
    p.setPen(line ? QPen(*line, w) : Qt::NoPen);
    p.setBrush(fill ? QBrush(*fill) : Qt::NoBrush);
    // The radius is capped at half the height and then follows the inset path: radius 4 with
    // border 1 gives 3.5, and radius 20 at height 32 gives 16 - 0.5 = 15.5.
    const double rad = std::max(0.0, std::min<double>(radius, r.height() / 2) - w / 2);
    p.drawRoundedRect(box, rad, rad);
  }
  const auto ink = paint_color(this, isEnabled() ? look_.text_color : look_.text_color_disabled);
  // A font sized in points reports a pixel size of -1; the drawn icon then takes a side of 16.
  if (!icon_.isEmpty() && !icon_font_family()) {
    // No icon font here: the icon is drawn, not a character that the text faces lack.
    const double side = font().pixelSize() > 0 ? font().pixelSize() : 16;
    const QRectF g(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    paint_glyph(p, g, icon_, ink.value_or(QColor(Qt::black)));
  } else {
    if (ink) p.setPen(*ink);
    p.setFont(font());
    Qt::Alignment align = Qt::AlignCenter;
    if (look_.anchor == Anchor::West) align = Qt::AlignLeft | Qt::AlignVCenter;
    else if (look_.anchor == Anchor::East) align = Qt::AlignRight | Qt::AlignVCenter;
    // Padding applies just to the side the text is anchored to; centred text has the full width.
    p.drawText(r.adjusted(align & Qt::AlignLeft ? TEXT_PAD : 0, 0, align & Qt::AlignRight ? -TEXT_PAD : 0, 0), align,
               text());
  }
  // Drawn last so that the fill cannot cover it.
  if (hasFocus() && focusPolicy() != Qt::NoFocus) paint_focus_ring(p, this, r, radius);
}

// ---- Effect ----

ButtonFx::ButtonFx(PushButton* btn, const ThemeValue& pressed) : QObject(btn), btn_(btn), pressed_(pressed) {
  setObjectName(QStringLiteral("kelmarin_button_fx"));
  btn->installEventFilter(this);
}

// Remembers the colour now shown, so that the next fade starts there.
void ButtonFx::paint(const QString& c) {
  btn_->set_face(c);
  cur_ = c;
}

// An interrupted fade continues from the colour it had reached, which avoids a jump. The
// configured fill is the start when nothing has been painted yet. If either end has no colour the
// method returns before cancelling, so a running fade goes on.
void ButtonFx::animate(const ThemeValue& target) {
  if (!btn_->isEnabled()) return;
  const auto end = _fx_resolve(btn_, target);
  const auto start = cur_ ? cur_ : _fx_resolve(btn_, btn_->look().fg_color);
  if (!end || !start) return;
  job_.cancel();
  step(1, *start, *end);
}

// The first step paints at once and the last paints the full target colour. With four steps the
// shares would be 1/4, 2/4, 3/4 and 1, with three waits between them.
void ButtonFx::step(int i, const QString& start, const QString& end) {
  paint(_mix(start, end, static_cast<double>(i) / FX_STEPS));
  // Both end colours are carried along unchanged; mixing from the current colour at each step
  // would distort the fade.
  if (i < FX_STEPS) job_ = after(this, FX_FRAME_MS, [this, i, start, end] { step(i + 1, start, end); });
  else job_ = Pending();
}

// Returns the button to its resting fill if the pointer has gone; with the pointer still inside,
// the colour stays as it is.
void ButtonFx::settle() {
  if (!pointer_inside(btn_, QCursor::pos())) animate(btn_->look().fg_color);
}

bool ButtonFx::eventFilter(QObject* watched, QEvent* event) {
  if (watched != btn_) return false;
  switch (event->type()) {
    case QEvent::EnabledChange:
      // A fade started just before (the release that ran a command disabling the button)
      // would leave the disabled button in its hover colour.
      if (!btn_->isEnabled()) job_.cancel();
      break;
    case QEvent::Enter: animate(btn_->look().hover_color); break;
    case QEvent::Leave:
      // A leave event can arrive while the pointer is still over the button, and the hover colour
      // should then remain.
      if (!pointer_inside(btn_, QCursor::pos())) animate(btn_->look().fg_color);
      break;
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a quick pair as a double click, so both must show the
    // pressed colour.
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton || !btn_->isEnabled()) break;
      // The pressed colour appears without a fade, and a pending step would paint over it.
      job_.cancel();
      if (const auto c = _fx_resolve(btn_, pressed_)) paint(*c);
      else if (cur_) paint(*cur_);
      // Each press checks on its own: the release may never reach the button.
      after(this, FX_SETTLE_MS, [this] { settle(); });
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) break;
      // Uses the position recorded in the event. Releasing after dragging off the button fades to
      // the resting fill instead of the hover colour.
      const bool inside = pointer_inside(btn_, me->globalPosition().toPoint());
      animate(inside ? btn_->look().hover_color : btn_->look().fg_color);
      break;
    }
    default: break;
  }
  return false;  // the button's own handling goes on
}

// The effect is owned by the button as its child, so the caller has nothing to delete. A null
// button passes through.
PushButton* button_fx(PushButton* btn, ButtonKind kind) {
  if (btn) new ButtonFx(btn, FX_PRESSED(kind));
  return btn;
}

// Finds the effect by type among the direct children; null for a button without one.
ButtonFx* fx_of(const QWidget* btn) {
  return btn ? btn->findChild<ButtonFx*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// ---- Factories ----

PushButton* button(QWidget* parent, const QString& text, const Command& command, ButtonKind kind, int width, int height,
                   const ButtonStyle& kw) {
  // Caller overrides go on top of the kind's style, while the pressed colour still follows the
  // kind.
  auto* b = new PushButton(parent, text, command, kind_style(kind).merged(kw), width, height);
  b->setFont(FONT(QStringLiteral("body")));
  return button_fx(b, kind);
}

PushButton* icon_button(QWidget* parent, const QString& key, const Command& command, const QString& tip_key, int size,
                        int font_size, ButtonKind kind, const ButtonStyle& style) {
  const Glyph g = glyph(key);
  // Accent is not offered for icon buttons and turns into Subtle, for the style and for the
  // pressed colour alike.
  const ButtonKind as = kind == ButtonKind::Standard ? ButtonKind::Standard : ButtonKind::Subtle;
  auto* b = new PushButton(parent, g.character, command, kind_style(as).merged(style), size, size);
  b->setFont(glyph_font(g, font_size));
  // The button's text already holds the glyph; the key is what `paintEvent` draws from when there
  // is no icon font.
  b->set_icon(key);
  // Comes after the font, whose change may resize the button to its text, and fixes both sides to
  // keep it square.
  b->setFixedSize(size, size);
  button_fx(b, as);
  if (!tip_key.isEmpty()) {
    tip(b, tip_key);
    // Its text is only a glyph: a screen reader names the button by its tip.
    b->setAccessibleName(T(tip_key));
  }
  return b;
}

}  // namespace kelmarin
