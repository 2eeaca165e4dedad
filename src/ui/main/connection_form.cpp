/*
 * Turns the texts of the connection editor into a cleaned JSON record, finds the first rule that
 * record breaks and builds the connection string it gives. connection_record comes first: it
 * trims, upper-cases and fills in defaults, so connection_error and connection_preview expect its
 * result and clean nothing themselves. No state is kept between calls, and errors come back as
 * text keys, not finished texts.
 */
#include "ui/main/connection_form.h"

#include "app/texts.h"
#include "data/server_spec.h"

#include <QHash>

namespace kelmarin {

namespace {

// A missing key and a value that is not a string both read as empty text, so the rules below need
// no separate test for either.
QString text_of(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Compares with '0' to '9' because QChar::isDigit would also accept the digits of other scripts.
// Empty text passes; connection_record has already put a default where instance or port was blank.
bool ascii_digits(const QString& s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool valid_sid(const QString& sid) {
  // Counts code points, so a letter that takes two QChars is still one of the three characters.
  const QList<uint> points = sid.toUcs4();
  if (points.size() != 3) return false;
  for (const uint p : points)
    if (!QChar::isLetterOrNumber(char32_t(p))) return false;
  return true;
}

// A quote would end the connection string's quoted argument early and a control character
// would split the command line, so Connect would not use what the preview shows.
bool unsafe_in_command_line(const QString& s) {
  for (const QChar c : s)
    if (c == QLatin1Char('"') || c.category() == QChar::Other_Control) return true;
  return false;
}

}  // namespace

Json connection_record(const ConnectionFields& f) {
  Json r = Json::object();
  r["name"] = utf8(f.name.trimmed());
  r["folder"] = utf8(split_folder(f.folder).join(QStringLiteral(" / ")));
  r["sid"] = utf8(f.sid.trimmed().toUpper());
  r["type"] = f.ms ? "MS" : "AS";
  r["router"] = utf8(f.router.trimmed());
  r["conn_string"] = utf8(f.conn_string.trimmed());
  auto or_default = [](const QString& s, const char* def) {
    const QString t = s.trimmed();
    // An instance of two blanks is stored as "00", an empty port as "3600".
    return t.isEmpty() ? std::string(def) : utf8(t);
  };
  if (f.ms) {
    r["host"] = utf8(f.mhost.trimmed());
    r["port"] = or_default(f.port, "3600");
    r["group"] = or_default(f.group, "PUBLIC");
  } else {
    r["host"] = utf8(f.host.trimmed());
    r["instance"] = or_default(f.instance, "00");
  }
  return r;
}

std::optional<QString> connection_error(const Json& record) {
  if (text_of(record, "name").isEmpty()) return QStringLiteral("err_name_req");
  if (!valid_sid(text_of(record, "sid"))) return QStringLiteral("err_sid");
  const bool ms = text_of(record, "type") == QLatin1String("MS");
  const QString conn = text_of(record, "conn_string");
  if (conn.isEmpty()) {
    if (text_of(record, "host").isEmpty()) return QStringLiteral("err_host");
    const QString inst = text_of(record, "instance");
    // "0" and "00" pass; "100" and "0a" give err_inst.
    if (!ms && (!ascii_digits(inst) || inst.size() > 2)) return QStringLiteral("err_inst");
    if (ms && !ascii_digits(text_of(record, "port"))) return QStringLiteral("err_port");
  }
  // A connection string stands in for the server fields, so a quote left in the router field does
  // not block a record that has one.
  const QStringList reaching =
      !conn.isEmpty() ? QStringList{conn}
      : ms            ? QStringList{text_of(record, "router"), text_of(record, "host"), text_of(record, "port"),
                         text_of(record, "group")}
                      : QStringList{text_of(record, "router"), text_of(record, "host"), text_of(record, "instance")};
  for (const QString& s : reaching)
    if (unsafe_in_command_line(s)) return QStringLiteral("err_conn_chars");
  return std::nullopt;
}

QString connection_preview(const Json& record) {
  if (text_of(record, "conn_string").isEmpty() && text_of(record, "host").isEmpty()) return {};
  QHash<QString, QString> fields;
  for (const auto& [k, v] : record.items())
    if (v.is_string()) fields.insert(QString::fromStdString(k), QString::fromStdString(v.get<std::string>()));
  return QStringLiteral("-guiparm=\"") + build_guiparm(spec_from_record(fields)) + QLatin1Char('"');
}

}  // namespace kelmarin
