#include "ui/look/labels.h"

#include "ui/look/typography.h"
#include "ui/look/word_wrap.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

#include <stdexcept>

namespace kelmarin {

Label::Label(QWidget* parent, const QString& text, const QFont& font, const Options& o) : QWidget(parent), text_(text) {
  setFont(font);
  setAccessibleName(text_);  // the text is painted, so tell assistive tools what it says
  const auto& theme = theme_table().label;
  color_ = o.text_color ? *o.text_color : theme ? theme->text_color : role("text");
  fill_ = o.fg_color ? *o.fg_color : ThemeValue(transparent());
  if (o.justify) justify_ = *o.justify;
  if (o.wraplength) wrap_ = std::max(0, *o.wraplength);
  elide_ = o.elide.value_or(false);
  set_fill_color(this, fill_);
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sp.setHeightForWidth(wrap_ > 0);
  setSizePolicy(sp);
  connect(&theme_notifier(), &ThemeNotifier::appearance_changed, this, [this] { update(); });
}

void Label::set_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  updateGeometry();
  update();
}

void Label::set_icon(const QString& key) {
  icon_ = key;
  update();
}

void Label::set_text_color(const ThemeValue& color) {
  color_ = color;
  update();
}

void Label::set_wraplength(int pixels) {
  pixels = std::max(0, pixels);
  if (pixels == wrap_) return;
  wrap_ = pixels;
  QSizePolicy sp = sizePolicy();
  sp.setHeightForWidth(wrap_ > 0);
  setSizePolicy(sp);
  updateGeometry();
  update();
}

const Label::Measured& Label::measured(int max_width) const {
  max_width = std::max(0, max_width);
  const QFont f = font();
  for (const Measured& m : measured_)
    if (m.width == max_width && m.text == text_ && m.font == f) return m;
  Measured& m = measured_[next_measured_];
  next_measured_ = (next_measured_ + 1) % measured_.size();
  m = {text_, f, max_width, text_, {}};
  const QFontMetrics fm(f);
  if (text_.isEmpty()) {
    m.size = {0, fm.height()};
  } else if (max_width == 0) {
    m.size = fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::AlignLeft, text_).size();
  } else {
    m.lines = wrapped_lines(text_, f, max_width).join(QLatin1Char('\n'));
    const QRect r = fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::AlignLeft, m.lines);
    m.size = {std::min(r.width(), max_width), r.height()};
  }
  return m;
}

QSize Label::sizeHint() const { return block_size(wrap_); }
QSize Label::minimumSizeHint() const {
  return wrap_ > 0 || elide_ ? QSize(0, block_size(wrap_).height()) : sizeHint();
}

int Label::heightForWidth(int width) const {
  const int w = wrap_ > 0 ? std::min(wrap_, width) : width;
  return block_size(std::max(1, w)).height();
}

QRect Label::text_block() const {
  const int wrap = wrap_ > 0 ? std::min(wrap_, width()) : 0;
  const QSize s = block_size(wrap);
  // Anchored west: at the left edge, centred vertically. An odd spare pixel goes above the
  // text, as line edits place theirs, so a label beside a field shares the field's baseline.
  return QRect(0, (height() - s.height() + 1) / 2, std::min(s.width(), width()), s.height());
}

QRect Label::text_area() const {
  QRect area = text_block();
  if (wrap_ <= 0) return area;
  // The block is as wide as its longest line, rounded to whole pixels: laid out in that
  // width the line may no longer fit, break earlier, and the last line fall off the block.
  const int spare = std::max(0, std::min(wrap_, width()) - area.width());
  if (justify_ == Qt::AlignHCenter) area.adjust(-spare / 2, 0, spare - spare / 2, 0);
  else if (justify_ == Qt::AlignRight) area.setLeft(area.left() - spare);
  else area.setRight(area.right() + spare);
  return area;
}

void Label::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (const auto f = paint_color(this, fill_)) p.fillRect(rect(), *f);
  if (const auto c = paint_color(this, color_)) p.setPen(*c);
  p.setFont(font());
  const QRect block = text_block();
  if (!icon_.isEmpty() && !icon_font_family()) {
    const double side = font().pixelSize() > 0 ? font().pixelSize() : 16;
    // Placed in the label itself: the character's advance, which sized the text block, is
    // that of a face that lacks it.
    const double x = justify_ == Qt::AlignLeft ? 0 : justify_ == Qt::AlignRight ? width() - side : (width() - side) / 2;
    paint_glyph(p, QRectF(x, block.center().y() - side / 2 + 1, side, side), icon_, p.pen().color());
    return;
  }
  const int flags = justify_ | Qt::AlignTop;
  if (elide_ && wrap_ == 0 && block_size(0).width() > width()) {
    p.drawText(QRect(0, block.top(), width(), block.height()), flags,
               QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width()));
    return;
  }
  if (wrap_ <= 0) {
    p.drawText(text_area(), flags, text_);
    return;
  }
  // The lines it was measured in, not wrapped anew in the painted width.
  const QString lines = measured(std::min(wrap_, width())).lines;
  p.drawText(text_area(), flags, lines);
}

Label* caption(QWidget* parent, const QString& text, const Label::Options& kw) {
  if (kw.justify) throw std::invalid_argument("caption sets its justification itself");
  Label::Options o = kw;
  if (!o.text_color) o.text_color = role("muted");
  o.justify = Qt::AlignLeft;
  return new Label(parent, text, FONT(QStringLiteral("caption")), o);
}

Label* field_label(QWidget* parent, const QString& text, const Label::Options& kw) {
  return new Label(parent, text, FONT(QStringLiteral("body")), kw);
}

Label* section_label(QWidget* parent, const QString& text, const Label::Options& kw) {
  return new Label(parent, text, FONT(QStringLiteral("body_strong")), kw);
}

void _set_entry(QLineEdit* entry, const QString& value) {
  if (!entry) return;
  entry->clear();
  if (!value.isEmpty()) entry->insert(value);
}

// ---- Focus accent ----

void install_focus_accent(QWidget*) { refresh_stock_look(); }

}  // namespace kelmarin
