#pragma once
// The body of one launch thread: starts sapshcut.exe with the prepared command line, fills
// the SAP logon window for the automatic method, watches the new SAP GUI windows, and
// hands each outcome to the UI thread through `post`. It works on copies only.
#include "launch/logon_fill.h"
#include "platform/clock.h"
#include "platform/program_start.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kelmarin {

// What one launch needs of the connect, copied for the thread.
struct LaunchJob {
  QString program;  // the resolved sapshcut.exe
  QString cmd;      // the full command line; handed to the start only
  QString shown;    // the same with the password masked, for the failure report
  QString cid;
  QString name;
  QString sid;
  QString lid;
  std::optional<QString> auto_pw;  // the password of an automatic fill; none: no fill
  QString user;
  bool uses_pw = false;  // the watch always runs and its verdict is reported
};

// The reports, each run on the UI thread through `post`, in this order: started or
// start_failed first, then filled (automatic fill only), then judged (only when a password
// is used). error replaces whatever had not been reported when a step failed.
struct LaunchReports {
  std::function<void(bool waiting)> started;
  std::function<void(const QString& error, const QString& shown)> start_failed;
  std::function<void(bool ok, const QString& reason)> filled;
  std::function<void(const QString& verdict)> judged;
  std::function<void(const QString& error)> error;
};

// Tells running workers that the program is closing: their next pause ends them without a
// further report.
class LaunchStop {
 public:
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

 private:
  std::atomic<bool> stopped_{false};
};

struct LaunchEnv {
  platform::ProgramStarter* starter = nullptr;
  WindowAutomation automation;
  // A setting read as a truth value, default true; safe from the worker thread.
  std::function<bool(const QString& key)> setting_flag;
  // Hands a call to the UI thread; safe from any thread.
  std::function<void(std::function<void()>)> post;
  std::shared_ptr<LaunchStop> stop;
};

// Runs the launch to its end on the calling thread.
void run_launch(const LaunchJob& job, const LaunchEnv& env, const LaunchReports& reports);

}  // namespace kelmarin
