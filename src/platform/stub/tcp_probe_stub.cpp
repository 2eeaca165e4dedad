// POSIX sockets for the reachability check.
#include "platform/tcp_probe.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kelmarin::platform {

std::vector<SocketAddress> resolve_tcp(const QString& host, int port) {
  std::vector<SocketAddress> out;
  const QByteArray name = host.toUtf8();
  // An embedded NUL would end the C string early and look up a different name. Ports 0 and 65535
  // pass, -1 and 65536 give an empty list.
  if (name.isEmpty() || name.contains('\0') || port < 0 || port > 65535) return out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a fixed socket type the resolver could list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  const QByteArray service = QByteArray::number(port);
  if (getaddrinfo(name.constData(), service.constData(), &hints, &list) != 0 || !list) return out;
  // Copies the address bytes, since the list they point into is freed right after the loop.
  for (addrinfo* a = list; a; a = a->ai_next)
    out.push_back(
        {a->ai_family, QByteArray(reinterpret_cast<const char*>(a->ai_addr), static_cast<qsizetype>(a->ai_addrlen))});
  freeaddrinfo(list);
  return out;
}

bool tcp_connect_once(const SocketAddress& address, int timeout_ms) {
  // Non-blocking, so that connect returns at once and the poll below can enforce the timeout.
  const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return false;
  bool ok = false;
  const auto* sa = reinterpret_cast<const sockaddr*>(address.bytes.constData());
  const auto len = static_cast<socklen_t>(address.bytes.size());
  int rc;
  do rc = ::connect(fd, sa, len);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      // Worked out anew each round, so that interruptions don't lengthen the wait: 1000 ms with
      // 300 elapsed leaves 700. The floor of 0 matters because a negative timeout makes poll wait
      // forever.
      const qint64 left = qMax<qint64>(0, timeout_ms - clock.elapsed());
      pollfd p{fd, POLLOUT, 0};
      const int n = ::poll(&p, 1, static_cast<int>(left));
      if (n < 0 && errno == EINTR && left > 0) continue;
      if (n > 0) {
        // Writable only means the attempt has ended; SO_ERROR says how, with 0 for a connection.
        // On a timeout n is 0 and ok stays false.
        int err = 0;
        socklen_t elen = sizeof err;
        ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &elen) == 0 && err == 0;
      }
      break;
    }
  }
  ::close(fd);
  return ok;
}

std::optional<int> tcp_service_port(const QString& name) {
  const QByteArray key = name.toUtf8();
  if (key.isEmpty() || key.contains('\0')) return std::nullopt;
  // Reentrant form: probes may be set up from several threads.
  servent entry{};
  servent* found = nullptr;
  char buf[4096];
  // An unlisted name can return 0 with found still null, so both are tested.
  if (getservbyname_r(key.constData(), "tcp", &entry, buf, sizeof buf, &found) != 0 || !found) return std::nullopt;
  // s_port is in network byte order: unconverted, port 80 would read as 20480 on a little-endian
  // machine.
  return static_cast<int>(ntohs(static_cast<uint16_t>(found->s_port)));
}

}  // namespace kelmarin::platform
