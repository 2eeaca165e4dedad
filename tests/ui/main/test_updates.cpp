// The update check wired into the real main window: the bar in the window's row below the
// status line, and the closing step after a started package or during a hung download.
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_detached_start.h"
#include "ui/look/info_bar.h"
#include "ui/main/shell_fixture.h"
#include "update/update_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QThread>

namespace kelmarin::test {
namespace {

struct WindowUpdateTest : ShellTest {
  static void SetUpTestSuite() { set_extra_ca_for_testing({test_pki().ca()}); }
  static void TearDownTestSuite() { set_extra_ca_for_testing({}); }

  void open_with_updates() {
    BrenvikApp& w = open();
    w.store().set_setting(QStringLiteral("update_url"), server.url(QStringLiteral("/u")).toStdString());
    w.parts().updates = std::make_unique<Updates>(w, UpdateSeams{&clock, &starter, QStringLiteral("/sys32"), 2000});
  }
  // Turns the window's clock (its queue pump) until `done` holds; the workers run for real.
  bool pump_until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > 10000) return false;
      advance_clock_for_testing(150);
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    return true;
  }
  InfoBar* bar() const { return window->parts().updates->service().update_bar(); }
  PushButton* update_button() const { return window->parts().updates->service().update_button(); }

  TestServer server{&test_pki()};
  ScopedTempFolder temp{temp_dir() + QStringLiteral("/tmp")};
  platform::fake::FakeClock clock;
  platform::fake::RecordingDetachedStarter starter;
};

TEST_F(WindowUpdateTest, AStartedPackageClosesTheWindowInItsNormalWay) {
  const QByteArray package = "MZ installer";
  server.route("/u/Setup.exe", HttpReply::ok(package));
  server.route("/u/latest.json", HttpReply::ok(R"({"version": "99.1", "url": ")" + server.url("/u/Setup.exe").toUtf8() +
                                               R"(", "sha256": ")" + sha256_hex(package).toUtf8() + R"("})"));
  open_with_updates();
  start();  // the second start-up step schedules the automatic check
  ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }));
  QLayoutItem* row3 = window->root_grid->itemAtPosition(3, 0);
  ASSERT_NE(row3, nullptr);
  ASSERT_NE(row3->layout(), nullptr);
  EXPECT_EQ(row3->layout()->itemAt(0)->widget(), bar());

  update_button()->click();
  ASSERT_TRUE(pump_until([&] { return window->closed(); }));
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_EQ(starter.starts()[0].args, (QStringList{"/SILENT", "/SP-", "/NOCANCEL"}));
  EXPECT_TRUE(log.contains("quit"));
  const Json disk = on_disk();
  EXPECT_FALSE(disk["settings"]["geometry"].get<std::string>().empty());
  EXPECT_EQ(disk["settings"]["update_last_check"], "2024-03-05T14:07:09");
}

TEST_F(WindowUpdateTest, ClosingDuringAHungDownloadReturnsAtOnce) {
  HttpReply hung = HttpReply::ok(QByteArray(4096, 'x'));
  hung.stall_after = 1;
  server.route("/u/hung.exe", hung);
  server.route("/u/latest.json", HttpReply::ok(R"({"version": "99.1", "url": ")" + server.url("/u/hung.exe").toUtf8() +
                                               R"(", "sha256": "00"})"));
  open_with_updates();
  start();
  window->parts().updates->schedule_update_check(true);
  ASSERT_TRUE(pump_until([&] { return update_button() != nullptr; }));
  update_button()->click();
  ASSERT_TRUE(
      pump_until([&] { return server.request_count() >= 2 && server.requests().back().path == "/u/hung.exe"; }));
  QElapsedTimer t;
  t.start();
  window->on_close();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_TRUE(log.contains("quit"));
  EXPECT_TRUE(starter.starts().empty());
}

}  // namespace
}  // namespace kelmarin::test
