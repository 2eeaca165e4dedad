// The program's real window with every part as the program makes it, on the real Credential
// Manager, the real process start and the real desktop, against the fake SAP GUI: each
// connect outcome with its texts, the data file after it, and the password nowhere but in
// the vault. The window automation runs on a faster clock, so its 40- and 25-second limits
// take a few seconds here.
#include "sap_world.h"

#include "real_window.h"
#include "ui/main/status_line.h"
#include "ui/scripted_boxes.h"

#include <chrono>
#include <thread>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

// The real clock, run `factor` times faster: pauses are shorter, limits come sooner.
class FastClock final : public platform::Clock {
 public:
  explicit FastClock(double factor) : factor_(factor) { t_.start(); }
  double now() override { return t_.nsecsElapsed() / 1e9 * factor_; }
  void sleep(double seconds) override {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(seconds / factor_ * 1e6)));
  }
  QDateTime local_time() override { return QDateTime::currentDateTime(); }

 private:
  double factor_;
  QElapsedTimer t_;
};

struct WindowConnect : ::testing::Test {
  void TearDown() override {
    if (window) {
      window->on_close();
      window.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void open(double clock_factor) {
    clock = std::make_unique<FastClock>(clock_factor);
    window = open_real_window(world, ops);
    window->parts().connect->seams.automation.clock = clock.get();
  }
  void search_and_enter(const QString& text) { test::search_and_enter(*window, text); }
  QString status() const { return (window->status_line().error() ? "! " : "") + window->status_line().text(); }
  // Every status text in turn while waiting for `done`.
  bool watch_status(const std::function<bool()>& done, int ms) {
    return wait_until(
        [&] {
          if (statuses.isEmpty() || statuses.back() != status()) statuses << status();
          return done();
        },
        ms);
  }
  void close_window() {
    window->on_close();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void expect_password_only_in_vault(const QStringList& allowed = {"logon_received.json"}) {
    EXPECT_EQ(cred_get(pw_key(kCid, kLid)), world.password);
    EXPECT_EQ(world.files_with_password(allowed), QStringList());
  }

  SapWorld world;
  ScriptedBoxes boxes;
  platform::FileOps ops;
  std::unique_ptr<FastClock> clock;
  std::unique_ptr<BrenvikApp> window;
  QStringList statuses;
};

const QString kOpenedPrefix = QStringLiteral("Opened: Kelmarin E2E Dev (E2E)  •  ");

}  // namespace

TEST_F(WindowConnect, SapGuiNotInstalledAsksAndStartsNothing) {
  world.write_data("auto", false);
  world.serve();
  open(1);
  const QJsonObject before = world.data_on_disk();
  search_and_enter(kName);
  ASSERT_TRUE(wait_until([&] { return !boxes.calls.empty(); }, 5000));
  EXPECT_EQ(boxes.kinds(), QStringList{"ask"});
  EXPECT_EQ(boxes.calls[0].text, "sapshcut.exe not found.\nOpen Settings?");
  QTest::qWait(1000);
  EXPECT_FALSE(world.started());
  // Connect's quiet save of the Logon tab may write the record's defaults; nothing it held
  // changes and no stamp is added.
  const QJsonObject after = world.data_on_disk();
  EXPECT_EQ(after["settings"], before["settings"]);
  const QJsonObject login_before = before["profiles"][kCid]["logins"].toArray().at(0).toObject();
  const QJsonObject login_after = world.login_on_disk();
  for (auto it = login_before.begin(); it != login_before.end(); ++it)
    EXPECT_EQ(login_after[it.key()], it.value()) << it.key().toStdString();
  for (const char* stamp : {"last_connected", "last_ts", "last_fail_ts"}) EXPECT_FALSE(login_after.contains(stamp));
  close_window();
  expect_password_only_in_vault();
}

TEST_F(WindowConnect, NoLogonWindowEverIsReportedAndLogged) {
  world.scenario({{"logon", "none"}});
  world.write_data("auto");
  world.serve();
  open(10);
  search_and_enter(kName);
  const QString failed =
      "! Kelmarin E2E Dev: automatic logon failed – logon window not found (details: kelmarin_debug.log). Enter the "
      "password manually or choose 'Command line (-pw)' for this profile.";
  ASSERT_TRUE(watch_status([&] { return status() == failed; }, 20000)) << statuses.join("\n").toStdString();
  ASSERT_GE(statuses.size(), 2);
  EXPECT_TRUE(statuses.filter(kOpenedPrefix).value(0).endsWith("  •  waiting for logon window..."))
      << statuses.join("\n").toStdString();
  EXPECT_TRUE(world.started());
  EXPECT_FALSE(world.fake_args()["raw"].toString().contains(world.password));
  const QByteArray log = world.log_bytes();
  EXPECT_TRUE(log.contains("  SID=E2E ===\r\nNo new SAP window was seen.\r\n")) << log.toStdString();
  // The watch that follows finds nothing to judge: no failure mark.
  EXPECT_TRUE(wait_until([&] { return world.log_bytes().contains("watch SID=E2E -> unknown"); }, 10000));
  QTest::qWait(300);
  const QJsonObject login = world.login_on_disk();
  EXPECT_FALSE(login["last_ts"].toString().isEmpty());
  EXPECT_FALSE(login.contains("last_fail_ts"));
  EXPECT_EQ(status(), failed);
  close_window();
  expect_password_only_in_vault();
}

TEST_F(WindowConnect, WrongPasswordSetsTheMarkAndTheNextConnectAsks) {
  world.scenario({{"session_title", "SAP"}});
  world.write_data("auto");
  world.serve();
  open(5);
  search_and_enter(kName);
  const QString failed = "! Kelmarin E2E Dev: the logon seems to have failed. The saved password may be outdated.";
  ASSERT_TRUE(watch_status([&] { return status() == failed; }, 30000)) << statuses.join("\n").toStdString();
  EXPECT_EQ(world.fake_received()["password"].toString(), world.password);
  EXPECT_TRUE(statuses.contains("Logged on: Kelmarin E2E Dev (E2E)")) << statuses.join("\n").toStdString();
  const QString mark = world.login_on_disk()["last_fail_ts"].toString();
  EXPECT_FALSE(mark.isEmpty());
  EXPECT_TRUE(world.log_bytes().contains("watch SID=E2E -> fail"));
  world.close_sap_windows();

  // The next connect asks before the password is tried again; Cancel keeps everything.
  world.scenario({});
  ChoiceAnswer cancel("Cancel");
  window->search->clear();
  search_and_enter(kName);
  ASSERT_TRUE(wait_until([&] { return cancel.seen; }, 10000));
  EXPECT_TRUE(cancel.heading_and_message.contains("Your user could get locked"));
  EXPECT_TRUE(cancel.heading_and_message.contains("The last logon with this profile failed"));
  QTest::qWait(1500);
  EXPECT_FALSE(world.started());
  EXPECT_EQ(world.login_on_disk()["last_fail_ts"].toString(), mark);
  close_window();
  EXPECT_EQ(world.login_on_disk()["last_fail_ts"].toString(), mark);
  expect_password_only_in_vault();
}

TEST_F(WindowConnect, CommandLineMethodHandsThePasswordOverExactly) {
  world.password = QStringLiteral("  pass word \\");  // blanks at both ends, inside, and a backslash last
  world.write_data("cmdline");
  world.serve();
  open(5);
  search_and_enter(kName);
  ASSERT_TRUE(watch_status([&] { return world.log_bytes().contains("watch SID=E2E -> ok"); }, 30000))
      << statuses.join("\n").toStdString() << world.log_bytes().toStdString();
  EXPECT_EQ(world.fake_received()["cmdline_pw"].toString(), world.password);
  EXPECT_EQ(world.fake_args()["args"].toVariant().toStringList().value(5), "-pw=" + world.password);
  QTest::qWait(300);
  EXPECT_TRUE(status().startsWith(kOpenedPrefix)) << status().toStdString();
  EXPECT_FALSE(status().contains("waiting")) << "no fill follows";
  const QJsonObject login = world.login_on_disk();
  EXPECT_FALSE(login["last_ts"].toString().isEmpty());
  EXPECT_FALSE(login.contains("last_fail_ts"));
  close_window();
  // The fake's own records hold the line it was given; nothing of the program's does.
  expect_password_only_in_vault({"logon_received.json", "sapshcut_args.json"});
}
