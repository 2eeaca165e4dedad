/*
 * Turns landscape entries and stored records into a ServerSpec, and a ServerSpec into the
 * connection string for SAP GUI. A spec either carries its route in parts, which `build_guiparm`
 * assembles, or a finished `conn_string`, which overrides the parts. `landscape_spec` fills the
 * finished form when a port does not fit the parts. Router text goes through `router_prefix` in
 * both cases, so the routes begin alike.
 */
#include "data/server_spec.h"

#include "app/text_util.h"

namespace kelmarin {

namespace {

// Left fill with zeros to two characters; a leading sign stays in front.
QString zero_fill(const QString& s, qsizetype width) {
  if (s.size() >= width) return s;
  const QString zeros(width - s.size(), QLatin1Char('0'));
  if (!s.isEmpty() && (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-'))) return s[0] + zeros + s.mid(1);
  return zeros + s;
}

// Empty text is not a number here, so it gives false.
bool all_digits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (!c.isDigit()) return false;
  return true;
}

}  // namespace

QString router_prefix(const QString& router) {
  QString r = strip_ws(router);
  if (r.isEmpty()) return {};
  if (!r.startsWith(QLatin1Char('/'))) r = QStringLiteral("/H/") + r + QStringLiteral("/S/3299");
  while (r.endsWith(QLatin1Char('/'))) r.chop(1);
  // A router text may already end in the "/H/" that introduces the next hop. The callers add that
  // themselves, so "/H/gw/S/3299/H/" is cut to "/H/gw/S/3299"; a bare "gw" gives the same result.
  if (r.endsWith(QLatin1String("/H"), Qt::CaseInsensitive)) r.chop(2);
  return r;
}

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
  // The instance is the last two digits of the port: host "app1" with instance "5" gives
  // "/H/app1/S/3205".
  const QString instance = zero_fill(strip_ws(spec.instance.isEmpty() ? QStringLiteral("00") : spec.instance), 2);
  return prefix + QStringLiteral("/H/") + host + QStringLiteral("/S/32") + instance;
}

ServerSpec landscape_spec(const LandscapeAttributes& attrs, const LandscapeMessageServers& msgservers,
                          const LandscapeRouters& routers) {
  ServerSpec spec;
  spec.type = QStringLiteral("AS");

  const QString routerid = attrs.routerid;
  if (!routerid.isEmpty()) {
    const auto it = routers.constFind(routerid);
    if (it != routers.constEnd() && !it->isEmpty()) spec.router = *it;
  }

  const QString server = strip_ws(attrs.server);
  const QString msid = attrs.msid;
  const auto ms = msid.isEmpty() ? msgservers.constEnd() : msgservers.constFind(msid);

  // With a known message server, the `server` attribute holds the logon group rather than a host.
  // An `msid` that is not in the table falls through to the branch that reads it as an address.
  if (ms != msgservers.constEnd()) {
    spec.type = QStringLiteral("MS");
    spec.host = ms->host;
    spec.port = ms->port.isEmpty() ? QStringLiteral("3600") : ms->port;
    spec.group = server.isEmpty() ? QStringLiteral("PUBLIC") : server;
    // A service name instead of a port number needs the full route; the router takes the
    // same prefix form as for application servers, so no "/H" is left before "/M/".
    if (!all_digits(spec.port))
      spec.conn_string = router_prefix(spec.router) + QStringLiteral("/M/") + spec.host + QStringLiteral("/S/") +
                         spec.port + QStringLiteral("/G/") + spec.group;
  } else if (!server.isEmpty()) {
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QString() : server.left(colon);
    QString port = colon < 0 ? QString() : server.mid(colon + 1);
    // Without a colon the whole text is the host, and port 3200 leads to instance "00" below.
    if (host.isEmpty()) {
      host = server;
      port = QStringLiteral("3200");
    }
    spec.host = host;
    // Only ports 3200 to 3299 can be expressed as an instance: "app1:3205" gives instance "05".
    // Another port or a service name is kept in a complete route.
    if (port.size() == 4 && all_digits(port) && port.startsWith(QLatin1String("32"))) {
      spec.instance = port.right(2);
    } else {
      spec.conn_string = router_prefix(spec.router) + QStringLiteral("/H/") + host + QStringLiteral("/S/") + port;
    }
  }

  QString sncop = attrs.sncop;
  if (sncop.isEmpty()) sncop = QStringLiteral("-1");
  sncop = strip_ws(sncop);
  // SNC needs both a partner name and a level; an absent or blank level, "-1" and "0" leave it
  // off.
  if (!attrs.sncname.isEmpty() && !sncop.isEmpty() && sncop != QLatin1String("-1") && sncop != QLatin1String("0"))
    spec.snc = true;
  return spec;
}

// Keys missing from the record give empty texts, which `build_guiparm` replaces with its defaults
// for instance, port and group. A type other than "MS" is treated there as an application server.
ServerSpec spec_from_record(const QHash<QString, QString>& record) {
  ServerSpec spec;
  spec.type = record.value(QStringLiteral("type"));
  spec.host = record.value(QStringLiteral("host"));
  spec.instance = record.value(QStringLiteral("instance"));
  spec.port = record.value(QStringLiteral("port"));
  spec.group = record.value(QStringLiteral("group"));
  spec.router = record.value(QStringLiteral("router"));
  spec.conn_string = record.value(QStringLiteral("conn_string"));
  return spec;
}

ServerSpec conn_spec(bool is_custom, const ServerSpec* landscape, const QHash<QString, QString>& custom_record) {
  if (is_custom) return spec_from_record(custom_record);
  // No landscape entry gives a default-constructed spec, so callers need not handle null.
  return landscape ? *landscape : ServerSpec{};
}

SystemIdentity spec_identity(const QString& sid, const QString& host, const QString& conn_string) {
  // The connection string stands in for a missing host, and case is evened out so that two
  // spellings of one system compare equal.
  const QString& raw = !host.isEmpty() ? host : conn_string;
  return {strip_ws(sid).toUpper(), strip_ws(raw).toLower()};
}

}  // namespace kelmarin
