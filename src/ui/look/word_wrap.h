#pragma once
// Breaking a text into lines between its words, for widgets that measure a wrapped text and
// paint it: both from the same lines, so that a text never breaks where it was not measured.
#include <QFont>
#include <QString>
#include <QStringList>

namespace kelmarin {

// The lines `text` takes in `width` pixels of `font`, broken where Qt's word wrap breaks
// (between words, and after a hyphen); a word wider than `width` keeps a line of its own.
// The text's own line breaks stay; the spaces at a break go. An empty text has no lines.
QStringList wrapped_lines(const QString& text, const QFont& font, int width);

}  // namespace kelmarin
