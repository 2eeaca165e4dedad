#pragma once
// The reachability row under the details panel's info lines: whether the first hop of the
// shown connection answers (a dot, a short text) and, when it does not, a quick button that
// connects the VPN or leads to the VPN tab. Checks wait until the selection has settled
// and run on a worker; results are remembered per first hop in the window's reach cache,
// which Connect and the VPN start write too.
#include "net/reach.h"
#include "ui/look/kit.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelmarin {

class DetailsPanel;
class ReachCache;
class WindowServices;
struct ConnectionEntry;

class ReachRow {
 public:
  // A result younger than this is shown again without a new check.
  static constexpr double REUSE_S = 30;
  // Time the selection must rest before a check starts.
  static constexpr int SETTLE_MS = 350;

  ReachRow(WindowServices& services, DetailsPanel& panel);
  ~ReachRow();
  ReachRow(const ReachRow&) = delete;
  ReachRow& operator=(const ReachRow&) = delete;

  // The probe run on the worker; blocks. Tests replace it.
  std::function<bool(const QString& host, int port)> probe;

  // Shows the row for a connection (a fresh remembered result, checking, or hidden) and
  // starts a settled check when needed; an empty or unknown id hides the row. A check still
  // waiting for an earlier call is dropped.
  void schedule_reach(const QString& cid);
  // The probe's result on the UI thread: remembered, drawn only while `cid` is shown.
  void reach_done(const QString& cid, const ReachTarget& target, bool ok);
  // Draws the row and shows it: checking (none), answers (true), does not (false). For
  // reports from Connect and the VPN start about the current connection.
  void show_reach(std::optional<bool> ok, const ReachTarget& target);
  // Redraws the current connection's row from any remembered result after its VPN details
  // were stored (the quick button follows them), else checks.
  void refresh_reach_row();
  // Forgets the remembered result of a connection's first hop (none: the current one's)
  // and checks again when it is shown.
  void recheck_reach(const std::optional<QString>& cid = std::nullopt);
  // The window rebuilds: the waiting check goes and every remembered result is forgotten,
  // so the new layout starts from fresh probes (a probe still running stores its result).
  void before_rebuild();
  // The quick button in its Add VPN form: the VPN tab, focus in the client box.
  void go_vpn_tab();
  // The quick button's command: Connect VPN or Add VPN as drawn.
  void quick_vpn();

  bool check_waiting() const { return reach_job_.active(); }
  // True while the quick button connects the VPN (false: it leads to the VPN tab).
  bool quick_connects() const { return quick_connects_; }
  ReachCache& cache();

 private:
  std::optional<ReachTarget> target_of(const ConnectionEntry& entry) const;
  const ConnectionEntry* entry_of(const QString& cid) const;
  std::optional<QString> current_id() const;
  bool has_vpn() const;
  void start_probe(const QString& cid, const ReachTarget& target);
  // Waits until SETTLE_MS have passed since the last selection, then probes its target.
  void await_settle(const QString& cid, const ReachTarget& target);
  void settle();

  WindowServices& services_;
  DetailsPanel& panel_;
  Pending reach_job_;
  // What the waiting check probes, and when (kit clock, ms): a new selection only moves
  // these, so moving through the list does not make a timer per row.
  std::optional<std::pair<QString, ReachTarget>> settle_for_;
  qint64 settle_at_ = 0;
  bool quick_connects_ = true;
  // Probes that outlive this row find it gone through this handle.
  std::shared_ptr<ReachRow*> self_;
  std::unique_ptr<ReachCache> own_cache_;  // only without Connect (tests of the panel alone)
};

}  // namespace kelmarin
