/*
 * Checks the VPN client code against a fake program copied into temporary program-files roots. The
 * table tests cover the plain text steps: sorting a client name into a family, cutting the host
 * out of an address and masking the tail of the output. The fixture tests set up roots and
 * installed programs first, tell the fake through control how to behave, and then call
 * vpn_connect_cli or vpn_open_gui. What the fake received is read back from its record, so control
 * has to come before the call and record after it.
 */
#include "net/vpn_clients.h"

#include "fake_vpn_programs.h"
#include "platform/system.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace kelmarin;

namespace {

// The fake client in a temporary program-files tree.
class VpnClients : public ::testing::Test, public test::FakeVpnPrograms {};

using test::kCiscoCli;
// Both paths are relative to a program-files root. They must match a place the lookup searches, or
// the installed fake is never found.
const QString kCheckPointCli = QStringLiteral("CheckPoint/Endpoint Connect/trac.exe");
const QString kIvantiCli = QStringLiteral("Common Files/Pulse Secure/Integration/pulselauncher.exe");

}  // namespace

TEST(VpnKind, ClassifiesClientNames) {
  // Matching ignores case and accepts "Check Point" with or without its blank. A name of no known
  // family gives an empty text, not an error.
  const std::pair<const char*, const char*> cases[] = {
      {"Cisco Secure Client (AnyConnect)", "cisco"},
      {"Check Point", "checkpoint"},
      {"Ivanti / Pulse Secure", "ivanti"},
      {"FortiClient", "forti"},
      {"GlobalProtect", "globalprotect"},
      {"PALO ALTO", "globalprotect"},
      {"CHECKPOINT VPN", "checkpoint"},
      {"Pulse Secure Client", "cisco"},  // "cisco" is tried first and owns "secure client"
      {"OpenVPN", ""},
      {"SonicWall NetExtender", ""},
      {"Citrix", ""},
      {"Web / SSL portal", ""},
      {"Other", ""},
      {"", ""},
  };
  for (const auto& [name, kind] : cases)
    EXPECT_EQ(vpn_kind(QString::fromUtf8(name)), QString::fromLatin1(kind)) << name;
}

TEST(VpnHost, NetworkLocationOrTrimmedText) {
  const std::pair<const char*, const char*> cases[] = {
      {"  https://vpn.example.com:8443/remote/login?x=1  ", "vpn.example.com:8443"},
      {"https://user@vpn.example.com#frag", "user@vpn.example.com"},
      {"vpn.example.com/", "vpn.example.com"},
      {"//vpn.example.com//", "vpn.example.com"},
      {"https:///path/", "https:///path"},                     // empty network location: the text itself
      {"1http://vpn.example.com", "1http://vpn.example.com"},  // not a scheme
      {"://vpn.example.com", "://vpn.example.com"},
      {"", ""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(_vpn_host(QString::fromUtf8(url)), QString::fromUtf8(host)) << url;
}

TEST(VpnOutputTail, LastThreeLinesMasked) {
  // Each row holds the output, the password and the expected tail. Empty lines at the end are
  // dropped, but one in the middle still counts: "a", "" and "b" joined by single blanks give the
  // two blanks in "a  b". The mask has five stars whatever the password's length. It has to come
  // before the split into lines: in the last row the masked text has three lines, but unmasked it
  // would have four and lose its "a".
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"one\ntwo\nthree\nfour\nfive\n\n\n", "", "three four five"},
      {"  a  \r\n\r\n  b\r\n", "", "a  b"},
      {"x\x0b"
       "y\x1c"
       "z\xe2\x80\xa8w",
       "", "y z w"},  // every kind of line break
      {"\n\n", "", ""},
      {"pw=s3cret\nagain s3cret s3cret", "s3cret", "pw=***** again ***** *****"},
      {"Secret stays", "secret", "Secret stays"},  // case-sensitive
      // Blanks at the password's ends or a line break inside it are no way around the mask.
      {"ok\necho: s3cret ", "s3cret ", "ok echo: *****"},
      {"a\npw: two\nlines\nb", "two\nlines", "a pw: ***** b"},
  };
  for (const auto& [out, pw, tail] : cases)
    EXPECT_EQ(vpn_output_tail(QString::fromUtf8(out), QString::fromUtf8(pw)), QString::fromUtf8(tail)) << out;
}

