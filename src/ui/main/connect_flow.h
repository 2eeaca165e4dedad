#pragma once
// The Connect command: checks the chosen logon profile, builds the sapshcut.exe command
// line, asks before a password that failed last time is tried again, probes the server's
// first hop unless a recent positive result exists, offers the VPN when it does not answer,
// then starts the launch worker and turns its reports into the connect outcome.
#include "launch/launch_worker.h"
#include "net/reach.h"
#include "ui/dialogs/choice_dialog.h"
#include "ui/main/connection_model.h"
#include "ui/main/connect_panel.h"
#include "ui/main/reach_cache.h"
#include "ui/main/shell_part.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kelmarin {

// A connect that has passed its checks; it waits in the probe and the VPN continuation.
struct LaunchRequest {
  QString cmd;
  QString shown;
  ConnectionEntry c;
  QString lid;
  std::optional<QString> auto_pw;
  QString user;
  bool uses_pw = false;
};

class ConnectFlow : public ShellPart {
 public:
  // Where the flow meets the system and the subsystems still to come; tests replace them.
  struct Seams {
    std::function<std::optional<QString>(const QString& heading, const QString& message,
                                         const std::vector<Choice>& choices)>
        ask_choice;
    std::function<bool(const QString& host, int port)> probe;
    std::function<bool(const QString& path)> file_exists;
    platform::ProgramStarter* starter = nullptr;
    WindowAutomation automation;
    std::function<QDateTime()> local_now;
    // Starts the VPN of a connection and calls `then` once the target answers; none: the
    // VPN start is not there yet and the request is dropped.
    std::function<void(const QString& cid, std::function<void()> then, const ReachTarget& target)> start_vpn;
    // Opens the password change assistant for a login.
    std::function<void(const QString& cid, const QString& lid, bool initial)> open_pw_change;
  };

  explicit ConnectFlow(WindowServices& services);
  // Ends the running workers at their next pause and waits for them.
  ~ConnectFlow() override;

  // The panel Connect works with; by default the window's details panel.
  void set_panel(ConnectPanel* panel) { panel_ = panel; }
  ReachCache& reach_cache() { return reach_cache_; }

  // Connects the login (none: the connection's default) of the connection, or with no
  // connection what the details panel shows.
  virtual void connect(const std::optional<QString>& cid = std::nullopt,
                       const std::optional<QString>& lid = std::nullopt);
  // The lock-out question for a login marked as failed; true means go on.
  bool lockout_ok(const ConnectionEntry& c, const QString& lid);
  void after_reach(const LaunchRequest& req, const ReachTarget& target, bool ok);
  void launch(const LaunchRequest& req);
  // The password change assistant for the shown connection and login; nothing without them.
  void open_pw_change();

  // The launch worker's reports (UI thread).
  void launch_ok(const ConnectionEntry& c, const QString& lid, bool waiting);
  void launch_failed(const QString& error, const QString& shown);
  void autologin_result(const ConnectionEntry& c, bool ok, const QString& reason);
  void logon_watch_result(const ConnectionEntry& c, const QString& lid, const QString& verdict);
  void connection_error(const QString& error);

  // Waits until every worker started so far has ended (tests).
  void wait_for_workers();

  Seams seams;

 private:
  void start_worker(std::function<void()> body);
  void reap_workers();
  ServerSpec spec_of(const ConnectionEntry& c) const;
  ConnectPanel& panel();
  // `fn` as a report that does nothing once this flow is gone.
  template <typename F>
  auto guarded(F fn) {
    return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](const auto&... a) {
      if (alive.lock()) fn(a...);
    };
  }

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  ConnectPanel* panel_ = nullptr;
  std::unique_ptr<ConnectPanel> stand_in_panel_;
  ReachCache reach_cache_;
  std::shared_ptr<LaunchStop> stop_ = std::make_shared<LaunchStop>();
  std::list<Worker> workers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelmarin
