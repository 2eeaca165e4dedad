// The launch thread's body on a scripted desktop, a virtual clock and a recording start.
#include "launch/launch_worker.h"

#include "app/texts.h"
#include "launch/sap_command.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_program_start.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelmarin;
using namespace kelmarin::platform;
using namespace kelmarin::platform::fake;

namespace {

constexpr std::uint32_t CHILD = 0x50010000;
constexpr std::uint32_t DIALOG = 0x94C800C4;
const QString SAPSHCUT = QStringLiteral("C:\\Program Files (x86)\\SAP\\FrontEnd\\SAPgui\\sapshcut.exe");

// Members are built in the order they stand: desk takes clock by reference and sapshcut is
// registered on desk, so clock and desk must stay above what uses them.
struct Scene {
  Scene() { set_ui_language(QStringLiteral("en")); }
  FakeClock clock;
  FakeDesktop desk{clock};
  ProcessNameCache names;
  RecordingStarter starter;
  ProcessId sapshcut = desk.add_process(SAPSHCUT);
  // The default flag in run() reads these when the worker asks, so a test may set them up to the
  // call of run().
  bool maximize = false, minimize = false;
  std::shared_ptr<LaunchStop> stop = std::make_shared<LaunchStop>();
  std::vector<std::function<void()>> posted;
  QStringList reports;

  // Puts up a logon dialog at the given virtual second, with a plain edit, a password edit and a
  // default button. It closes half a second after it is confirmed, so the fill can succeed.
  WindowHandle add_logon(double at) {
    const WindowHandle w = desk.add_window({.pid = sapshcut,
                                            .cls = "#32770",
                                            .text = "SAP GUI Logon - abc",
                                            .style = DIALOG,
                                            .appear_at = at,
                                            .close_after_confirm = 0.5});
    desk.add_window({.parent = w, .cls = "Edit", .style = CHILD | 0x80});
    desk.add_window({.parent = w, .cls = "Edit", .style = CHILD | 0x80 | STYLE_PASSWORD_EDIT});
    desk.add_window({.parent = w, .cls = "Button", .text = "OK", .style = CHILD | STYLE_DEFAULT_BUTTON});
    return w;
  }

  // Builds the job for one logon method. sap_command gets the password in each case, but auto_pw
  // is set for "auto" alone: "cmdline" carries it inside c.cmd, and "manual" leaves uses_pw false
  // although the default password is not empty.
  LaunchJob job(const QString& mode, const QString& pw = QStringLiteral("Geheim-42")) {
    const SapCommand c = sap_command(SAPSHCUT, {"ABC", false, {}, "ABC Dev"}, {"100", "DEVUSER", "EN", mode, pw});
    LaunchJob j{SAPSHCUT, c.cmd, c.shown, "c1", "ABC Dev", "ABC", "l-1", std::nullopt, "DEVUSER", false};
    if (mode == "auto" && !pw.isEmpty()) j.auto_pw = pw;
    j.uses_pw = mode != "manual" && !pw.isEmpty();
    return j;
  }

  // Runs the worker, then the posted reports in order, as the UI thread would.
  void run(const LaunchJob& j, std::function<bool(const QString&)> flag = {}) {
    LaunchEnv env;
    env.starter = &starter;
    env.automation = {&desk, &clock, &names, test::temp_dir() + "/kelmarin_debug.log"};
    env.setting_flag = flag ? flag : [this](const QString& k) { return k == "sap_maximize" ? maximize : minimize; };
    // Calls wait here until run_launch has returned, so the reports come out in posting order.
    env.post = [this](std::function<void()> call) { posted.push_back(std::move(call)); };
    env.stop = stop;
    LaunchReports r;
    r.started = [this](bool waiting) { reports << QStringLiteral("started %1").arg(waiting); };
    r.start_failed = [this](const QString& e, const QString& shown) { reports << "start_failed " + e + " | " + shown; };
    r.filled = [this](bool ok, const QString& reason) {
      // An empty reason leaves a trailing blank, hence "filled 1 " in the expected lists.
      reports << QStringLiteral("filled %1 %2").arg(ok).arg(reason);
    };
    r.judged = [this](const QString& v) { reports << "judged " + v; };
    r.error = [this](const QString& e) { reports << "error " + e; };
    run_launch(j, env, r);
    for (auto& call : posted) call();
  }
};

}  // namespace