TEST_F(VpnClients, ProgramFilesRootsAndSearchOrder) {
  // A null root is skipped and a repeated one is listed once, at its first place.
  set_roots(root1_, QString(), root1_);
  EXPECT_EQ(pf_roots(), QStringList{root1_});
  set_roots(root1_, root2_, root2_);
  EXPECT_EQ(pf_roots(), (QStringList{root1_, root2_}));

  // The newer client's path wins even when it exists only under the second root.
  install(root1_, QStringLiteral("Cisco/Cisco AnyConnect Secure Mobility Client/vpncli.exe"));
  const QString newer = install(root2_, kCiscoCli);
  // The assertion ends the test when nothing is found, because the next line dereferences the
  // optional. Canonical paths are compared so that a link or a different spelling of the temporary
  // folder makes no difference.
  ASSERT_TRUE(_vpn_cli(QStringLiteral("cisco")));
  EXPECT_EQ(QFileInfo(*_vpn_cli(QStringLiteral("cisco"))).canonicalFilePath(), QFileInfo(newer).canonicalFilePath());

  // Only regular files count.
  QDir().mkpath(root1_ + QStringLiteral("/CheckPoint/Endpoint Connect/trac.exe"));
  // The line above made a folder with the program's name, so a bare check for existence would find
  // a client here.
  EXPECT_FALSE(_vpn_cli(QStringLiteral("checkpoint")));
  EXPECT_FALSE(vpn_supports_auto(QStringLiteral("Check Point")));
  EXPECT_TRUE(vpn_supports_auto(QStringLiteral("Cisco Secure Client")));

  // A window-only family never connects unattended, even when installed.
  install(root2_, QStringLiteral("Fortinet/FortiClient/FortiClient.exe"));
  EXPECT_TRUE(_vpn_gui(QStringLiteral("forti")));
  EXPECT_FALSE(vpn_supports_auto(QStringLiteral("FortiClient")));
  // The window program and the command-line program are looked up separately, so the answer is
  // "no_cli" although FortiClient.exe is there.
  EXPECT_EQ(vpn_connect_cli(QStringLiteral("FortiClient"), "vpn", "u", "p").text, QStringLiteral("no_cli"));

  set_roots(QString(), QString(), QString());
  EXPECT_TRUE(pf_roots().isEmpty());
  // The same name was supported a few lines earlier. The lookup must therefore follow the current
  // roots and not a remembered result.
  EXPECT_FALSE(vpn_supports_auto(QStringLiteral("Cisco Secure Client")));
  const VpnResult none = vpn_connect_cli(QStringLiteral("Cisco Secure Client"), "vpn", "u", "p");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.text, QStringLiteral("no_cli"));
}

TEST_F(VpnClients, CiscoScriptOnStandardInput) {
  install(root2_, kCiscoCli);
  struct Case {
    QString url, group;
    QString script;
  };
  // A group adds a line between the address and the user; without one the line is left out, not
  // sent empty. The quote in the password arrives unchanged, since standard input needs no
  // quoting. An empty address still gives "connect " with its blank.
  const Case cases[] = {
      {QStringLiteral(" https://vpn.example.com/ "), QStringLiteral("SAP Team"),
       QStringLiteral("connect vpn.example.com\nSAP Team\nalice\np\"w d\ny\nexit\n")},
      {QString(), QString(), QStringLiteral("connect \nalice\np\"w d\ny\nexit\n")},
  };
  for (const Case& c : cases) {
    // The fake prints the password back so that the text of a successful result is tested for
    // masking too.
    control({{"stdout", "Connecting...\n  >> state: CONNECTED\nVPN> p\"w d\n"}, {"exit", 2}});
    const VpnResult r = vpn_connect_cli(QStringLiteral("AnyConnect"), c.url, QStringLiteral("alice"),
                                        QStringLiteral("p\"w d"), c.group, 30);
    // Connected by its output even though the exit code says otherwise.
    EXPECT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(r.text, QStringLiteral("Connecting... >> state: CONNECTED VPN> *****"));
    // The password travels in the script, so the command line carries the switch alone.
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("-s")});
    EXPECT_EQ(record().value("stdin").toString(), c.script);
  }
  // "Disconnected" contains the letters of "connected", so a loose search in the output would take
  // this failure for a success.
  control({{"stdout", "state: Disconnected"}, {"stderr", "error: login failed"}});
  const VpnResult failed = vpn_connect_cli(QStringLiteral("Cisco"), "vpn", "alice", "pw", "", 30);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.text, QStringLiteral("state: Disconnectederror: login failed"));  // nothing in between
}

TEST_F(VpnClients, CheckPointArgumentsAndSuccessTest) {
  install(root1_, kCheckPointCli);
  control({{"stdout", "Connection was successfully established\n"}, {"exit", 0}});
  // A blank forces quotes around the password on a Windows command line, where a backslash at the
  // end would escape the closing quote unless it is doubled. The empty address and user must still
  // arrive as arguments of their own, or the options would shift. The group "G" is not passed on.
  VpnResult r = vpn_connect_cli(QStringLiteral("Check Point"), QString(), QString(), QStringLiteral("a b\\"), "G", 30);
  EXPECT_TRUE(r.ok) << r.text.toStdString();
  EXPECT_EQ(recorded_args(), (QStringList{"connect", "-s", "", "-u", "", "-p", "a b\\"}));
  EXPECT_EQ(record().value("stdin").toString(), QString());  // no input at all

  // Each row meets only half of the rule: "Connected." has exit code 0 but no word of success, and
  // "SUCCESS" comes with exit code 1. Both halves are needed for ok.
  const std::tuple<const char*, int> failures[] = {{"Connected.", 0}, {"SUCCESS", 1}};
  for (const auto& [out, code] : failures) {
    control({{"stdout", out}, {"exit", code}});
    r = vpn_connect_cli(QStringLiteral("checkpoint"), "https://vpn.example.com:443/x", "bob", "pw", "", 30);
    EXPECT_FALSE(r.ok) << out;
    EXPECT_EQ(r.text, QString::fromLatin1(out));
    EXPECT_EQ(recorded_args(), (QStringList{"connect", "-s", "vpn.example.com:443", "-u", "bob", "-p", "pw"}));
  }
}

