/*
 * Starts the VPN of a connection, unattended where possible and otherwise by hand with the
 * assistant. start_vpn picks the way; the unattended one runs the client on a detached thread,
 * whose result comes back through the UI queue to vpn_cli_done, and a failure there falls back to
 * vpn_manual. The follow-up `then` and the target travel along whichever way is taken. `running_`
 * holds the connections with a client at work, while the shared `Workers` counts the threads, so
 * they can be waited for.
 */
#include "ui/main/vpn_start.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "data/vault.h"
#include "net/links.h"
#include "net/web_address.h"
#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/shell_parts.h"
#include "ui/main/ui_queue.h"
#include "ui/main/window_services.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kelmarin {

// The unattended connects in flight. They are not joined: a client that hangs keeps its
// worker for up to 90 s, and closing the program must not wait for it.
struct VpnStart::Workers {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
};

VpnStart::VpnStart(WindowServices& services) : ShellPart(services), workers_(std::make_shared<Workers>()) {
  seams.supports_auto = vpn_supports_auto;
  // The seam takes the group before the password and vpn_connect_cli the other way round. All are
  // QStrings, so the compiler would not notice a mix-up.
  seams.connect_cli = [](const QString& client, const QString& url, const QString& user, const QString& group,
                         const QString& password) { return vpn_connect_cli(client, url, user, password, group); };
  seams.open_gui = vpn_open_gui;
  seams.open_browser = open_web_address;
  seams.stored_password = [](const QString& cid) { return cred_get(vpn_key(cid)); };
}

VpnStart::~VpnStart() = default;

namespace {

VpnDetails vpn_of(ConfigStore& store, const QString& cid) { return VpnDetails(rec::object(store.profile(cid), "vpn")); }

}  // namespace

// An empty field counts as not typed and falls through to the stored password.
QString VpnStart::password_for(const QString& cid) const {
  // A password typed into the VPN tab counts before it is saved, for the connection shown.
  if (services_.parts().list && services_.parts().list->current_id() == cid)
    if (DetailsPanel* d = services_.parts().details.get())
      if (const QString typed = d->vpn_pw(); !typed.isEmpty()) return typed;
  return seams.stored_password(cid);
}

void VpnStart::start_vpn(const QString& cid, std::function<void()> then, const std::optional<ReachTarget>& target) {
  const VpnDetails vpn = vpn_of(services_.store(), cid);
  if (vpn.client().isEmpty() && vpn.url().isEmpty()) {
    services_.set_status(T(QStringLiteral("st_vpn_no_info")), true);
    return;
  }
  const QString password = password_for(cid);
  const QString client = vpn.client();
  // The unattended way needs all three: a client that supports it, a user and a password. If one
  // is missing, the user gets the client or the assistant instead.
  if (!(seams.supports_auto(client) && !vpn.user().isEmpty() && !password.isEmpty())) {
    vpn_manual(cid, std::move(then), target);
    return;
  }
  services_.set_status(T(QStringLiteral("st_vpn_connecting"), {{"v", client}}));
  // A second start while the client still runs for this connection would start a second
  // client beside it.
  if (running_.contains(cid)) return;
  running_.insert(cid);

  // The worker shares ownership of the queue and the counter, so both outlive this part if the
  // client returns late.
  std::shared_ptr<UiQueue> queue = services_.queue();
  {
    std::lock_guard lock(workers_->mutex);
    // Counted before the thread starts, so a wait_for_workers called right afterwards cannot find
    // zero and return early.
    ++workers_->running;
  }
  // The worker gets copies of everything it needs and only posts its result.
  std::thread([connect = seams.connect_cli, workers = workers_, queue, alive = std::weak_ptr<bool>(alive_), self = this,
               cid, client, url = vpn.url(), user = vpn.user(), group = vpn.group(), password, then = std::move(then),
               target]() mutable {
    VpnResult r;
    try {
      r = connect(client, url, user, group, password);
    } catch (const std::exception& e) {
      // A thrown error becomes an ordinary failed result and takes the same path to the assistant
      // as a refusal by the client.
      r = {false, QString::fromUtf8(e.what())};
    }
    queue->post([alive, self, cid, r, then = std::move(then), target] {
      // Tested when the call runs, not when it is posted: once `alive_` has been released, `self`
      // is not touched.
      if (alive.lock()) self->vpn_cli_done(cid, r.ok, r.text, then, target);
    });
    // Counted down only after the post, so when the wait ends the results are in the queue, though
    // not yet handled.
    std::lock_guard lock(workers->mutex);
    --workers->running;
    workers->idle.notify_all();
  }).detach();
}

