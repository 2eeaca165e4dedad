/*
 * Composes the text blocks of the diagnostic log and appends them to a file. The format functions
 * only build and return a block, and append_log_block alone touches the file, so a slow walk over
 * windows never holds the lock. Control texts pass through quoted_literal, which keeps line breaks
 * and invisible characters from disturbing the layout.
 */
#include "launch/debug_log.h"

#include <QFile>

#include <mutex>

namespace kelmarin {

namespace {
// Created on first use, so it is ready even for a call made while other static objects are still
// being set up.
std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

const QString CRLF = QStringLiteral("\r\n");

bool printable(char32_t c) {
  // The plain space needs its own test because its category, Separator_Space, is refused below; a
  // no-break space is therefore escaped.
  if (c == U' ') return true;
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return true;
  }
}

QString hex_escape(char32_t c) {
  if (c < 0x100) return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
  if (c < 0x10000) return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
  return QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}
}  // namespace

void append_log_block(const QString& path, const QString& block) {
  const QByteArray bytes = block.toUtf8();
  std::lock_guard lock(log_mutex());
  // Declared after the lock and so destroyed before it: the file is flushed and closed while other
  // writers still wait.
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  f.write(bytes);
}

QString log_time(const QDateTime& when) { return when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

QString quoted_literal(const QString& text) {
  const QChar quote =
      (text.contains(QLatin1Char('\'')) && !text.contains(QLatin1Char('"'))) ? QLatin1Char('"') : QLatin1Char('\'');
  QString out = quote;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    // Only the quote in use is escaped. A text holding both kinds stands in single quotes, with
    // its double quotes left plain.
    if (c == quote.unicode() || c == U'\\') {
      out += QLatin1Char('\\');
      out += QChar(c);
    } else if (c == U'\t') {
      out += QStringLiteral("\\t");
    } else if (c == U'\n') {
      out += QStringLiteral("\\n");
    } else if (c == U'\r') {
      out += QStringLiteral("\\r");
    } else if (!printable(c)) {
      out += hex_escape(c);
    } else {
      out += QString::fromUcs4(&c, 1);
    }
  }
  out += quote;
  return out;
}

QString style_hex(std::uint32_t style) { return QStringLiteral("0x%1").arg(uint(style), 8, 16, QLatin1Char('0')); }

QString format_fill_block(platform::Desktop& desktop, const QDateTime& when, const QString& sid,
                          const std::vector<platform::WindowHandle>& candidates) {
  QString out =
      CRLF + QStringLiteral("=== ") + log_time(when) + QStringLiteral("  SID=") + sid + QStringLiteral(" ===") + CRLF;
  if (candidates.empty()) out += QStringLiteral("No new SAP window was seen.") + CRLF;
  for (platform::WindowHandle h : candidates) {
    // A candidate may have closed since it was collected. If all have, the block is just its
    // heading, as the "No new SAP window" line depends on the list being empty.
    if (!desktop.is_window(h)) continue;
    out += QLatin1Char('[') + desktop.window_title(h) + QStringLiteral("]  class=") + desktop.window_class(h) +
           QStringLiteral("  style=") + style_hex(desktop.window_style(h)) + CRLF;
    for (platform::WindowHandle c : desktop.enum_windows(h)) {
      // Matched as a part and in upper case, so that "Edit" and "RICHEDIT50W" both count as edit
      // controls.
      const QString cls = desktop.window_class(c);
      out += QStringLiteral("    - class=") + cls + QStringLiteral("  style=") + style_hex(desktop.window_style(c));
      // An edit control may hold the password: its text is never read for the log.
      if (!cls.toUpper().contains(QLatin1String("EDIT")))
        out += QStringLiteral("  text=") + quoted_literal(desktop.window_title(c));
      out += CRLF;
    }
  }
  return out;
}

QString format_watch_block(const QDateTime& when, const QString& sid, const QString& verdict,
                           const QStringList& titles) {
  QString out = CRLF + QStringLiteral("=== ") + log_time(when) + QStringLiteral("  watch SID=") + sid +
                QStringLiteral(" -> ") + verdict + QStringLiteral(" ===") + CRLF;
  // Titles are written unescaped, one per line; with an empty list only the heading remains.
  for (const QString& t : titles) out += QStringLiteral("    [") + t + QLatin1Char(']') + CRLF;
  return out;
}

}  // namespace kelmarin
