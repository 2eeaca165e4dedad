// The update check wired into the real main window: the bar in the window's row below the
// status line, and the closing step after a started package or during a hung download.
#include "ui/main/window_update_fixture.h"

#include <QElapsedTimer>
#include <QGridLayout>

namespace kelmarin::test {
namespace {

TEST_F(WindowUpdateTest, AStartedPackageClosesTheWindowInItsNormalWay) {
  offer_package("Setup.exe", "MZ installer");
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
