#pragma once
// The real main window with its real update part on the test server: the manual clock, a
// recording starter, and the user's temporary folder of its own.
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_detached_start.h"
#include "ui/look/info_bar.h"
#include "ui/main/shell_fixture.h"
#include "ui/main/updates.h"
#include "update/update_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <optional>

namespace kelmarin::test {

struct WindowUpdateTest : ShellTest {
  static void SetUpTestSuite() { set_extra_ca_for_testing({test_pki().ca()}); }
  static void TearDownTestSuite() { set_extra_ca_for_testing({}); }

  // The real update part, on the server; by default it starts packages through `starter`.
  void open_with_updates(std::optional<UpdateSeams> seams = std::nullopt) {
    BrenvikApp& w = open();
    w.store().set_setting(QStringLiteral("update_url"), server.url(QStringLiteral("/u")).toStdString());
    w.parts().updates =
        std::make_unique<Updates>(w, seams.value_or(UpdateSeams{&clock, &starter, QStringLiteral("/sys32"), 2000}));
  }
  // Serves `package` at /u/<name> and offers it as a newer version.
  void offer_package(const QByteArray& name, const QByteArray& package) {
    server.route("/u/" + name, HttpReply::ok(package));
    server.route("/u/latest.json", HttpReply::ok(R"({"version": "99.1", "url": ")" +
                                                 server.url("/u/" + name).toUtf8() + R"(", "sha256": ")" +
                                                 sha256_hex(package).toUtf8() + R"("})"));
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

}  // namespace kelmarin::test
