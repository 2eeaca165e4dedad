#include "launch/sap_command.h"

#include "app/text_util.h"

#include <QStringList>

namespace kelmarin {

namespace {

QString without(const QString& value, QChar c) {
  QString out = value;
  out.remove(c);
  return out;
}

// Double quotes around a text that holds none; the backslashes before the closing quote
// are doubled, since an even run there stands for half as many literal ones.
QString enclose(const QString& text) {
  qsizetype tail = 0;
  while (tail < text.size() && text[text.size() - 1 - tail] == QLatin1Char('\\')) ++tail;
  return QLatin1Char('"') + text + QString(tail, QLatin1Char('\\')) + QLatin1Char('"');
}

// The program name is read up to the next double quote, backslashes taken literally.
QString quote_program(const QString& path) {
  return QLatin1Char('"') + without(without(path, QLatin1Char('"')), QChar(0)) + QLatin1Char('"');
}

}  // namespace

QString quote_argument(const QString& value) { return enclose(without(without(value, QLatin1Char('"')), QChar(0))); }

SapCommand sap_command(const QString& sapshcut, const SapCommandTarget& conn, const SapCommandLogon& logon) {
  QStringList parts{quote_program(sapshcut)};
  if (!conn.sid.isEmpty()) parts << QStringLiteral("-system=") + quote_argument(conn.sid);
  if (conn.is_custom) parts << QStringLiteral("-guiparm=") + quote_argument(conn.guiparm);
  else if (!conn.name.isEmpty()) parts << QStringLiteral("-sysname=") + quote_argument(conn.name);
  if (!logon.client.isEmpty()) parts << QStringLiteral("-client=") + quote_argument(logon.client);
  if (!logon.user.isEmpty()) parts << QStringLiteral("-user=") + quote_argument(logon.user);
  if (!logon.language.isEmpty()) parts << QStringLiteral("-language=") + quote_argument(logon.language);

  SapCommand out;
  out.shown = parts.join(QLatin1Char(' '));
  if (logon.pw_mode == QLatin1String("cmdline") && !logon.password.isEmpty()) {
    if (logon.password.contains(QLatin1Char('"'))) return {{}, {}, QStringLiteral("warn_pw_quote")};
    parts << QStringLiteral("-pw=") + enclose(without(logon.password, QChar(0)));
    out.shown += QStringLiteral(" -pw=\"*****\"");
  }
  out.cmd = parts.join(QLatin1Char(' '));
  return out;
}

}  // namespace kelmarin
