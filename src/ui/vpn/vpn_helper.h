#pragma once
// The VPN assistant: a small window that stays above the others while the user connects a
// VPN by hand. It lists the saved VPN details for copying and, when it knows the SAP
// server to wait for, probes it every few seconds; once the server answers it tells the
// main window and runs its continuation (usually: open SAP GUI). It never drives a VPN
// client itself.
#include "data/records.h"
#include "net/reach.h"
#include "ui/dialogs/dialog.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class Label;

// What the assistant needs of the main window. Every member but `post` and `probe` is
// called on the UI thread.
struct VpnHelperHooks {
  // Runs a call on the UI thread later; any thread, harmless once the window has gone.
  std::function<void(std::function<void()>)> post;
  std::function<void(const QString& text, const QString& what, bool secret)> copy;
  // Records that the server answers, for the reachability row and Connect.
  std::function<void(const ReachTarget&)> record_reachable;
  std::function<std::optional<QString>()> current_id;
  std::function<void(bool ok, const ReachTarget&)> show_reach;
  // Failures of the continuation, already translated.
  std::function<void(const QString& text)> report_error;
  // Starts one probe of the target and calls `done` once with its result, from any
  // thread. Empty: a TCP probe on a new worker thread.
  std::function<void(const ReachTarget&, std::function<void(bool)> done)> probe;
};

// The probe the assistant uses by default: check_reachable with a 2-second time-out on a
// detached worker thread, which ends with the process if it is still running then.
void probe_on_worker(const ReachTarget& target, std::function<void(bool)> done);

class VpnHelper : public Dialog {
  Q_OBJECT
 public:
  static constexpr int POLL_MS = 3000;
  static constexpr int GO_DELAY_MS = 800;

  // Builds the window for connection `cid` from its VPN details and password as they are
  // now (later changes do not reach it); open() shows it without taking the focus from
  // the VPN client's window. It deletes itself when closed.
  VpnHelper(QWidget* master, VpnHelperHooks hooks, const QString& cid, const VpnDetails& details,
            const QString& password, const std::optional<ReachTarget>& target = std::nullopt,
            std::function<void()> then = {}, const QString& note = QString());

  const QString& cid() const { return cid_; }
  const std::optional<ReachTarget>& target() const { return target_; }
  bool done() const { return done_; }

  // One probe of the target (timer).
  void poll();
  // One probe result, on the UI thread.
  void poll_result(bool ok);
  // Closes the window and runs the continuation, at most once.
  void go();
  // Closes the window without continuing.
  void destroy();

  Label* status = nullptr;
  PushButton* btn_open = nullptr;  // only with a continuation
  PushButton* btn_close = nullptr;

 protected:
  void on_escape() override { destroy(); }
  void on_close_box() override { destroy(); }

 private:
  bool finished() const { return done_ || closing(); }
  void add_row(const QString& label_key, const QString& value, bool secret, int row);

  VpnHelperHooks hooks_;
  QString cid_;
  std::optional<ReachTarget> target_;
  std::function<void()> then_;
  bool done_ = false;
};

}  // namespace kelmarin
