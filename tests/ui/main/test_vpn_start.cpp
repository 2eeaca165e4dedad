// The VPN start of the main window with the real list and details panel, the fake vault,
// and the fake client programs in a temporary program-files tree. The unattended connect
// and the browser are scripted; the assistants' probes are held until the test answers.
#include "details_fixture.h"
#include "fake_vpn_programs.h"

#include "ui/look/labels.h"
#include "ui/main/reach_row.h"
#include "ui/main/status_line.h"
#include "ui/main/vpn_start.h"
#include "ui/main/vpn_tab.h"

#include <QApplication>

#include <condition_variable>
#include <mutex>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

const ReachTarget DEV_HOP{QStringLiteral("h-dev"), 3200};

// The client run, the browser and the probes are replaced through the seams, so a test sees only
// what start_vpn() asks for. The unattended connect runs on a worker thread, and its result
// reaches the window only after settle().
struct VpnStartTest : DetailsTest, FakeVpnPrograms {
  void SetUp() override {
    DetailsTest::SetUp();
    open_details();
    vpn = window->parts().vpn.get();
    ASSERT_TRUE(vpn);
    vpn->seams.connect_cli = [this](const QString& client, const QString& url, const QString& user,
                                    const QString& group, const QString& pw) {
      std::unique_lock lock(mutex);
      // Runs on the worker thread. The call is noted before the wait, so a test can see that the
      // client was started while it still hangs.
      calls << QStringList{client, url, user, group, pw}.join('|');
      held.wait(lock, [this] { return !hold; });
      return result;
    };
    vpn->seams.open_browser = [this](const QString& url) { browser << url; };
    // The callback is never called, so no probe answer changes an assistant while a test looks at
    // it.
    vpn->seams.probe = [this](const ReachTarget& t, std::function<void(bool)>) {
      probes << QStringLiteral("%1:%2").arg(t.host).arg(t.port);
    };
  }
  void TearDown() override {
    // A worker that is still held would never end, so it is released before the wait. The wait
    // comes before the base teardown because the worker uses this fixture's mutex and lists.
    release();
    vpn->wait_for_workers();
    DetailsTest::TearDown();
  }
  void set_vpn(const char* cid, const Json& record) { window->store().profiles()[cid]["vpn"] = record; }
  void set_pw(const QString& cid, const QString& pw) { vault->put({cid + "|vpn@Kelmarin", cid + "|vpn", pw}); }
  void release() {
    {
      // The flag changes under the mutex, so a worker cannot check it, miss the notification and
      // then sleep for good.
      std::lock_guard lock(mutex);
      hold = false;
    }
    held.notify_all();
  }
  // The worker's result through the window's queue.
  void settle() {
    // The workers end first, so their results are already posted when the clock moves on and the
    // window takes them from its queue.
    vpn->wait_for_workers();
    advance_clock_for_testing(150);
  }
  QList<VpnHelper*> helpers() const {
    QList<VpnHelper*> out;
    for (VpnHelper* h : window->findChildren<VpnHelper*>())
      if (!h->closing()) out << h;
    return out;
  }
  QString note_of(VpnHelper* h) const {
    Label* n = h->findChild<Label*>("note");
    // Tells an assistant without a note apart from one whose note is empty.
    return n ? n->text() : QString("<none>");
  }
  // The "! " in front marks an error, so one comparison checks both the text and the error state.
  QString status() const { return (window->status_line().error() ? "! " : "") + window->status_line().text(); }
  void close_helpers() {
    for (VpnHelper* h : helpers()) h->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  VpnStart* vpn = nullptr;
  std::mutex mutex;
  std::condition_variable held;
  bool hold = false;
  VpnResult result{true, "state: Connected"};
  QStringList calls, browser, probes;
};

TEST_F(VpnStartTest, CiscoConnectsUnattended) {
  install(root2_, kCiscoCli);
  set_vpn("s2", {{"client", "Cisco Secure Client"}, {"url", "vpn.dev"}, {"group", "SAP"}, {"user", "bob"}});
  set_pw("s2", "bob-pw");
  ConnectFlow& flow = *window->parts().connect;

  // After a successful connect a target opens the assistant, which keeps the continuation back.
  // Without a target the continuation runs at once, and with neither a target nor a continuation
  // there is no window.
  const struct {
    bool then, target;
    bool helper, ran;
  } cases[] = {{true, true, true, false}, {true, false, false, true}, {false, true, false, false}};
  for (const auto& c : cases) {
    calls.clear();
    // An old "not reachable" result is put in, so the test can see that the connect removes it.
    flow.reach_cache().put(DEV_HOP, false);
    int ran = 0;
    std::function<void()> then;
    if (c.then) then = [&ran] { ++ran; };
    vpn->start_vpn("s2", then, c.target ? std::optional(DEV_HOP) : std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("Connecting VPN with Cisco Secure Client…"));
    settle();
    EXPECT_EQ(calls, QStringList{"Cisco Secure Client|vpn.dev|bob|SAP|bob-pw"});
    EXPECT_EQ(status(), QStringLiteral("VPN connected."));
    EXPECT_FALSE(flow.reach_cache().entry(DEV_HOP)) << "the old result is forgotten";
    EXPECT_EQ(helpers().size(), c.helper ? 1 : 0);
    EXPECT_EQ(ran, c.ran ? 1 : 0);
    if (c.helper) {
      EXPECT_EQ(helpers().front()->target(), DEV_HOP);
      EXPECT_EQ(note_of(helpers().front()), QStringLiteral("<none>"));
    }
    close_helpers();
    EXPECT_EQ(ran, c.ran ? 1 : 0);  // closing the assistant drops the continuation
  }
}

TEST_F(VpnStartTest, UserAndPasswordDecideTheWay) {
  install(root2_, kCiscoCli);
  set_vpn("s1", {{"client", "Cisco"}, {"user", "alice"}});
  set_vpn("s2", {{"client", "Cisco"}, {"user", "bob"}});
  set_pw("s1", "prod-vault");
  set_pw("s2", "dev-vault");

  // A password typed on the VPN tab counts for the connection shown only.
  click(kRow + "s2");
  // The blanks belong to the password and must reach the client untouched.
  panel->vpn().vpn_pw->setText(" typed ");
  for (const char* cid : {"s2", "s1"}) vpn->start_vpn(cid);
  settle();
  calls.sort();  // two workers: either may run first
  // The fields are client, address, user, group and password, so the two gaps are the missing
  // address and group. Neither is needed for an unattended connect here.
  EXPECT_EQ(calls, (QStringList{"Cisco||alice||prod-vault", "Cisco||bob|| typed "}));
  EXPECT_TRUE(helpers().isEmpty());

  // An empty user goes the assisted way although a password exists; so does a missing one.
  calls.clear();
  set_vpn("s1", {{"client", "Cisco"}, {"user", ""}});
  vpn->start_vpn("s1");
  set_vpn("s1", {{"client", "Cisco"}, {"user", "alice"}});
  vault->remove("s1|vpn@Kelmarin");
  vpn->start_vpn("s1");
  settle();
  EXPECT_TRUE(calls.isEmpty());
  // Each of the two starts opens its own assistant, although both are for the same connection.
  EXPECT_EQ(helpers().size(), 2);
}

TEST_F(VpnStartTest, QuickButtonSavesTheTabFirst) {
  install(root2_, kCiscoCli);
  set_vpn("s2", {{"client", "Cisco"}, {"user", "bob"}});
  set_pw("s2", "old");
  click(kRow + "s2");
  panel->vpn().vpn_user->setText("carol");
  panel->vpn().vpn_pw->setText("new-pw");
  // As the window wires it; the test's panel was made after the window's.
  panel->connect_vpn_current = [this] { vpn->connect_vpn_current(); };
  panel->show_reach(false, DEV_HOP);
  ASSERT_TRUE(panel->reach().quick_connects());
  panel->reach().quick_vpn();
  settle();
  // The client gets the user and password just typed, not the stored "bob" and "old", so the tab
  // has to be saved before the connect reads its details.
  EXPECT_EQ(calls, QStringList{"Cisco||carol||new-pw"});
  EXPECT_EQ(stored("s2")["vpn"]["user"], "carol");
  EXPECT_EQ(vault->get("s2|vpn@Kelmarin")->secret, QStringLiteral("new-pw"));
  EXPECT_TRUE(helpers().isEmpty()) << "a connect from the quick button opens no window";
}

TEST_F(VpnStartTest, FailedConnectContinuesWithHelp) {
  install(root2_, kCiscoCli);
  set_vpn("s2", {{"client", "Cisco"}, {"user", "bob"}});
  set_pw("s2", "pw");
  // The client's output is quoted in the message, and an empty output becomes a question mark.
  for (const char* out : {"", "timeout", "login failed *****"}) {
    result = {false, out};
    int ran = 0;
    vpn->start_vpn(
        "s2", [&ran] { ++ran; }, DEV_HOP);
    settle();
    const QString m = QStringLiteral("Could not connect the VPN automatically (%1). Continue in the client window.")
                          .arg(*out ? out : "?");
    EXPECT_EQ(status(), "! " + m);
    ASSERT_EQ(helpers().size(), 1);
    EXPECT_EQ(note_of(helpers().front()), m);
    EXPECT_EQ(ran, 0);
    // After a failure the continuation waits for the user: it runs once, when the client is opened
    // from the assistant.
    helpers().front()->btn_open->click();
    EXPECT_EQ(ran, 1);
    close_helpers();
  }
}

TEST_F(VpnStartTest, AssistedWayOpensTheClientOrTheAddress) {
  install(root1_, "Fortinet/FortiClient/FortiClient.exe");
  control({{"no_stdin", true}});
  const struct {
    Json vpn;
    QStringList browser;
    const char* note;
  } cases[] = {
      {{{"client", "FortiClient"}, {"url", "vpn.dev"}}, {}, "<none>"},
      {{{"client", "OpenVPN"}, {"url", " vpn.example.com "}},
       {"https://vpn.example.com"},
       "OpenVPN was not found on this computer. Please open the client yourself."},
      {{{"url", "http://vpn.example.com/x"}},
       {"http://vpn.example.com/x"},
       "VPN was not found on this computer. Please open the client yourself."},
      // Only web addresses reach the browser.
      {{{"url", "file://server/share/run.exe"}},
       {},
       "VPN was not found on this computer. Please open the client yourself."},
      {{{"client", "GlobalProtect"}},
       {},
       "GlobalProtect was not found on this computer. Please open the client yourself."},
  };
  for (const auto& c : cases) {
    browser.clear();
    set_vpn("s2", c.vpn);
    vpn->start_vpn("s2");
    // No settle() is needed, since the assisted way uses no worker and its window is there when
    // start_vpn() returns.
    EXPECT_EQ(browser, c.browser) << c.vpn.dump();
    ASSERT_EQ(helpers().size(), 1) << c.vpn.dump();
    EXPECT_EQ(note_of(helpers().front()), QString(c.note)) << c.vpn.dump();
    EXPECT_FALSE(helpers().front()->target());
    close_helpers();
  }
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(probes.isEmpty());
}

TEST_F(VpnStartTest, NoDetailsStopsTheConnect) {
  // A user and a group alone do not count as VPN details, as neither a client nor an address is
  // given.
  set_vpn("s2", {{"user", "bob"}, {"group", "g"}});
  int ran = 0;
  vpn->start_vpn(
      "s2", [&ran] { ++ran; }, DEV_HOP);
  settle();
  EXPECT_EQ(status(), QStringLiteral("! No VPN details for this system. You can add them on the VPN tab."));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(helpers().isEmpty());
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(VpnStartTest, SecondPressWhileTheClientRunsStartsNothing) {
  install(root2_, kCiscoCli);
  set_vpn("s2", {{"client", "Cisco"}, {"user", "bob"}});
  set_pw("s2", "pw");
  // Must be set before the start, or the worker could finish before the second press.
  hold = true;
  vpn->start_vpn("s2");
  // The window goes on while the client hangs.
  for (int i = 0; i < 50 && calls.isEmpty(); ++i) QTest::qWait(10);
  advance_clock_for_testing(1000);
  window->set_status("still here");
  EXPECT_EQ(status(), QStringLiteral("still here"));
  EXPECT_TRUE(vpn->connecting("s2"));
  vpn->start_vpn("s2");
  release();
  settle();
  // The second press left no trace, neither a second client run nor one queued for later.
  EXPECT_EQ(calls.size(), 1);
  EXPECT_FALSE(vpn->connecting("s2"));
  EXPECT_EQ(status(), QStringLiteral("VPN connected."));
  // Once it has ended, a new start runs the client again.
  vpn->start_vpn("s2");
  settle();
  // The list was not cleared, so the count is the first run and the new one.
  EXPECT_EQ(calls.size(), 2);
}

}  // namespace
