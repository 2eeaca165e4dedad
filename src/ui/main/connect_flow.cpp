/*
 * Takes a Connect request from the selected login to a running launch and records how the logon
 * ended. connect() settles selection and unsaved edits, checks the login and freezes the result in
 * a LaunchRequest, which reaches launch() directly, through a probe and after_reach(), or through
 * the VPN continuation. Probe and launch run on worker threads and report back through guarded
 * callbacks. The login records in the store are the shared state: a failed logon writes
 * last_fail_ts, lockout_ok() asks about it before the password is used again, and a good logon
 * erases it. Records are looked up by id where needed, since they can change during a wait.
 */
#include "ui/main/connect_flow.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "launch/sap_command.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/kit.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/look/buttons.h"
#include "ui/main/login_records.h"
#include "ui/main/password_change.h"
#include "ui/main/program_paths.h"
#include "ui/main/shell_parts.h"
#include "ui/main/ui_queue.h"
#include "ui/main/window_services.h"

#include <QLineEdit>
#include <QPointer>

namespace kelmarin {
namespace {

// Only a positive result within this span skips the probe; a server that did not answer is probed
// again on the next Connect, however recent the failure.
constexpr double REACH_REUSE_SECONDS = 30;
constexpr int PW_CHANGE_DELAY_MS = 2500;

// Local time without a zone offset, cut to whole seconds. The fields run from year to second at
// fixed width, so comparing two stamps as text also compares them in time.
QString iso_seconds(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// The details panel as Connect sees it.
class DetailsConnectPanel final : public ConnectPanel {
 public:
  explicit DetailsConnectPanel(WindowServices& s) : services_(s) {}
  void show_details(const std::optional<QString>& cid, const std::optional<QString>& lid) override {
    if (DetailsPanel* d = details()) d->show_details(cid, lid);
  }
  bool save_current_quiet() override {
    DetailsPanel* d = details();
    // Without a details panel there are no edits to save, so the answer is true and Connect goes
    // on; false would stop it silently.
    return d ? d->save_current(true) : true;
  }
  QString password_text() const override {
    DetailsPanel* d = details();
    return d ? d->password() : QString();
  }
  void open_logon_fields(const QString& message, Field focus, bool select_all) override {
    DetailsPanel* d = details();
    if (!d) return;
    // The tab and the fields are opened before the focus is set, because a widget on a hidden page
    // cannot take the keyboard focus.
    d->select_logon_tab();
    d->set_cred_open(true);
    if (!message.isEmpty()) d->show_cred_message(message);
    QLineEdit* field = focus == Field::User ? d->user_entry.data() : d->pw_entry.data();
    if (!field) return;
    field->setFocus();
    if (select_all) field->selectAll();
  }
  void show_reach(std::optional<bool> ok, const ReachTarget& target) override {
    if (DetailsPanel* d = details()) d->show_reach(ok, target);
  }
  void set_connect_enabled(bool enabled) override {
    if (DetailsPanel* d = details(); d && d->btn_connect) d->btn_connect->setEnabled(enabled);
  }

 private:
  // Fetched anew on each call and possibly null, so the overrides test it before use instead of
  // keeping a pointer.
  DetailsPanel* details() const { return services_.parts().details.get(); }
  WindowServices& services_;
};

}  // namespace

// Fills the seams with the real system. They are plain members, so a test can replace one after
// construction; the code reads them at the time of use.
ConnectFlow::ConnectFlow(WindowServices& services) : ShellPart(services) {
  seams.ask_choice = [this](const QString& heading, const QString& message, const std::vector<Choice>& choices) {
    auto* d = new ChoiceDialog(services_.main_window(), heading, message, choices);
    return d->ask();
  };
  seams.probe = [](const QString& host, int port) { return check_reachable(host, port); };
  seams.file_exists = is_existing_file;
  seams.starter = &platform::system_starter();
  seams.automation = system_automation();
  seams.local_now = [] { return QDateTime::currentDateTime(); };
  seams.open_pw_change = [this](const QString& cid, const QString& lid, bool initial) {
    open_password_change(services_, cid, lid, initial);
  };
}

ConnectFlow::~ConnectFlow() {
  // The stop request has to come before the join, otherwise the wait would last as long as the
  // workers run on their own. Joining here also matters because a std::thread destroyed while
  // joinable terminates the program.
  stop_->stop();
  wait_for_workers();
}

ConnectPanel& ConnectFlow::panel() {
  if (!panel_) {
    stand_in_panel_ = std::make_unique<DetailsConnectPanel>(services_);
    panel_ = stand_in_panel_.get();
  }
  return *panel_;
}

ServerSpec ConnectFlow::spec_of(const ConnectionEntry& c) const {
  return entry_spec(c, services_.store().connections());
}

void ConnectFlow::connect(const std::optional<QString>& cid_in, const std::optional<QString>& lid_in) {
  ConnectionList& list = *services_.parts().list;
  ConfigStore& store = services_.store();
  if (cid_in) {
    const std::optional<QString> lid = lid_in ? lid_in : default_lid(store, *cid_in);
    // Showing the details again is skipped when connection and login are already the current ones.
    // Without a cid the list's selection is used as it is.
    if (cid_in != list.current_id() || lid != list.current_lid()) {
      list.set_current(cid_in, lid);
      panel().show_details(cid_in, lid);
    }
  }
  const ConnectionEntry* found = list.current_id() ? list.model().find(*list.current_id()) : nullptr;
  if (!found) {
    services_.set_status(T(QStringLiteral("st_select_first")), true);
    return;
  }
  const ConnectionEntry c = *found;  // a rebuild during the questions may replace the model
  // The save comes before get_login() so that the checks below see what the user has just typed. A
  // refused field ends the connect here, and the panel has already shown the reason.
  if (!panel().save_current_quiet()) return;

  const QString lid = list.current_lid().value_or(QString());
  const Json* stored = get_login(store, c.id, lid);
  const Login login(stored ? *stored : Json::object());
  const QString pw = panel().password_text();
  const QString mode = mode_of(stored);
  const bool uses_mode = mode == QLatin1String("auto") || mode == QLatin1String("cmdline");

  // Only the modes that hand over a password need user and password up front, and an SNC
  // connection is exempt from both checks. The user is tested trimmed, so blanks count as missing;
  // the password is not, so blanks count as a password.
  if (uses_mode && !spec_of(c).snc) {
    if (login.user().trimmed().isEmpty()) {
      panel().open_logon_fields(T(QStringLiteral("need_user")), ConnectPanel::Field::User, false);
      return;
    }
    if (pw.isEmpty()) {
      panel().open_logon_fields(T(QStringLiteral("need_pw")), ConnectPanel::Field::Password, false);
      return;
    }
  }

  const std::optional<QString> program =
      resolve_sapshcut(store.setting_text(QStringLiteral("sapshcut_path")), SAPSHCUT_CANDIDATES, seams.file_exists);
  if (!program) {
    if (ask_yes_no(services_.main_window(), T(QStringLiteral("ask_sapshcut_settings"))))
      services_.parts().windows->open_settings();
    return;
  }

  // The command builder can refuse the values; `refused` then holds a text key, which is
  // translated for the warning, and nothing is started.
  const SapCommand command = sap_command(*program, {c.sid, c.source == QLatin1String("custom"), c.guiparm, c.name},
                                         {login.client(), login.user(), login.language(), mode, pw});
  if (!command.refused.isEmpty()) {
    show_warning(services_.main_window(), T(command.refused));
    return;
  }

  LaunchRequest req;
  req.cmd = command.cmd;
  req.shown = command.shown;
  req.c = c;
  req.lid = login.id();
  // auto_pw is set for "auto" alone, while uses_pw covers both password modes. With "cmdline" and
  // a filled password, auto_pw stays empty and uses_pw is true, so the lock-out question is still
  // asked.
  if (mode == QLatin1String("auto") && !pw.isEmpty()) req.auto_pw = pw;
  req.user = login.user();
  req.uses_pw = !pw.isEmpty() && uses_mode;

  if (req.uses_pw && !lockout_ok(c, req.lid)) return;

  std::optional<ReachTarget> target;
  if (store.setting_flag(QStringLiteral("reach_check"))) target = reach_target(spec_of(c));
  // The probe is skipped when the setting is off, when the connection yields no target, or when
  // the cache holds a fresh positive. value_or(false) treats "nothing cached" like "did not
  // answer".
  if (!target || reach_cache_.fresh(*target, REACH_REUSE_SECONDS).value_or(false)) {
    launch(req);
    return;
  }

  services_.set_status(T(QStringLiteral("st_checking_server")));
  // The button stays off until after_reach() turns it on again, which keeps a second click from
  // starting another probe meanwhile.
  panel().set_connect_enabled(false);
  std::function<void(bool)> report = guarded([this, req, target = *target](bool ok) { after_reach(req, target, ok); });
  // The worker gets copies of the target, the probe and the queue and never touches the flow
  // itself. The result is posted, so after_reach() runs from the queue and not on the worker
  // thread.
  start_worker([report, target = *target, probe = seams.probe, queue = services_.queue()] {
    const bool ok = probe(target.host, target.port);
    queue->post([report, ok] { report(ok); });
  });
}

bool ConnectFlow::lockout_ok(const ConnectionEntry& c, const QString& lid) {
  {
    // The block ends the life of `stored` before the question is shown, since the record it points
    // to may be gone by the time of the answer.
    const Json* stored = get_login(services_.store(), c.id, lid);
    if (!stored || Login(*stored).last_fail_ts().isEmpty()) return true;
  }
  const std::optional<QString> answer =
      seams.ask_choice(T(QStringLiteral("lock_title")), T(QStringLiteral("lock_msg")),
                       {{QStringLiteral("ok"), T(QStringLiteral("lock_ok")), false},
                        {QStringLiteral("update"), T(QStringLiteral("lock_update")), true},
                        {QStringLiteral("cancel"), T(QStringLiteral("btn_cancel")), false}});
  if (answer == QLatin1String("ok")) {
    // Looked up again: the question let other work change the profiles meanwhile.
    if (Json* login = get_login(services_.store(), c.id, lid)) login->erase("last_fail_ts");
    // Erasing the mark means the question is not repeated on the next Connect, unless another
    // logon fails in between.
    services_.persist();
    return true;
  }
  if (answer == QLatin1String("update")) {
    panel().open_logon_fields(QString(), ConnectPanel::Field::Password, true);
    services_.set_status(T(QStringLiteral("st_lock_update")));
  }
  // "update", "cancel" and a dialog closed without an answer all end here, and the launch does not
  // go on.
  return false;
}

void ConnectFlow::after_reach(const LaunchRequest& req, const ReachTarget& target, bool ok) {
  panel().set_connect_enabled(true);
  reach_cache_.put(target, ok);
  // The user may have selected another connection during the probe; its reachability row must not
  // show this server's result. The launch still goes to the connection in `req`.
  if (services_.parts().list->current_id() == req.c.id) panel().show_reach(ok, target);
  if (ok) {
    launch(req);
    return;
  }
  const VpnDetails vpn(rec::object(services_.store().profile(req.c.id), "vpn"));
  const bool has_vpn = !vpn.client().isEmpty() || !vpn.url().isEmpty();
  QString message =
      T(QStringLiteral("unr_msg"), {{"n", req.c.name}, {"h", target.host}, {"p", QString::number(target.port)}}) +
      QStringLiteral("\n\n");
  if (has_vpn) {
    QStringList parts;
    // Empty parts are left out, so the separator appears only when both client and URL are set.
    for (const QString& v : {vpn.client(), vpn.url()})
      if (!v.isEmpty()) parts << v;
    message += T(QStringLiteral("unr_vpn"), {{"v", parts.join(QStringLiteral(" · "))}});
  } else {
    message += T(QStringLiteral("unr_novpn"));
  }
  std::vector<Choice> choices;
  if (has_vpn) choices.push_back({QStringLiteral("vpn"), T(QStringLiteral("btn_vpn_connect")), true});
  // Exactly one choice carries the flag: "vpn" when the profile has VPN details, otherwise
  // "anyway".
  choices.push_back({QStringLiteral("anyway"), T(QStringLiteral("unr_anyway")), !has_vpn});
  choices.push_back({QStringLiteral("cancel"), T(QStringLiteral("btn_cancel")), false});
  services_.set_status(QString());
  const std::optional<QString> answer = seams.ask_choice(T(QStringLiteral("unr_title")), message, choices);
  // The continuation calls launch() straight away, without a second lock-out question or a new
  // entry in the reach cache. `req` is captured by value because the reference ends with this
  // call.
  if (answer == QLatin1String("vpn")) {
    if (seams.start_vpn)
      seams.start_vpn(
          req.c.id, [this, req] { launch(req); }, target);
  } else if (answer == QLatin1String("anyway")) {
    launch(req);
  }
}

void ConnectFlow::launch(const LaunchRequest& req) {
  // Read again because a probe, a question or a VPN start may lie between connect() and here. If
  // the login has been deleted, an empty object stands in for it and the launch still goes on.
  const Json* stored = get_login(services_.store(), req.c.id, req.lid);
  const Login login(stored ? *stored : Json::object());
  services_.set_status(
      T(QStringLiteral("st_connecting"), {{"n", req.c.name}, {"s", req.c.sid}, {"p", login_label(login.json())}}));

  const std::optional<QString> program = resolve_sapshcut(
      services_.store().setting_text(QStringLiteral("sapshcut_path")), SAPSHCUT_CANDIDATES, seams.file_exists);
  // Filled by position: the order has to match the members of LaunchJob, and several neighbours
  // are plain strings, so a swap would compile.
  LaunchJob job{program.value_or(QString()),
                req.cmd,
                req.shown,
                req.c.id,
                req.c.name,
                req.c.sid,
                req.lid,
                req.auto_pw,
                req.user,
                req.uses_pw};
  LaunchEnv env;
  env.starter = seams.starter;
  env.automation = seams.automation;
  // The stop object is shared by the flow and its launch workers, so one stop() in the destructor
  // reaches them all.
  env.stop = stop_;
  ConfigStore* store = &services_.store();
  env.setting_flag = [store](const QString& key) { return store->setting_flag(key); };
  std::shared_ptr<UiQueue> queue = services_.queue();
  env.post = [queue](std::function<void()> call) { queue->post(std::move(call)); };
  // The reports outlive this call, so they capture copies of the connection and login id and not
  // the reference `req`.
  const ConnectionEntry c = req.c;
  const QString lid = req.lid;
  LaunchReports reports;
  reports.started = guarded([this, c, lid](bool waiting) { launch_ok(c, lid, waiting); });
  reports.start_failed = guarded([this](const QString& e, const QString& shown) { launch_failed(e, shown); });
  reports.filled = guarded([this, c](bool ok, const QString& reason) { autologin_result(c, ok, reason); });
  reports.judged = guarded([this, c, lid](const QString& verdict) { logon_watch_result(c, lid, verdict); });
  reports.error = guarded([this](const QString& e) { connection_error(e); });
  start_worker(
      [job = std::move(job), env = std::move(env), reports = std::move(reports)] { run_launch(job, env, reports); });

  // An initial password has to be changed at first logon, so the assistant opens after the delay.
  // The timer does not wait for the launch reports. The guard drops the call if the flow is gone
  // by then.
  if (login.initial_pw() && req.uses_pw) {
    std::function<void()> open = guarded([this, cid = req.c.id, lid] {
      if (seams.open_pw_change) seams.open_pw_change(cid, lid, true);
    });
    after(services_.main_window(), PW_CHANGE_DELAY_MS, open);
  }
}

void ConnectFlow::open_pw_change() {
  const ConnectionList& list = *services_.parts().list;
  if (!list.current_id() || !list.current_lid() || !seams.open_pw_change) return;
  seams.open_pw_change(*list.current_id(), *list.current_lid(), false);
}

void ConnectFlow::launch_ok(const ConnectionEntry& c, const QString& lid, bool waiting) {
  const QString stamp = seams.local_now().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  // A login deleted meanwhile gets no time stamps, but the status line still reports the opened
  // connection.
  if (Json* login = get_login(services_.store(), c.id, lid)) {
    (*login)["last_connected"] = to_std(stamp);
    (*login)["last_ts"] = to_std(iso_seconds(seams.local_now()));
    services_.persist();
    ConnectionList& list = *services_.parts().list;
    // The refresh is left out while a search is on, so the rows the user is looking at stay as
    // they are.
    if (!list.was_searching()) list.refresh_list();
  }
  QString text = T(QStringLiteral("st_opened"), {{"n", c.name}, {"s", c.sid}, {"t", stamp}});
  if (waiting) text += T(QStringLiteral("st_waiting"));
  services_.set_status(text);
}

void ConnectFlow::launch_failed(const QString& error, const QString& shown) {
  services_.set_status(T(QStringLiteral("st_launch_fail"), {{"e", error}}), true);
  show_error(services_.main_window(), T(QStringLiteral("err_launch"), {{"e", error}, {"c", shown}}));
}

void ConnectFlow::autologin_result(const ConnectionEntry& c, bool ok, const QString& reason) {
  if (ok) services_.set_status(T(QStringLiteral("st_logged_in"), {{"n", c.name}, {"s", c.sid}}));
  else services_.set_status(T(QStringLiteral("st_autologin_fail"), {{"n", c.name}, {"m", reason}}), true);
}

// Only "fail" and "ok" change the record; another verdict leaves an existing mark as it was.
void ConnectFlow::logon_watch_result(const ConnectionEntry& c, const QString& lid, const QString& verdict) {
  Json* login = get_login(services_.store(), c.id, lid);
  if (!login) return;
  if (verdict == QLatin1String("fail")) {
    (*login)["last_fail_ts"] = to_std(iso_seconds(seams.local_now()));
    services_.persist();
    services_.set_status(T(QStringLiteral("st_logon_failed"), {{"n", c.name}}), true);
  } else if (verdict == QLatin1String("ok")) {
    // Read before the erase, so that the file is written only when there was a mark to remove.
    const bool marked = !Login(*login).last_fail_ts().isEmpty();
    login->erase("last_fail_ts");
    if (marked) services_.persist();
  }
}

void ConnectFlow::connection_error(const QString& error) {
  services_.set_status(T(QStringLiteral("st_conn_error"), {{"e", error}}), true);
}

void ConnectFlow::start_worker(std::function<void()> body) {
  // Finished threads are collected at each start, so the list does not grow with the number of
  // connects.
  reap_workers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The flag is set as the last step, after the body has returned. The body must not let an
  // exception out: one that leaves a thread function terminates the program.
  std::thread t([body = std::move(body), done] {
    body();
    *done = true;
  });
  workers_.push_back({std::move(t), done});
}

void ConnectFlow::reap_workers() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (*it->done) {
      // The join returns almost at once, since the thread has nothing left to do after setting its
      // flag. erase() gives the next iterator, which keeps the loop valid.
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Blocks the caller until the threads have ended, finished or not. It does not run the calls they
// have posted to the queue.
void ConnectFlow::wait_for_workers() {
  for (Worker& w : workers_)
    if (w.thread.joinable()) w.thread.join();
  workers_.clear();
}

}  // namespace kelmarin