TEST(LaunchWorker, StartsWithTheCommandLineUnchanged) {
  Scene s;
  // The blank and the trailing backslash in the password would show it if the line were split or
  // quoted anew on its way to the starter.
  const LaunchJob j = s.job("cmdline", "pa ss\\");
  s.run(j);
  ASSERT_EQ(s.starter.starts().size(), 1u);
  EXPECT_EQ(s.starter.starts()[0].program, SAPSHCUT);
  EXPECT_EQ(s.starter.starts()[0].command_line, j.cmd);
}

TEST(LaunchWorker, ReportsFollowTheLogonMethodAndTheSettings) {
  // With manual logon no verdict is reported, yet either setting alone makes the watch run. With a
  // password in use the watch runs and is judged even when both settings are off; no session
  // window turns up, so the verdict is unknown.
  const struct {
    const char* mode;
    bool maximize, minimize, with_window;
    QStringList reports;
    bool watched;
  } cases[] = {
      {"manual", false, false, false, {"started 0"}, false},
      {"manual", true, false, false, {"started 0"}, true},
      {"manual", false, true, false, {"started 0"}, true},
      {"cmdline", false, false, false, {"started 0", "judged unknown"}, true},
      {"auto", false, false, true, {"started 1", "filled 1 ", "judged unknown"}, true},
      {"auto", false, false, false, {"started 1", "filled 0 no logon window found", "judged unknown"}, true},
  };
  for (const auto& c : cases) {
    Scene s;
    s.maximize = c.maximize;
    s.minimize = c.minimize;
    if (c.with_window) s.add_logon(1.0);
    s.run(s.job(c.mode));
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.mode).arg(c.maximize).arg(c.minimize).toStdString());
    QStringList got = s.reports;
    // The fill's reason is a UI text; compare its gist only.
    for (QString& r : got)
      if (r.startsWith("filled 0")) r = "filled 0 no logon window found";
    EXPECT_EQ(got, c.reports);
    // The watch polls for 25 virtual seconds; without it the worker ends at once.
    EXPECT_EQ(s.clock.now() >= 25, c.watched);
  }
}

TEST(LaunchWorker, AFailedStartReportsTheMaskedCopyOnly) {
  Scene s;
  s.starter.fail_with(QStringLiteral("The system cannot find the file specified."));
  const LaunchJob j = s.job("cmdline", "Geheim-42");
  // Maximising would call for a watch, so a clock still at 0 shows that the failed start skipped
  // it.
  s.maximize = true;
  s.run(j);
  ASSERT_EQ(s.reports.size(), 1);
  EXPECT_TRUE(s.reports[0].startsWith("start_failed The system cannot find the file specified. | "));
  EXPECT_TRUE(s.reports[0].contains("-pw=\"*****\""));
  EXPECT_FALSE(s.reports[0].contains("Geheim-42"));
  EXPECT_EQ(s.clock.now(), 0);  // no fill, no watch
}

TEST(LaunchWorker, AFailureAfterTheStartKeepsTheStartReport) {
  Scene s;
  // The flag throws when asked and "started 0" comes first, so the settings are read after the
  // start. The exception becomes an error report in place of a verdict and does not leave
  // run_launch.
  s.run(s.job("cmdline"), [](const QString&) -> bool { throw std::runtime_error("settings unreadable"); });
  EXPECT_EQ(s.reports, QStringList({"started 0", "error settings unreadable"}));
}

TEST(LaunchWorker, ClosingEndsTheWorkerAtItsNextPauseWithoutFurtherReports) {
  Scene s;
  // The program closes while the fill seeks a logon window that never comes.
  s.starter.on_start([&] { s.stop->stop(); });
  // The stop is set during the start itself, yet the start is still reported. After that the fill
  // gives up within one virtual second instead of using its full time, and neither it nor the
  // watch reports.
  s.run(s.job("auto"));
  EXPECT_EQ(s.reports, QStringList({"started 1"}));
  EXPECT_LT(s.clock.now(), 1);
}
