#include "launch/sap_command.h"

#include "app/text_util.h"

#include <QStringList>

namespace kelmarin {

namespace {

// Left fill with zeros to two characters; a leading sign stays in front.
QString zero_fill(const QString& s, qsizetype width) {
  if (s.size() >= width) return s;
  const QString zeros(width - s.size(), QLatin1Char('0'));
  if (!s.isEmpty() && (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-'))) return s[0] + zeros + s.mid(1);
  return zeros + s;
}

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

QString build_guiparm(const ServerSpec& spec) {
  const QString conn = strip_ws(spec.conn_string);
  if (!conn.isEmpty()) return conn;
  const QString prefix = router_prefix(spec.router);
  const QString host = strip_ws(spec.host);
  if (spec.type == QLatin1String("MS")) {
    const QString port = strip_ws(spec.port.isEmpty() ? QStringLiteral("3600") : spec.port);
    const QString group = strip_ws(spec.group.isEmpty() ? QStringLiteral("PUBLIC") : spec.group);
    return prefix + QStringLiteral("/M/") + host + QStringLiteral("/S/") + port + QStringLiteral("/G/") + group;
  }
  const QString instance = zero_fill(strip_ws(spec.instance.isEmpty() ? QStringLiteral("00") : spec.instance), 2);
  return prefix + QStringLiteral("/H/") + host + QStringLiteral("/S/32") + instance;
}

QString quote_argument(const QString& value) {
  return enclose(without(without(value, QLatin1Char('"')), QChar(0)));
}

SapCommand sap_command(const QString& sapshcut, const SapCommandTarget& conn, const SapCommandLogon& logon) {
  QStringList parts{quote_program(sapshcut)};
  if (!conn.sid.isEmpty()) parts << QStringLiteral("-system=") + quote_argument(conn.sid);
  if (conn.is_custom)
    parts << QStringLiteral("-guiparm=") + quote_argument(conn.guiparm);
  else if (!conn.name.isEmpty())
    parts << QStringLiteral("-sysname=") + quote_argument(conn.name);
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
