#pragma once
// Text helpers shared across the program: conversions between Qt text and the UTF-8
// std::string of the JSON library, trimming by one fixed set of white-space characters,
// and file names made from any text.
#include <QString>
#include <string>

namespace kelmarin {

inline QString to_qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string to_std(const QString& s) { return s.toStdString(); }

// White space as the data formats and earlier versions of this program understand it:
// the ASCII controls TAB..CR and FS..US, space, NEL, NBSP and the Unicode space and line
// separators. Note FS..US (U+001C..U+001F) count, unlike in QChar::isSpace.
bool is_ws(char32_t c);
QString strip_ws(const QString& s);
QString lstrip_ws(const QString& s);
QString rstrip_ws(const QString& s);

// A-Z and a-z only, whatever the locale or Unicode calls a letter.
inline bool is_ascii_letter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// A file name made from any text: runs of \ / : * ? " < > | become one "_", blanks and
// dots are stripped from both ends, and nothing left gives "kelmarin".
QString safe_filename(const QString& name);

// "reason: where" for a failure message. The system's own reasons end in a full stop on
// Windows ("Access denied."), which would read "Access denied.: C:\\..." before the place.
QString failure_at(const QString& reason, const QString& where);

}  // namespace kelmarin
