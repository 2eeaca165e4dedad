/*
 * Checks how a host and port to probe are worked out, from a connection string or a server
 * definition, and how the probe then behaves. reach_target yields no value when no usable hop is
 * found, but it does not limit the port's range; check_reachable has to turn down such ports
 * itself. The probe tests use listeners on the local machine, except for one host name that cannot
 * resolve.
 */
#include "net/reach.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <list>
#include <memory>
#include <thread>

using namespace kelmarin;

// The first hop that has both a host and a port wins, so a router without a port is passed over
// for the server behind it. The markers are case-sensitive, and "/h/" finds nothing.
TEST(ReachTarget, FirstHopWithHostAndPort) {
  struct Case {
    const char* conn;
    std::optional<ReachTarget> want;
  };
  const Case cases[] = {
      {"/H/sapsrv/S/3200", ReachTarget{"sapsrv", 3200}},
      {"/H/saprouter/S/3299/H/sapsrv/S/3201", ReachTarget{"saprouter", 3299}},
      {"/H/saprouter/H/sapsrv/S/3200", ReachTarget{"sapsrv", 3200}},
      {"/M/msgsrv/S/3601/G/PUBLIC", ReachTarget{"msgsrv", 3601}},
      {"x/H/ Sap.Srv /S/03200/G", ReachTarget{" Sap.Srv ", 3200}},  // not anchored, host as written
      {"/M/msgsrv/S/http/G/PUBLIC", ReachTarget{"msgsrv", 80}},     // service name
      {"/M/msgsrv/S/no-such-service-kelmarin/G/PUBLIC", std::nullopt},
      {"/h/sapsrv/s/3200", std::nullopt},
      {"/H//S/3200", std::nullopt},  // application server without a host
      {"", std::nullopt},
      {"/H/sapsrv", std::nullopt},
      {"/H/sapsrv/S/70000", ReachTarget{"sapsrv", 70000}},
      // Too long for any integer: kept as a port that no probe reaches.
      {"/H/sapsrv/S/999999999999999999999999999999", ReachTarget{"sapsrv", INT_MAX}},
      {"/H/sapsrv/S/0000000000000000000000003200", ReachTarget{"sapsrv", 3200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conn);
    const auto got = reach_target(QString::fromUtf8(c.conn));
    // Stops the test on a mismatch, because the lines below read both values once one of them is
    // known to exist.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->host, c.want->host);
      EXPECT_EQ(got->port, c.want->port);
    }
  }
}

TEST(ReachTarget, FromTheServerDefinition) {
  // Builds an application server definition; the router is left empty unless a case gives one.
  const auto as = [](QString host, QString instance, QString router = {}) {
    ServerSpec s;
    s.type = "AS", s.host = host, s.instance = instance, s.router = router;
    return s;
  };
  ServerSpec ms;
  // The blanks are there on purpose: the target's host must come out as "msgsrv".
  ms.type = "MS", ms.host = " msgsrv ", ms.group = "SPACE";
  ServerSpec ms_named = ms;
  ms_named.port = "http";
  ServerSpec typed;
  typed.conn_string = "  /H/gw/S/3300/H/inner/S/3200  ";
  struct Case {
    const char* what;
    ServerSpec spec;
    std::optional<ReachTarget> want;
  };
  // An application server's port is 3200 plus the instance: none gives 3200, "7" gives 3207 and
  // "01" gives 3201. A bare router name gets port 3299, whereas one written as "/H/saprouter"
  // stays without a port.
  const Case cases[] = {
      {"application server, default instance", as("sapsrv", ""), ReachTarget{"sapsrv", 3200}},
      {"application server, instance 7", as("sapsrv", "7"), ReachTarget{"sapsrv", 3207}},
      {"router with its port comes first", as("sapsrv", "01", "saprouter"), ReachTarget{"saprouter", 3299}},
      {"router hop without a port is skipped", as("sapsrv", "01", "/H/saprouter"), ReachTarget{"sapsrv", 3201}},
      {"message server, default port", ms, ReachTarget{"msgsrv", 3600}},
      {"message server, service name", ms_named, ReachTarget{"msgsrv", 80}},
      {"connection string as typed", typed, ReachTarget{"gw", 3300}},
      {"application server without a host", as("", "00"), std::nullopt},
      {"empty definition", ServerSpec{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = reach_target(c.spec);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->host, c.want->host);
      EXPECT_EQ(got->port, c.want->port);
    }
  }
}

