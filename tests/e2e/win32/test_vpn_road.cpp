// The road through the VPN in the program's real window: the server does not answer, the
// user picks "Connect VPN", the fake VPN client really runs (or its window opens), and SAP
// GUI, the fake one started for real, follows once the server answers.
#include "sap_world.h"

#include "fake_vpn_programs.h"
#include "platform/top_windows.h"
#include "real_window.h"
#include "ui/main/status_line.h"
#include "ui/scripted_boxes.h"
#include "ui/vpn/vpn_helper.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include <windows.h>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

// Runs the main window inside the test process against a fake VPN client that is a process of its
// own. A test installs and scripts that client, opens the window on a world whose server port is
// closed, then searches for the connection and presses "Connect VPN". Results are read from the
// assistant windows, the client's recorded arguments and input, and the start log of the fake SAP
// GUI. The client has to be in place before the connect, and world.serve() decides when the server
// answers.
struct VpnRoadWine : ::testing::Test, FakeVpnPrograms {
  void TearDown() override {
    if (window) window->on_close();
    window.reset();
    // Objects handed to deleteLater wait for an event loop, and none runs here any more, so their
    // deletion is forced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& w : platform::top_level_windows())
      if (w.title == QLatin1String("Cisco Secure Client")) platform::request_close(w.handle);
    // The world's destructor removes only the logon password, so the VPN secret is removed here.
    cred_del(vpn_key(kCid));
  }

  // The world with VPN details on the profile; `user` empty: the assisted way.
  void open(const QString& vpn_user) {
    // Comes first because it writes the whole file; the VPN details are then patched in.
    world.write_data("auto");
    QJsonObject doc = read_json_file(world.path);
    QJsonObject profiles = doc["profiles"].toObject();
    QJsonObject profile = profiles[kCid].toObject();
    profile["vpn"] = QJsonObject{{"client", "Cisco Secure Client"}, {"url", "vpn.example.com"}, {"user", vpn_user}};
    // Qt's JSON objects are values, so the changed copy has to be put back at each level: profile
    // into profiles, then profiles into doc.
    profiles[kCid] = profile;
    doc["profiles"] = profiles;
    write_file(world.path, QJsonDocument(doc).toJson());
    cred_set(vpn_key(kCid), QStringLiteral("bob-pw"));

    window = open_real_window(world, ops);
  }
  void connect_through_vpn() {
    // Created before Enter is sent, so its timer is already polling when the dialog opens, even if
    // the dialog blocks in an event loop of its own.
    ChoiceAnswer vpn("Connect VPN");
    search_and_enter(*window, kName);
    EXPECT_TRUE(wait_until([&] { return vpn.seen; }, 10000));
  }
  // Skips helpers that are closing or hidden, since they can still be children of the window.
  QList<VpnHelper*> helpers() const {
    QList<VpnHelper*> out;
    for (VpnHelper* h : window->findChildren<VpnHelper*>())
      if (!h->closing() && h->isVisible()) out << h;
    return out;
  }
  // Counts occurrences of the word, not lines. A missing file means nothing has started yet and
  // gives 0.
  int sap_starts() const {
    QFile f(world.sap + "/starts.log");
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("start")) : 0;
  }
  QString status() const { return window->status_line().text(); }

  SapWorld world;
  ScriptedBoxes boxes;
  platform::FileOps ops;
  std::unique_ptr<BrenvikApp> window;
};

}  // namespace

TEST_F(VpnRoadWine, UnattendedClientThenSapOnceTheServerAnswers) {
  install(root2_, kCiscoCli);
  control({{"stdout", "  >> state: Connected\n"}});
  open("bob");
  connect_through_vpn();

  ASSERT_TRUE(wait_until([&] { return !helpers().isEmpty(); }, 20000)) << status().toStdString();
  EXPECT_EQ(status(), "VPN connected.");
  EXPECT_EQ(recorded_args(), QStringList{"-s"});
  // Address, user and password reach the client through standard input; its one argument is "-s",
  // so the password stays off the command line.
  EXPECT_EQ(record().value("stdin").toString(), "connect vpn.example.com\nbob\nbob-pw\ny\nexit\n");
  EXPECT_EQ(helpers().front()->target(), (ReachTarget{"127.0.0.1", world.port}));
  QTest::qWait(4000);  // one probe of the closed port
  EXPECT_EQ(sap_starts(), 0);

  world.serve();
  ASSERT_TRUE(wait_until([&] { return sap_starts() > 0; }, 15000));
  ASSERT_TRUE(wait_until([&] { return !world.fake_received().isEmpty(); }, 20000)) << world.log_bytes().toStdString();
  EXPECT_EQ(world.fake_received()["password"].toString(), world.password);
  // Leaves time for a further probe of the now open port, which must not start SAP GUI a second
  // time.
  QTest::qWait(4000);
  EXPECT_EQ(sap_starts(), 1);
  EXPECT_TRUE(helpers().isEmpty());
  EXPECT_EQ(world.files_with_password(), QStringList());
  // The search above looks for the SAP password only, so the VPN password needs its own check.
  EXPECT_EQ(read_file(world.path).contains("bob-pw"), false);
}

// Without a VPN user the client's own window opens; the assistant comes up beside it
// without taking the focus from it.
TEST_F(VpnRoadWine, AssistedWayOpensTheClientWindowAndLeavesItFocused) {
  install(root2_, "Cisco/Cisco Secure Client/UI/csc_ui.exe");
  control({{"no_stdin", true}, {"window", "Cisco Secure Client"}, {"window_ms", 30000}});
  open("");
  connect_through_vpn();

  platform::TopWindow client;
  ASSERT_TRUE(wait_until(
      [&] {
        for (const auto& w : platform::top_level_windows())
          if (w.visible && w.title == QLatin1String("Cisco Secure Client")) client = w;
        return client.handle != 0 && !helpers().isEmpty();
      },
      20000))
      << "client window " << client.handle << ", status " << status().toStdString();
  EXPECT_EQ(record().value("program").toString(), "csc_ui.exe");
  EXPECT_EQ(recorded_args(), QStringList());
  VpnHelper* helper = helpers().front();
  EXPECT_TRUE(helper->findChild<Label*>("note") == nullptr) << "the client's window opened: no note";
  // Gives a late activation time to happen, so that a stolen focus would show up in the checks
  // below.
  QTest::qWait(500);
  const auto foreground = platform::system_desktop().foreground_window();
  EXPECT_EQ(foreground, client.handle) << "the assistant took the focus";
  EXPECT_FALSE(helper->isActiveWindow());
  // It stays above the client's window all the same.
  const auto own = static_cast<std::uintptr_t>(helper->winId());
  EXPECT_TRUE(GetWindowLongPtrW(reinterpret_cast<HWND>(own), GWL_EXSTYLE) & WS_EX_TOPMOST);
  std::vector<std::uintptr_t> z;
  for (const auto& w : platform::top_level_windows()) z.push_back(w.handle);
  // Relies on the windows being listed from top to bottom: a smaller index lies higher, so 0
  // against 3 passes. If the assistant is not listed, its index is the list's size and the
  // comparison fails.
  const auto at = [&z](std::uintptr_t h) { return std::find(z.begin(), z.end(), h) - z.begin(); };
  EXPECT_LT(at(own), at(client.handle)) << "the assistant is below the client's window";
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot_dir() + "/e2e_vpn_assistant.png"));
  // The server was never started in this test, so SAP GUI must not have been either.
  EXPECT_EQ(sap_starts(), 0);
}