void VpnStart::vpn_cli_done(const QString& cid, bool ok, const QString& out, std::function<void()> then,
                            const std::optional<ReachTarget>& target) {
  // Cleared first, so a new start for this connection is possible again, also from within `then`.
  running_.remove(cid);
  if (ok) {
    services_.set_status(T(QStringLiteral("st_vpn_connected")));
    if (DetailsPanel* d = services_.parts().details.get()) d->recheck_reach(cid);
    // With a target, the assistant gets `then` to go on with; without one there is nothing to
    // probe, and `then` runs at once.
    if (then && target) open_helper(cid, target, std::move(then), QString());
    else if (then) then();
    return;
  }
  const QString message = T(QStringLiteral("st_vpn_cli_fail"), {{"m", out.isEmpty() ? QStringLiteral("?") : out}});
  services_.set_status(message, true);
  vpn_manual(cid, std::move(then), target, message);
}

void VpnStart::vpn_manual(const QString& cid, std::function<void()> then, const std::optional<ReachTarget>& target,
                          const QString& note_in) {
  const VpnDetails vpn = vpn_of(services_.store(), cid);
  QString note = note_in;
  // The web page is tried only if the client's own window could not be opened. A note from a
  // failed unattended connect is kept, and the text about the missing client fills in only when
  // there is none.
  if (!seams.open_gui(vpn.client())) {
    if (!vpn.url().trimmed().isEmpty()) {
      // Only web addresses go to the browser: the system would run whatever program another
      // scheme names. A refused or failed hand-over leaves the assistant's note to explain.
      const QString url = web_url(vpn.url());
      if (is_browser_address(url)) {
        try {
          seams.open_browser(url);
        } catch (const std::exception&) {
        }
      }
    }
    if (note.isEmpty())
      note =
          T(QStringLiteral("vpnh_no_client"), {{"v", vpn.client().isEmpty() ? QStringLiteral("VPN") : vpn.client()}});
  }
  open_helper(cid, target, std::move(then), note);
}

// The hooks look up the list, details and connect parts at each call and do nothing, or give none,
// if the part is absent. The post hook holds the queue itself, so it works without this object.
VpnHelper* VpnStart::open_helper(const QString& cid, const std::optional<ReachTarget>& target,
                                 std::function<void()> then, const QString& note) {
  VpnHelperHooks hooks;
  hooks.post = [queue = services_.queue()](std::function<void()> call) { queue->post(std::move(call)); };
  hooks.copy = [this](const QString& text, const QString& what, bool secret) { services_.copy(text, what, secret); };
  hooks.record_reachable = [this](const ReachTarget& t) {
    if (ConnectFlow* c = services_.parts().connect.get()) c->reach_cache().put(t, true);
  };
  hooks.current_id = [this] {
    return services_.parts().list ? services_.parts().list->current_id() : std::optional<QString>();
  };
  hooks.show_reach = [this](bool ok, const ReachTarget& t) {
    if (DetailsPanel* d = services_.parts().details.get()) d->show_reach(ok, t);
  };
  hooks.report_error = [this](const QString& text) { services_.set_status(text, true); };
  hooks.probe = seams.probe;
  const VpnDetails vpn = vpn_of(services_.store(), cid);
  auto* helper = new VpnHelper(services_.main_window(), std::move(hooks), cid, vpn, seams.stored_password(cid), target,
                               std::move(then), note);
  helper->open();
  return helper;
}

void VpnStart::connect_vpn_current() {
  ConnectionList* list = services_.parts().list.get();
  if (!list || !list->current_id()) return;
  const QString cid = *list->current_id();
  const ConnectionEntry* entry = list->model().find(cid);
  if (!entry) return;
  const ConnectionEntry copy = *entry;  // the save may reload the model
  // Saved before the start because start_vpn reads the VPN details from the store, not from the
  // panel.
  if (DetailsPanel* d = services_.parts().details.get()) d->save_vpn(true);
  start_vpn(cid, {}, reach_target(entry_spec(copy, services_.store().connections())));
}

// Blocks until the count is zero. It does not drain the queue, so the caller has to do that to see
// the results.
void VpnStart::wait_for_workers() {
  std::unique_lock lock(workers_->mutex);
  workers_->idle.wait(lock, [this] { return workers_->running == 0; });
}

}  // namespace kelmarin
