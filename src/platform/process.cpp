// Portable parts of starting programs: Windows command-line quoting and text conversion.
#include "platform/process.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kelmarin::platform {

QString windows_quote_argument(const QString& arg) {
  const bool needs_quotes = arg.isEmpty() || arg.contains(QLatin1Char(' ')) || arg.contains(QLatin1Char('\t')) ||
                            arg.contains(QLatin1Char('\n')) || arg.contains(QLatin1Char('\v')) ||
                            arg.contains(QLatin1Char('"'));
  if (!needs_quotes) return arg;
  QString out(QLatin1Char('"'));
  qsizetype backslashes = 0;
  for (const QChar c : arg) {
    if (c == QLatin1Char('\\')) {
      ++backslashes;
      continue;
    }
    if (c == QLatin1Char('"')) {
      // Every backslash before a quote must be escaped, and the quote itself too.
      out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
      out += QLatin1Char('"');
    } else {
      out += QString(backslashes, QLatin1Char('\\'));
      out += c;
    }
    backslashes = 0;
  }
  // Backslashes before the closing quote would escape it: double them.
  out += QString(backslashes * 2, QLatin1Char('\\'));
  out += QLatin1Char('"');
  return out;
}

QString windows_command_line(const QString& program, const QStringList& args) {
  // The program name is parsed without backslash escapes; a path never holds a quote.
  QString line = QLatin1Char('"') + program + QLatin1Char('"');
  for (const QString& a : args) line += QLatin1Char(' ') + windows_quote_argument(a);
  return line;
}

QString decode_text_output(const QByteArray& bytes) {
  QStringDecoder decode(QStringConverter::System);
  QString text = decode(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace kelmarin::platform

#include "platform/system.h"

namespace kelmarin::platform {

std::optional<QByteArray> encode_text_input(const QString& text) {
  QString native = text;
  if (is_windows()) native.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  QStringEncoder encode(QStringConverter::System);
  QByteArray bytes = encode(native);
  // Unmappable characters are replaced silently by some encoders; a round trip shows it.
  QStringDecoder decode(QStringConverter::System);
  const QString back = decode(bytes);
  if (encode.hasError() || decode.hasError() || back != native) return std::nullopt;
  return bytes;
}

}  // namespace kelmarin::platform
