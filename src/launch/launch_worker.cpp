/*
 * Runs one launch from start to finish: it notes the windows already open, starts the program,
 * fills the logon window if asked and then watches what opens. The last two steps get the same
 * window snapshot and a clock that throws once the program is closing, so a stop unwinds through
 * them to the handlers here. Outcomes leave only as closures given to post.
 */
#include "launch/launch_worker.h"

#include "launch/window_watch.h"
#include "platform/sap_windows.h"

#include <exception>

namespace kelmarin {
namespace {

struct Stopped {};

// The automation's clock, ending the worker at its next pause once the program closes, so
// no thread outlives the window by more than one pause or one message time-out.
class StoppableClock final : public platform::Clock {
 public:
  StoppableClock(platform::Clock& base, std::shared_ptr<LaunchStop> stop) : base_(base), stop_(std::move(stop)) {}
  double now() override { return base_.now(); }
  void sleep(double seconds) override {
    check();
    base_.sleep(seconds);
    check();
  }
  QDateTime local_time() override { return base_.local_time(); }
  void check() const {
    if (stop_ && stop_->stopped()) throw Stopped{};
  }

 private:
  platform::Clock& base_;
  std::shared_ptr<LaunchStop> stop_;
};

}  // namespace

void run_launch(const LaunchJob& job, const LaunchEnv& env, const LaunchReports& reports) {
  StoppableClock clock(*env.automation.clock, env.stop);
  // A copy, since env is const and both the fill and the watch must sleep on the stoppable clock;
  // on the plain clock a stop would go unnoticed while they run.
  WindowAutomation automation = env.automation;
  automation.clock = &clock;
  try {
    // Taken before the start: a window missing from this set counts as new, and a later snapshot
    // could already hold the logon window and so hide it from the fill.
    const platform::WindowSet before = platform::win_snapshot(*automation.desktop);
    clock.check();
    if (const std::optional<QString> failure = env.starter->start(job.program, job.cmd)) {
      env.post([report = reports.start_failed, error = *failure, shown = job.shown] { report(error, shown); });
      return;
    }
    const bool fill = job.auto_pw && !job.auto_pw->isEmpty();
    env.post([report = reports.started, fill] { report(fill); });
    if (fill) {
      const auto [ok, reason] = fill_logon_dialog(job.sid, job.user, *job.auto_pw, before, 40, automation);
      env.post([report = reports.filled, ok = ok, reason = reason] { report(ok, reason); });
    }
    clock.check();
    const bool maximize = env.setting_flag(QStringLiteral("sap_maximize"));
    const bool minimize_pad = env.setting_flag(QStringLiteral("minimize_saplogon"));
    // Arranging windows is reason enough to watch; without a password the verdict is still
    // computed but not reported.
    if (maximize || job.uses_pw || minimize_pad) {
      const QString verdict = watch_sap_windows(before, job.sid, maximize, 25, minimize_pad, automation);
      if (job.uses_pw) env.post([report = reports.judged, verdict] { report(verdict); });
    }
  } catch (const Stopped&) {
    // The program is closing: nobody is left to tell.
  } catch (const std::exception& e) {
    env.post([report = reports.error, error = QString::fromLocal8Bit(e.what())] { report(error); });
  } catch (...) {
    env.post([report = reports.error] { report(QStringLiteral("unknown error")); });
  }
}

}  // namespace kelmarin
