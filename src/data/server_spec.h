#pragma once
// Where a connection's SAP system is reached, and by what it is recognised as the same
// system across the landscape, the own connections and imported packages.
#include <QHash>
#include <QString>

namespace kelmarin {

// Server definition of a connection. Every text reads as empty when its source gives
// none; a spec made from the landscape starts as an application server ("AS").
struct ServerSpec {
  QString type;  // "AS" application server, "MS" message server with a logon group
  QString host;
  QString instance;     // two digits as a rule; empty when the source gives none
  QString port;         // message server port or service name
  QString group;        // logon group of a message server
  QString router;       // SAProuter string
  QString conn_string;  // complete connection string; when set it is used unchanged
  bool snc = false;     // only landscape services that use Secure Network Communication

  bool operator==(const ServerSpec&) const = default;
};

// A message server of the landscape: its host and port texts as written.
struct LandscapeMessageServer {
  QString host;
  QString port;
};

// The attributes of a landscape service that its server definition is made from, as
// written; empty when absent. A fixed record, as a large landscape has thousands.
struct LandscapeAttributes {
  QString server;
  QString msid;
  QString routerid;
  QString sncname;
  QString sncop;
};
using LandscapeMessageServers = QHash<QString, LandscapeMessageServer>;  // by uuid
using LandscapeRouters = QHash<QString, QString>;                        // uuid to router text

// The server definition of one landscape service from the attributes of its element and the message
// servers and routers of the whole landscape.
ServerSpec landscape_spec(const LandscapeAttributes& attrs, const LandscapeMessageServers& msgservers,
                          const LandscapeRouters& routers);

// The server definition of an own connection from its stored record: each server key's value, or empty
// text when the record lacks it; never SNC.
ServerSpec spec_from_record(const QHash<QString, QString>& record);
// The server definition of any connection as a fresh copy: for an own connection (`is_custom`) its stored
// record, otherwise the landscape spec (none reads as all empty).
ServerSpec conn_spec(bool is_custom, const ServerSpec* landscape, const QHash<QString, QString>& custom_record);

// The key of one SAP system: the system id trimmed and in upper case, and the host (or,
// when the host is empty, the connection string) trimmed and in lower case.
struct SystemIdentity {
  QString sid;
  QString host;
  bool operator==(const SystemIdentity&) const = default;
};
SystemIdentity spec_identity(const QString& sid, const QString& host, const QString& conn_string);
inline SystemIdentity spec_identity(const QString& sid, const ServerSpec& spec) {
  return spec_identity(sid, spec.host, spec.conn_string);
}

// The prefix that a SAProuter text puts before a connection string: empty without a
// router; a bare host becomes "/H/host/S/3299"; trailing "/" and then a final "/H" (any
// case) are removed, so the route can be followed by "/H/" or "/M/".
QString router_prefix(const QString& router);

// The connection string of a server definition: a set `conn_string` (trimmed) as it is,
// else the router prefix followed by "/M/host/S/port/G/group" for a message server
// (`type` "MS") or "/H/host/S/32nn" for an application server.
QString build_guiparm(const ServerSpec& spec);

}  // namespace kelmarin
