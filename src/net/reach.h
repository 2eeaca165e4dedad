#pragma once
// Whether a connection's server answers at all: the first hop of its SAP GUI connection
// string and a bare TCP connection attempt to it. Stateless; callers cache the results.
#include "data/server_spec.h"

#include <QString>
#include <optional>

namespace kelmarin {

// First hop of a connection string that names both a host and a port. The host is kept as
// written (not resolved). A digit-only port text too large for an int is kept as INT_MAX,
// which no probe can reach.
struct ReachTarget {
  QString host;
  int port = 0;

  friend bool operator==(const ReachTarget& a, const ReachTarget& b) { return a.port == b.port && a.host == b.host; }
  friend bool operator<(const ReachTarget& a, const ReachTarget& b) {
    return a.host != b.host ? a.host < b.host : a.port < b.port;
  }
};

// The leftmost "/H/<host>/S/<port>" or "/M/<host>/S/<port>" hop of `conn_string` (the text
// that build_guiparm gives for the connection; the empty text when it cannot be built).
// A port given by name is looked up for tcp in the system's services database. Nullopt
// when there is no such hop or the service name is unknown.
std::optional<ReachTarget> reach_target(const QString& conn_string);
// The same for a connection's server definition: the hop is looked for in the connection
// string that build_guiparm makes of it; an empty definition has none.
std::optional<ReachTarget> reach_target(const ServerSpec& spec);

// Tries a TCP connection to `host`:`port`, each resolved address (IPv4 and IPv6, in the
// resolver's order) for at most `timeout` seconds; an established connection is closed
// at once without sending anything. Every failure is false. Blocks: call it on a worker.
bool check_reachable(const QString& host, int port, double timeout = 2.5);

}  // namespace kelmarin
