#pragma once
// Bare TCP connection attempts for the reachability check.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kelmarin::platform {

// A resolved socket address (the system's own address structure, as bytes).
struct SocketAddress {
  int family = 0;
  QByteArray bytes;
};

// The addresses of `host` for TCP to `port`, IPv4 and IPv6, in the resolver's order;
// empty when the name does not resolve. Blocks for as long as the resolver takes.
std::vector<SocketAddress> resolve_tcp(const QString& host, int port);

// Opens a TCP connection to `address`, waiting at most `timeout_ms`, and closes it at once
// without sending anything. True when the connection was established.
bool tcp_connect_once(const SocketAddress& address, int timeout_ms);

// The port of a service name for "tcp" in the system's services database; nullopt when it
// is not listed.
std::optional<int> tcp_service_port(const QString& name);

}  // namespace kelmarin::platform