TEST(CheckReachable, ListenerSeesAConnectionClosedWithoutData) {
  QTcpServer server;
  // Port 0 lets the system pick a free port, which is read back below.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const int port = server.serverPort();
  // Runs on a worker thread, as its callers do; "localhost" may resolve to ::1 first,
  // which refuses, so the IPv4 address must be tried next.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    bool reached = false;
    std::thread worker([&] { reached = check_reachable(QString::fromLatin1(host), port, 5.0); });
    // This thread can block here although it owns the server: the system completes the handshake
    // from the listen queue, and the connection is accepted afterwards.
    worker.join();
    EXPECT_TRUE(reached);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    ASSERT_TRUE(peer);
    // The probe may have hung up before this point, and waiting on a socket that is already
    // disconnected would not succeed.
    if (peer->state() == QAbstractSocket::ConnectedState) peer->waitForDisconnected(5000);
    EXPECT_EQ(peer->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(peer->readAll(), QByteArray());
  }
}

TEST(CheckReachable, FailuresAreFalse) {
  QTcpServer probe_port;
  ASSERT_TRUE(probe_port.listen(QHostAddress::LocalHost, 0));
  // The port was free a moment ago and nothing listens on it after close(), so connecting to it is
  // refused.
  const int closed = probe_port.serverPort();
  probe_port.close();

  QElapsedTimer clock;
  clock.start();
  // A refused connection ends the attempt at once, not after the long time-out.
  EXPECT_FALSE(check_reachable(QStringLiteral("127.0.0.1"), closed, 60.0));
  // Half of the 60 seconds allowed, so waiting out the time-out would fail here.
  EXPECT_LT(clock.elapsed(), 30000);

  // The .invalid domain is reserved and does not resolve.
  EXPECT_FALSE(check_reachable(QStringLiteral("nonexistent.invalid"), 3200, 2.0));
  EXPECT_FALSE(check_reachable(QString(), 3200));
  // These lie just outside 0 to 65535, plus INT_MAX, which reach_target gives for a port with too
  // many digits.
  for (int port : {-1, 65536, INT_MAX}) EXPECT_FALSE(check_reachable(QStringLiteral("127.0.0.1"), port));
  // A time-out that is not a number or is negative must give false as well.
  EXPECT_FALSE(check_reachable(QStringLiteral("127.0.0.1"), closed, std::nan("")));
  EXPECT_FALSE(check_reachable(QStringLiteral("127.0.0.1"), closed, -1.0));
}

TEST(CheckReachable, ListenerThatNeverAcceptsTimesOut) {
  // A listening socket whose queue is full drops new handshakes, like a silent server.
  QTcpServer server;
  server.setListenBacklogSize(0);
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  // Connections that are not accepted stay in the listen queue and take up its places.
  server.pauseAccepting();
  // The sockets must stay alive to keep the queue full. A list also builds each one in place,
  // which matters because a QTcpSocket cannot be copied.
  std::list<QTcpSocket> fillers;
  for (int i = 0; i < 64; ++i) {
    QTcpSocket& s = fillers.emplace_back();
    s.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The first socket that fails to connect within 300 ms shows that the queue is full. It is
    // also the last in the list, which the check after the loop relies on.
    if (!s.waitForConnected(300)) break;
  }
  ASSERT_NE(fillers.back().state(), QAbstractSocket::ConnectedState) << "the queue never filled";
  EXPECT_FALSE(check_reachable(QStringLiteral("127.0.0.1"), server.serverPort(), 0.5));
}
