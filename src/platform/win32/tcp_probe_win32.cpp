// Winsock for the reachability check.
#include "platform/tcp_probe.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <mutex>

namespace kelmarin::platform {

namespace {

bool winsock_ready() {
  static std::once_flag once;
  static bool ready = false;
  // Threads arriving together wait for the one startup call; its result is kept, so a failure is
  // not tried again.
  std::call_once(once, [] {
    WSADATA data;
    ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ready;
}

}  // namespace

std::vector<SocketAddress> resolve_tcp(const QString& host, int port) {
  std::vector<SocketAddress> out;
  // A null inside the name would end it early in the C call and look up a different host.
  if (!winsock_ready() || host.isEmpty() || host.contains(QChar(0)) || port < 0 || port > 65535) return out;
  ADDRINFOW hints{};
  // Accepts both IPv4 and IPv6 addresses.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOW* list = nullptr;
  const QString service = QString::number(port);
  if (GetAddrInfoW(reinterpret_cast<const wchar_t*>(host.utf16()), reinterpret_cast<const wchar_t*>(service.utf16()),
                   &hints, &list) != 0 ||
      !list)
    return out;
  // The address bytes are copied, because the list they lie in is freed before returning.
  for (ADDRINFOW* a = list; a; a = a->ai_next)
    out.push_back(
        {a->ai_family, QByteArray(reinterpret_cast<const char*>(a->ai_addr), static_cast<qsizetype>(a->ai_addrlen))});
  FreeAddrInfoW(list);
  return out;
}

bool tcp_connect_once(const SocketAddress& address, int timeout_ms) {
  if (!winsock_ready()) return false;
  SOCKET s = WSASocketW(address.family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return false;
  bool ok = false;
  u_long nonblocking = 1;
  // In non-blocking mode connect returns at once with WSAEWOULDBLOCK, which leaves the waiting,
  // and its time limit, to select.
  if (ioctlsocket(s, FIONBIO, &nonblocking) == 0) {
    const auto* sa = reinterpret_cast<const sockaddr*>(address.bytes.constData());
    if (::connect(s, sa, static_cast<int>(address.bytes.size())) == 0) {
      ok = true;
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
      // select, not WSAPoll: older WSAPoll never reports a refused connect.
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
      timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
      // A failed connect shows up in `failed`, which ends the wait early; a timeout returns 0.
      // Both leave `ok` false.
      if (select(0, nullptr, &writable, &failed, &tv) > 0 && FD_ISSET(s, &writable)) {
        int err = 0;
        int elen = sizeof err;
        // Being writable is not taken as proof: the socket's pending error must also be 0.
        ok = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &elen) == 0 && err == 0;
      }
    }
  }
  closesocket(s);
  return ok;
}

std::optional<int> tcp_service_port(const QString& name) {
  if (!winsock_ready()) return std::nullopt;
  const QByteArray key = name.toUtf8();
  if (key.isEmpty() || key.contains('\0')) return std::nullopt;
  // Winsock keeps the result per thread, so this is safe on any thread.
  const servent* found = getservbyname(key.constData(), "tcp");
  if (!found) return std::nullopt;
  // The port arrives in network byte order, so 80 reads as 0x5000 on a little-endian machine until
  // swapped.
  return static_cast<int>(ntohs(static_cast<u_short>(found->s_port)));
}

}  // namespace kelmarin::platform