TEST_F(VpnClients, IvantiAddressAndRealm) {
  install(root2_, QStringLiteral("Common Files/Ivanti Secure Access Client/Integration/pulselauncher.exe"));
  struct Case {
    QString url, group;
    int exit;
    QStringList args;
  };
  const Case cases[] = {
      {QStringLiteral("  https://vpn.example.com/ra  "),
       QStringLiteral("Staff"),
       0,
       {"-url", "  https://vpn.example.com/ra  ", "-u", "carol", "-p", "pw", "-r", "Staff"}},
      {QStringLiteral(" vpn.example.com/ "),
       QString(),
       0,
       {"-url", "https://vpn.example.com", "-u", "carol", "-p", "pw"}},
      {QString(), QString(), 3, {"-url", "https://", "-u", "carol", "-p", "pw"}},
  };
  for (const Case& c : cases) {
    control({{"stdout", "done"}, {"exit", c.exit}});
    // The worker writes this through a reference and the test reads it only after join, so the two
    // threads never use it at once.
    VpnResult r;
    // Runs on a worker thread, as the VPN start does.
    std::thread worker([&] {
      r = vpn_connect_cli(QStringLiteral("Ivanti / Pulse Secure"), c.url, QStringLiteral("carol"), QStringLiteral("pw"),
                          c.group, 30);
    });
    worker.join();
    // The printed "done" says nothing about success, so here the exit code alone decides.
    EXPECT_EQ(r.ok, c.exit == 0);
    EXPECT_EQ(r.text, QStringLiteral("done"));
    EXPECT_EQ(recorded_args(), c.args);
  }
}

TEST_F(VpnClients, HangingClientIsKilledAtTheTimeOut) {
  install(root2_, kIvantiCli);
  const QString beat = base_ + QStringLiteral("/heartbeat");
  control({{"hang", beat}});
  const VpnResult r = vpn_connect_cli(QStringLiteral("Pulse"), "vpn", "u", "pw", "", 1.0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, QStringLiteral("timeout"));
  // Without this check a client that never ran would pass: a missing file has size 0 both times,
  // which looks like a heartbeat that stopped.
  ASSERT_TRUE(QFileInfo::exists(beat)) << "the client never ran";
  // A killed client no longer beats.
  const qint64 size = QFileInfo(beat).size();
  // The pause must be longer than the gap between two beats. The size is then read through a new
  // QFileInfo, because an existing one may answer from its cache.
  QThread::msleep(400);
  EXPECT_EQ(QFileInfo(beat).size(), size);
}

TEST_F(VpnClients, ClientThatCannotStart) {
  const QString path = root1_ + QLatin1Char('/') + kCiscoCli;
  QDir().mkpath(QFileInfo(path).path());
  // The file exists under the right name, so the lookup succeeds and only the start fails. The
  // result must carry a message of its own, distinct from "no_cli" and "timeout".
  test::write_file(path, "not a program");
  const VpnResult r = vpn_connect_cli(QStringLiteral("Cisco"), "vpn", "u", "pw", "", 30);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.text.isEmpty());
  EXPECT_NE(r.text, QStringLiteral("no_cli"));
  EXPECT_NE(r.text, QStringLiteral("timeout"));
}

TEST_F(VpnClients, OpensTheWindowProgram) {
  EXPECT_FALSE(vpn_open_gui(QStringLiteral("GlobalProtect")));  // not installed
  EXPECT_FALSE(vpn_open_gui(QStringLiteral("OpenVPN")));        // no family
  install(root1_, QStringLiteral("Palo Alto Networks/GlobalProtect/PanGPA.exe"));
  control({{"no_stdin", true}});
  ASSERT_TRUE(vpn_open_gui(QStringLiteral("GlobalProtect")));
  // The window program is not waited for, so its record is polled, 200 times 50 ms or about ten
  // seconds. If nothing arrives, the record stays empty and the next check fails.
  for (int i = 0; i < 200 && record().isEmpty(); ++i) QThread::msleep(50);
  EXPECT_EQ(record().value("program").toString(), QStringLiteral("PanGPA.exe"));
  EXPECT_TRUE(recorded_args().isEmpty());
}
