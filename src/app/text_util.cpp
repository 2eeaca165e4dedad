/*
 * Trims text by a fixed white-space set and makes file names and failure messages from free text.
 * The trimming functions share is_ws, and failure_at trims the end first so that a full stop
 * before trailing blanks is still found.
 */
#include "app/text_util.h"

#include <QRegularExpression>

namespace kelmarin {

bool is_ws(char32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x1C && c <= 0x20) return true;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// None of these characters lies outside the Basic Multilingual Plane, so UTF-16 units suffice.
QString lstrip_ws(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && is_ws(s[i].unicode())) ++i;
  return s.mid(i);
}

QString rstrip_ws(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && is_ws(s[n - 1].unicode())) --n;
  return s.left(n);
}

QString strip_ws(const QString& s) { return lstrip_ws(rstrip_ws(s)); }

QString safe_filename(const QString& name) {
  static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]+"));
  QString out = name;
  // The + in the pattern turns a whole run into one "_": "a<>b." becomes "a_b." here and "a_b"
  // after the stripping below.
  out.replace(unsafe, QStringLiteral("_"));
  qsizetype begin = 0;
  qsizetype end = out.size();
  const auto strip = [](QChar c) { return c == u' ' || c == u'.'; };
  while (begin < end && strip(out[begin])) ++begin;
  while (end > begin && strip(out[end - 1])) --end;
  out = out.mid(begin, end - begin);
  return out.isEmpty() ? QStringLiteral("kelmarin") : out;
}

QString failure_at(const QString& reason, const QString& where) {
  QString r = rstrip_ws(reason);
  // A single full stop goes, but a reason ending in two or more, such as "Wait...", stays whole.
  if (r.endsWith(u'.') && !r.endsWith(QStringLiteral(".."))) r.chop(1);
  return r + QStringLiteral(": ") + where;
}

}  // namespace kelmarin
