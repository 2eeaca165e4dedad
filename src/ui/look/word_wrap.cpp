#include "ui/look/word_wrap.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace kelmarin {

QStringList wrapped_lines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  if (text.isEmpty()) return lines;
  // As the painter lays out a word-wrapped text: a line break of the text is a paragraph's.
  QString flat = text;
  flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flat, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(0, width));
    QString part = flat.mid(line.textStart(), line.textLength());
    while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
    lines << part;
  }
  layout.endLayout();
  return lines;
}

}  // namespace kelmarin
