/*
 * Decides from the selected connection whether the row is hidden, drawn from a remembered result,
 * or set to checking while a probe is due. A new check passes from schedule_reach through
 * await_settle and settle to start_probe, whose detached thread posts the answer through the
 * window's queue to reach_done. Results are keyed by first hop, so connections that share a hop
 * share one answer. Only the probe call and the posting run on the worker; the row's own state is
 * left to the UI thread.
 */
#include "ui/main/reach_row.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "ui/look/buttons.h"
#include "ui/look/labels.h"
#include "ui/look/tab_strip.h"
#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/reach_cache.h"
#include "ui/main/shell_parts.h"
#include "ui/main/ui_queue.h"
#include "ui/main/vpn_tab.h"
#include "ui/main/window_services.h"

#include <QComboBox>

#include <thread>
#include <utility>

namespace kelmarin {

ReachRow::ReachRow(WindowServices& services, DetailsPanel& panel)
    : probe([](const QString& host, int port) { return check_reachable(host, port); }),
      services_(services),
      panel_(panel),
      self_(std::make_shared<ReachRow*>(this)) {}

ReachRow::~ReachRow() { reach_job_.cancel(); }

// Connect's cache comes first, so that its results and the row's land in one place. The row's own
// cache is made on the first call without Connect.
ReachCache& ReachRow::cache() {
  if (ConnectFlow* c = services_.parts().connect.get()) return c->reach_cache();
  if (!own_cache_) own_cache_ = std::make_unique<ReachCache>();
  return *own_cache_;
}

const ConnectionEntry* ReachRow::entry_of(const QString& cid) const {
  const ConnectionList* l = services_.parts().list.get();
  return l && !cid.isEmpty() ? l->model().find(cid) : nullptr;
}

std::optional<QString> ReachRow::current_id() const {
  const ConnectionList* l = services_.parts().list.get();
  return l ? l->current_id() : std::nullopt;
}

std::optional<ReachTarget> ReachRow::target_of(const ConnectionEntry& entry) const {
  return reach_target(entry_spec(entry, services_.store().connections()));
}

// A switched-off setting, an unknown id and a connection that yields no target all end in the
// hidden row. The waiting job is cancelled there and for a fresh result, because its timer would
// otherwise still probe the earlier selection.
void ReachRow::schedule_reach(const QString& cid) {
  std::optional<ReachTarget> target;
  if (const ConnectionEntry* e = entry_of(cid); e && services_.store().setting_flag(QStringLiteral("reach_check")))
    target = target_of(*e);
  if (!target) {
    reach_job_.cancel();
    if (panel_.reach_row) panel_.reach_row->hide();
    return;
  }
  if (const std::optional<bool> ok = cache().fresh(*target, REUSE_S)) {
    reach_job_.cancel();
    show_reach(*ok, *target);
    return;
  }
  show_reach(std::nullopt, *target);
  await_settle(cid, *target);
}

// One timer serves a whole run of selections. With selections at 0 and 200 ms the due time moves
// from 350 to 550: the timer fires at 350, settle finds 200 ms left and waits again, then probes
// the second target only.
void ReachRow::await_settle(const QString& cid, const ReachTarget& target) {
  settle_for_ = std::make_pair(cid, target);
  settle_at_ = clock_ms() + SETTLE_MS;
  if (!reach_job_.active()) reach_job_ = after(services_.main_window(), SETTLE_MS, [this] { settle(); });
}

void ReachRow::settle() {
  const qint64 left = settle_at_ - clock_ms();
  if (left > 0) {
    reach_job_ = after(services_.main_window(), static_cast<int>(left), [this] { settle(); });
    return;
  }
  if (!settle_for_) return;
  // Taking the pair out before probing means one settled selection starts one probe.
  const auto [cid, target] = *std::exchange(settle_for_, std::nullopt);
  start_probe(cid, target);
}

void ReachRow::start_probe(const QString& cid, const ReachTarget& target) {
  // The worker holds copies and a handle that tells it whether this row still exists; it
  // never sees the window, which may be gone by the time the probe ends.
  std::thread([cid, target, probe = probe, queue = services_.queue(), self = std::weak_ptr<ReachRow*>(self_)] {
    const bool ok = probe(target.host, target.port);
    // The handle is locked when the posted call runs, not on the worker, so a row destroyed in
    // between simply drops the result.
    queue->post([cid, target, ok, self] {
      if (const std::shared_ptr<ReachRow*> row = self.lock()) (*row)->reach_done(cid, target, ok);
    });
  }).detach();
}

// The result is stored even when another connection was selected meanwhile, so coming back within
// 30 seconds draws it without a new probe.
void ReachRow::reach_done(const QString& cid, const ReachTarget& target, bool ok) {
  cache().put(target, ok);
  if (current_id() == cid) show_reach(ok, target);
}

bool ReachRow::has_vpn() const {
  const std::optional<QString> cid = current_id();
  if (!cid || cid->isEmpty()) return false;
  const Json* profile = services_.store().find_profile(*cid);
  const VpnDetails vpn(profile ? rec::object(*profile, "vpn") : rec::empty_object());
  return !vpn.client().isEmpty() || !vpn.url().isEmpty();
}

void ReachRow::show_reach(std::optional<bool> ok, const ReachTarget&) {
  if (!panel_.reach_row) return;
  panel_.reach_row->show();
  if (!ok) {
    panel_.reach_dot->set_text_color(role("faint"));
    panel_.reach_lbl->set_text(T(QStringLiteral("reach_checking")));
    panel_.btn_quick_vpn->hide();
  } else if (*ok) {
    panel_.reach_dot->set_text_color(role("success"));
    panel_.reach_lbl->set_text(T(QStringLiteral("reach_ok")));
    panel_.btn_quick_vpn->hide();
  } else {
    panel_.reach_dot->set_text_color(role("danger"));
    panel_.reach_lbl->set_text(T(QStringLiteral("reach_fail")));
    // The flag is set together with the caption because quick_vpn acts on the flag, not on the
    // button's text.
    const bool vpn = has_vpn();  // only this state has the quick button
    quick_connects_ = vpn;
    panel_.btn_quick_vpn->setText(T(vpn ? QStringLiteral("btn_vpn_connect") : QStringLiteral("btn_vpn_add")));
    panel_.btn_quick_vpn->setAccessibleName(panel_.btn_quick_vpn->text());
    panel_.quick_vpn_tip = vpn ? QStringLiteral("tip_vpn_connect") : QStringLiteral("tip_vpn_add");
    panel_.btn_quick_vpn->show();
  }
}

// Age does not count here: a result five minutes old is redrawn, while schedule_reach would probe
// again after 30 seconds.
void ReachRow::refresh_reach_row() {
  const std::optional<QString> cid = current_id();
  const ConnectionEntry* e = cid ? entry_of(*cid) : nullptr;
  const std::optional<ReachTarget> target = e ? target_of(*e) : std::nullopt;
  if (target) {
    if (const auto remembered = cache().entry(*target)) {
      show_reach(remembered->first, *target);
      return;
    }
  }
  if (e) schedule_reach(*cid);
}

void ReachRow::recheck_reach(const std::optional<QString>& cid_in) {
  const std::optional<QString> cid = cid_in ? cid_in : current_id();
  const ConnectionEntry* e = cid ? entry_of(*cid) : nullptr;
  if (!e) return;
  // This must come before schedule_reach, which would otherwise find the old result still fresh
  // and show it again.
  if (const std::optional<ReachTarget> target = target_of(*e)) cache().remove(*target);
  if (cid == current_id()) schedule_reach(*cid);
}

void ReachRow::before_rebuild() {
  reach_job_.cancel();
  settle_for_.reset();
  cache().clear();
}

void ReachRow::go_vpn_tab() {
  if (panel_.tabs) panel_.tabs->set(panel_.tab_vpn_name);
  if (QComboBox* box = panel_.vpn().vpn_client) box->setFocus(Qt::OtherFocusReason);
}

void ReachRow::quick_vpn() {
  if (!quick_connects_) {
    go_vpn_tab();
    return;
  }
  if (panel_.connect_vpn_current) panel_.connect_vpn_current();
}

}  // namespace kelmarin
