#include "ui/look/command_button.h"

#include "ui/look/buttons.h"
#include "ui/look/tooltip.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace kelmarin {

namespace {
constexpr int GLYPH_W = 16;
constexpr int GLYPH_PX = 14;
}  // namespace

CommandButton::CommandButton(QWidget* parent, const QString& icon_key, const QString& text, const Command& command,
                             ButtonKind kind, const QString& tip_key, int height, const QString& secondary, bool fill)
    : Frame(parent), accent_(kind == ButtonKind::Accent), text_(text), sec_(secondary), fill_(fill) {
  const bool accent = accent_;
  fg_ = accent ? role("accent") : ThemeValue(transparent());
  hover_ = accent ? role("accent_hover") : role("subtle_hover");
  tc_ = accent ? role("accent_text") : role("text");
  Frame::Options o;
  o.fg_color = fg_;
  o.corner_radius = 4;
  o.height = height;
  o.border_width = 0;
  configure_frame(o);
  text_pad_right_ = secondary.isEmpty() ? 12 : 6;
  has_icon_ = !icon_key.isEmpty();
  if (has_icon_) {
    const Glyph g = glyph(icon_key);
    icon_ = g.character;
    icon_key_ = icon_key;
    icon_font_ = glyph_font(g, GLYPH_PX);
  }
  text_font_ = FONT(QStringLiteral("body"));
  sec_font_ = FONT(QStringLiteral("caption"));
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  command.connect_to(this, &CommandButton::clicked);
  if (!tip_key.isEmpty()) {
    tip(this, tip_key);
    tip_ = tooltips_of(this).value(0);
  }
}

ThemeValue CommandButton::text_color() const {
  if (enabled_) return tc_;
  return accent_ ? ThemeValue(accent_disabled_text()) : role("faint");
}

int CommandButton::natural_width() const {
  int w = 0;
  const bool has_text = !text_.isEmpty();
  if (has_icon_)
    w += (has_text ? 10 + 8 : 8 + 8) + std::max(GLYPH_W, QFontMetrics(icon_font_).horizontalAdvance(icon_));
  w += (has_icon_ ? 0 : 10) + QFontMetrics(text_font_).horizontalAdvance(text_) + text_pad_right_;
  if (caption_shown()) w += QFontMetrics(sec_font_).horizontalAdvance(sec_) + 12;
  return w;
}

CommandButton::Parts CommandButton::layout_parts() const {
  Parts parts;
  const int h = height();
  const int natural = natural_width();
  // Extra width goes to the caption's column with `fill`; otherwise the parts stay centred.
  int x = fill_ ? 0 : std::max(0, (width() - natural) / 2);
  const QFontMetrics tm(text_font_);
  const bool has_text = !text_.isEmpty();
  if (has_icon_) {
    x += has_text ? 10 : 8;
    const int gw = std::max(GLYPH_W, QFontMetrics(icon_font_).horizontalAdvance(icon_));
    parts.glyph = QRect(x, 2, gw, h - 4);
    x += gw + 8;
  } else {
    x += 10;
  }
  const int tw = tm.horizontalAdvance(text_);
  parts.text = QRect(x, 2, tw, h - 4);
  x += tw + text_pad_right_;
  if (caption_shown()) {
    int cw = QFontMetrics(sec_font_).horizontalAdvance(sec_);
    // With `fill` the caption takes the width that is left: more than it needs, or less,
    // when it is drawn cut short with an ellipsis instead of running past the edge.
    if (fill_) cw = std::max(0, width() - x - 12);
    parts.caption = QRect(x, 2, cw, h - 4);
  }
  return parts;
}

QRect CommandButton::glyph_rect() const { return has_icon_ ? layout_parts().glyph : QRect(); }
QRect CommandButton::text_rect() const { return layout_parts().text; }
QRect CommandButton::caption_rect() const { return caption_shown() ? layout_parts().caption : QRect(); }

QSize CommandButton::sizeHint() const { return {natural_width(), height() > 0 ? Frame::sizeHint().height() : 32}; }

QSize CommandButton::minimumSizeHint() const {
  QSize s = sizeHint();
  // A filling caption gives way to the room its layout has.
  if (fill_ && caption_shown()) s.rwidth() -= QFontMetrics(sec_font_).horizontalAdvance(sec_);
  return s;
}

void CommandButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_frame(p);
  const Parts parts = layout_parts();
  const auto ink = paint_color(this, text_color());
  if (has_icon_ && ink) {
    const QRectF box(QRectF(parts.glyph).center() - QPointF(GLYPH_PX / 2.0, GLYPH_PX / 2.0),
                     QSizeF(GLYPH_PX, GLYPH_PX));
    paint_glyph(p, box, icon_key_, *ink);
  }
  if (ink) {
    p.setPen(*ink);
    p.setFont(text_font_);
    p.drawText(parts.text, Qt::AlignLeft | Qt::AlignVCenter, text_);
  }
  if (caption_shown()) {
    if (const auto muted = paint_color(this, role("muted"))) p.setPen(*muted);
    p.setFont(sec_font_);
    p.drawText(parts.caption, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(sec_font_).elidedText(sec_, Qt::ElideRight, parts.caption.width()));
  }
  if (hasFocus()) paint_focus_ring(p, this, QRectF(rect()), corner_radius());
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  const int k = event->key();
  if (enabled_ && !event->isAutoRepeat() && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
    event->accept();
    emit clicked();
    return;
  }
  Frame::keyPressEvent(event);
}

