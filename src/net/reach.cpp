#include "net/reach.h"

#include "platform/tcp_probe.h"

#include <QRegularExpression>
#include <QUrl>

#include <climits>
#include <cmath>
#include <exception>

namespace kelmarin {

namespace {

// Decimal value of a port text made of decimal digits (any script), saturating at INT_MAX;
// nullopt when it holds anything else.
std::optional<int> digit_port(const QString& text) {
  const QList<uint> points = text.toUcs4();
  if (points.isEmpty()) return std::nullopt;
  long long value = 0;
  for (const uint cp : points) {
    const auto c = static_cast<char32_t>(cp);
    if (!QChar::isDigit(c)) return std::nullopt;
    value = value * 10 + QChar::digitValue(c);
    if (value > INT_MAX) value = INT_MAX;  // stays far from overflow: at most INT_MAX * 10 + 9
  }
  return static_cast<int>(value);
}

}  // namespace

std::optional<ReachTarget> reach_target(const QString& conn_string) {
  static const QRegularExpression hop(QStringLiteral("/[HM]/([^/]+)/S/([^/]+)"));
  const QRegularExpressionMatch m = hop.match(conn_string);
  if (!m.hasMatch()) return std::nullopt;
  const QString host = m.captured(1);
  const QString port_text = m.captured(2);
  if (auto port = digit_port(port_text)) return ReachTarget{host, *port};
  if (auto port = platform::tcp_service_port(port_text)) return ReachTarget{host, *port};
  return std::nullopt;
}

std::optional<ReachTarget> reach_target(const ServerSpec& spec) {
  if (spec == ServerSpec{}) return std::nullopt;
  QString conn;
  try {
    conn = build_guiparm(spec);
  } catch (const std::exception&) {
    // A definition that gives no connection string has no target.
  }
  return reach_target(conn);
}

bool check_reachable(const QString& host, int port, double timeout) {
  if (host.isEmpty() || port < 0 || port > 65535 || std::isnan(timeout) || timeout < 0) return false;
  const double ms = std::ceil(timeout * 1000.0);
  const int timeout_ms = ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
  bool ascii = true;
  for (const QChar c : host) ascii = ascii && c.unicode() < 0x80;
  // International names go to the resolver in their ASCII form.
  const QString name = ascii ? host : QString::fromLatin1(QUrl::toAce(host));
  if (name.isEmpty()) return false;
  for (const platform::SocketAddress& a : platform::resolve_tcp(name, port))
    if (platform::tcp_connect_once(a, timeout_ms)) return true;
  return false;
}

}  // namespace kelmarin
