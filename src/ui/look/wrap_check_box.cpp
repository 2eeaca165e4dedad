/*
 * Keeps the whole text in full_ and shows a copy broken to the current width. All measuring starts
 * from full_, never from the broken copy, so a wider cell can join the lines again. The layout
 * asks heightForWidth for a height, and the resize that follows breaks the shown text for the
 * width it got.
 */
#include "ui/look/wrap_check_box.h"

#include "ui/look/word_wrap.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace kelmarin {

WrapCheckBox::WrapCheckBox(const QString& text, QWidget* parent) : QCheckBox(parent) {
  QSizePolicy p = sizePolicy();
  p.setVerticalPolicy(QSizePolicy::Minimum);  // a wrapped text is taller than one line
  p.setHeightForWidth(true);
  setSizePolicy(p);
  set_full_text(text);
}

void WrapCheckBox::set_full_text(const QString& text) {
  full_ = text;
  // Gives assistive tools the text without the breaks that rewrap puts into the shown one.
  setAccessibleName(text);
  setText(text);
  updateGeometry();
  rewrap();
}

// Indicator and the gap before the text, as the style lays the box out.
int WrapCheckBox::label_offset() const {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Any width well beyond the indicator will do, as only the difference counts: contents 976 wide
  // would give an offset of 24.
  opt.rect = QRect(0, 0, 1000, 100);
  return opt.rect.width() - style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this).width();
}

QString WrapCheckBox::wrapped(int width) const {
  return wrapped_lines(full_, font(), width - label_offset()).join(QLatin1Char('\n'));
}

QSize WrapCheckBox::size_for(const QString& text) const {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text = text;
  const QFontMetrics fm(font());
  const QSize contents = fm.size(Qt::TextShowMnemonic, text);
  QSize s = style()->sizeFromContents(QStyle::CT_CheckBox, &opt, contents, this);
  // Keeps room for the indicator where the text is lower than it.
  s.setHeight(qMax(s.height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this)));
  return s;
}

// On one line where there is room for it.
QSize WrapCheckBox::sizeHint() const { return size_for(full_); }

// The widest single word sets the minimum, since wrapping cannot make the box narrower without
// cutting that word.
QSize WrapCheckBox::minimumSizeHint() const {
  QString longest;
  const QFontMetrics fm(font());
  for (const QString& w : full_.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (fm.horizontalAdvance(w) > fm.horizontalAdvance(longest)) longest = w;
  return size_for(longest);
}

int WrapCheckBox::heightForWidth(int width) const { return size_for(wrapped(width)).height(); }

void WrapCheckBox::rewrap() {
  const QString t = wrapped(width());
  if (t != text()) setText(t);
}

void WrapCheckBox::resizeEvent(QResizeEvent* event) {
  QCheckBox::resizeEvent(event);
  rewrap();
}

void WrapCheckBox::changeEvent(QEvent* event) {
  QCheckBox::changeEvent(event);
  // Both change the measures without a resize, so the breaks must be found anew here.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    updateGeometry();
    rewrap();
  }
}

}  // namespace kelmarin