void CommandButton::focusInEvent(QFocusEvent* event) {
  update();
  Frame::focusInEvent(event);
}

void CommandButton::focusOutEvent(QFocusEvent* event) {
  update();
  Frame::focusOutEvent(event);
}

void CommandButton::set(const std::optional<QString>& text, const std::optional<QString>& icon_key,
                        const std::optional<QString>& secondary) {
  if (text) text_ = *text;
  if (icon_key) {
    const Glyph g = glyph(*icon_key);  // an unknown key fails even where no glyph shows
    icon_ = g.character;
    icon_key_ = *icon_key;
  }
  if (secondary) sec_ = *secondary;
  updateGeometry();
  update();
}

void CommandButton::configure(const Config& config, bool require_redraw) {
  if (config.state) {
    enabled_ = *config.state != QLatin1String("disabled");
    // The widget itself stays enabled for its hover fade and tooltip, so Tab must be told
    // to pass over it like any disabled control.
    setFocusPolicy(enabled_ ? Qt::TabFocus : Qt::NoFocus);
    if (!enabled_) {
      // A fade already under way (the click that ran a command disabling this control)
      // would take the disabled control back to its hover colour.
      fx_job_.cancel();
      pressed_ = false;
      Frame::Options o;
      // The accent fill gives way to a neutral one, so the control reads as disabled.
      o.fg_color = accent_ ? ThemeValue(accent_disabled_fill()) : fg_;
      configure_frame(o);
    } else if (accent_) {
      Frame::Options o;
      o.fg_color = fg_;
      configure_frame(o);
    }
    update();
  }
  if (config.frame.any()) configure_frame(config.frame, require_redraw);
}

void CommandButton::_paint(const ThemeValue& color) {
  Frame::Options o;
  o.fg_color = color;
  configure_frame(o);
}

void CommandButton::_animate(const ThemeValue& target) {
  const auto end = _fx_resolve(this, target);
  const auto start = fx_cur_ ? fx_cur_ : _fx_resolve(this, fg_);
  fx_job_.cancel();
  if (!end || !start) {
    _paint(target);
    return;
  }
  step(1, *start, *end, target);
}

void CommandButton::step(int i, const QString& start, const QString& end, const ThemeValue& target) {
  const QString c = _mix(start, end, static_cast<double>(i) / FX_STEPS);
  fx_cur_ = c;
  // The last frame takes the configured colour, so a later change of appearance (or a
  // transparent rest colour) shows as configured.
  _paint(i == FX_STEPS ? target : ThemeValue(c));
  if (i < FX_STEPS)
    fx_job_ = after(this, FX_FRAME_MS, [this, i, start, end, target] { step(i + 1, start, end, target); });
  else fx_job_ = Pending();
}

CommandButton::Zone CommandButton::zone_at(const QPoint& pos) const {
  if (!rect().contains(pos)) return Zone::None;
  const Parts parts = layout_parts();
  if (caption_shown() && parts.caption.contains(pos)) return Zone::Caption;
  if (has_icon_ && parts.glyph.contains(pos)) return Zone::Glyph;
  if (parts.text.contains(pos)) return Zone::Text;
  return Zone::Face;
}

void CommandButton::zone_changed(Zone z) {
  if (z == zone_) return;
  const Zone old = zone_;
  zone_ = z;
  if (!tip_ || old == Zone::None || z == Zone::None) return;
  // Moving from one part onto another counts as leaving and entering; the caption has no tip.
  tip_->_hide();
  if (z != Zone::Caption) tip_->_enter();
}

void CommandButton::enterEvent(QEnterEvent* event) {
  zone_ = zone_at(event->position().toPoint());
  if (tip_ && zone_ == Zone::Caption) tip_->_hide();
  if (enabled_) _animate(hover_);
  Frame::enterEvent(event);
}

void CommandButton::leaveEvent(QEvent* event) {
  zone_ = Zone::None;
  // Disabled, an accent control rests in its neutral fill.
  if (!pointer_inside(this, QCursor::pos())) _animate(!enabled_ && accent_ ? ThemeValue(accent_disabled_fill()) : fg_);
  Frame::leaveEvent(event);
}

void CommandButton::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) zone_changed(zone_at(event->position().toPoint()));
  Frame::mouseMoveEvent(event);
}

void CommandButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !enabled_) return;
  pressed_ = true;
  fx_job_.cancel();
  const ThemeValue pressed = FX_PRESSED(accent_ ? ButtonKind::Accent : ButtonKind::Subtle);
  fx_cur_ = _fx_resolve(this, pressed);
  _paint(pressed);
  event->accept();
}

void CommandButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Only a release that ends a press made here is a click.
  const bool pressed = std::exchange(pressed_, false);
  if (!pressed || !enabled_) return;
  const bool inside = pointer_inside(this, event->globalPosition().toPoint());
  _animate(inside ? hover_ : fg_);
  event->accept();
  if (inside) emit clicked();
}

}  // namespace kelmarin
