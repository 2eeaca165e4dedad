/*
 * Lays out the values to copy and waits for the server in a chain of single timer steps. Given a
 * target, the constructor arms the first poll(); each probe's answer comes back through
 * hooks_.post to poll_result(), which arms the next poll() or announces success and, with a
 * continuation, schedules go(). Both go() and destroy() set done_ and empty then_ before closing,
 * so the first of them decides whether the continuation runs, and later timers or answers do
 * nothing.
 */
#include "ui/vpn/vpn_helper.h"

#include "app/constants.h"
#include "app/texts.h"
#include "ui/look/labels.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QGridLayout>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <thread>
#include <tuple>

namespace kelmarin {
namespace {

constexpr double PROBE_TIMEOUT_S = 2.0;
constexpr int WRAP = 440;
// A fixed run of bullets, so the display shows neither the password nor its length.
const QString BULLETS = QStringLiteral("••••••••");

QString subheading_of(const VpnDetails& d) {
  QStringList parts;
  for (const QString& v : {d.client(), d.url()})
    if (!v.isEmpty()) parts << v;
  return parts.join(QStringLiteral(" · "));
}

// A field caption without its explanation in brackets ("Notes (group, realm)" -> "Notes").
QString short_label(const QString& text) { return text.section(QLatin1Char('('), 0, 0).trimmed(); }

}  // namespace

// Host and port are copied because the thread may outlive the caller's target. `done` runs on that
// thread, so a caller that touches widgets must post the result, as poll() does.
void probe_on_worker(const ReachTarget& target, std::function<void(bool)> done) {
  std::thread([host = target.host, port = target.port, done = std::move(done)] {
    done(check_reachable(host, port, PROBE_TIMEOUT_S));
  }).detach();
}

VpnHelper::VpnHelper(QWidget* master, VpnHelperHooks hooks, const QString& cid, const VpnDetails& details,
                     const QString& password, const std::optional<ReachTarget>& target, std::function<void()> then,
                     const QString& note)
    : Dialog(master, T(QStringLiteral("vpnh_title")),
             {.heading = T(QStringLiteral("vpnh_title")), .subheading = subheading_of(details), .modal = false}),
      hooks_(std::move(hooks)),
      cid_(cid),
      target_(target),
      then_(std::move(then)) {
  setObjectName(QStringLiteral("vpn_helper"));
  if (!hooks_.probe) hooks_.probe = probe_on_worker;
  // Label, value (takes any extra width), copy button.
  body_grid->setColumnStretch(0, 0);
  body_grid->setColumnStretch(1, 1);

  int row = _row;
  if (!note.isEmpty()) {
    auto* n = caption(body, note, {.text_color = role("danger"), .wraplength = WRAP});
    n->setObjectName(QStringLiteral("note"));
    place(n, row++, 0, QMargins(PAD, 12, PAD, 0), 3);
  }
  auto* intro = caption(body, T(QStringLiteral("vpnh_intro")), {.wraplength = WRAP});
  intro->setObjectName(QStringLiteral("intro"));
  place(intro, row++, 0, QMargins(PAD, 12, PAD, 8), 3);

  const std::tuple<const char*, QString, bool> rows[] = {
      {"lbl_vpn_url", details.url(), false},
      {"lbl_vpn_group", details.group(), false},
      {"lbl_user", details.user(), false},
      {"lbl_password", password, true},
  };
  // Only a shown value takes a row number: with an address and a user but no group, the user
  // follows the address without a gap.
  for (const auto& [key, value, secret] : rows)
    if (!value.isEmpty()) add_row(QString::fromLatin1(key), value, secret, row++);

  if (!details.notes().isEmpty()) {
    auto* n = caption(body, details.notes(), {.wraplength = WRAP});
    n->setObjectName(QStringLiteral("vpn_notes"));
    place(n, row++, 0, QMargins(PAD, 8, PAD, 0), 3);
  }
  status = caption(body, QString());
  status->setObjectName(QStringLiteral("status"));
  place(status, row++, 0, QMargins(PAD, 12, PAD, PAD), 3);

  if (then_)
    btn_open = add_button(
        T(QStringLiteral("btn_open_sap_now")), [this] { go(); }, true);
  btn_close = add_button(T(QStringLiteral("btn_close")), [this] { destroy(); });

  // Without a target no timer starts, and the window only offers its values for copying.
  if (target_) {
    status->set_text(
        T(QStringLiteral("vpnh_waiting"), {{"h", target_->host + QLatin1Char(':') + QString::number(target_->port)}}));
    after(this, POLL_MS, [this] { poll(); });
  }
}

void VpnHelper::add_row(const QString& label_key, const QString& value, bool secret, int row) {
  const QString label = T(label_key);
  auto* l = field_label(body, short_label(label), {.justify = Qt::AlignLeft});
  place(l, row, 0, QMargins(PAD, 3, 12, 3), 1, Qt::AlignVCenter);
  auto* v = new Label(body, secret ? BULLETS : value, FONT(QStringLiteral("body")), {.justify = Qt::AlignLeft});
  v->setObjectName(secret ? QStringLiteral("value_secret") : QStringLiteral("value"));
  // A screen reader says that the password is hidden, never reads the bullets or the password.
  if (secret) v->setAccessibleName(label + QStringLiteral(": ") + T(QStringLiteral("tip_copy_hidden")));
  place(v, row, 1, QMargins(0, 3, 0, 3), 1, Qt::AlignVCenter);
  // The value as it was read now: the copy never picks up later changes.
  auto* b = icon_button(body, QStringLiteral("copy"),
                        Command(this, [this, value, label, secret] { hooks_.copy(value, label, secret); }), {}, 30, 13,
                        ButtonKind::Standard);
  b->setObjectName(QStringLiteral("copy"));
  b->setAccessibleName(T(QStringLiteral("tip_copy_named"), {{"w", label}}));
  if (secret) tip(b, QStringLiteral("tip_copy_secret"), {{"s", QString::number(CLIPBOARD_CLEAR_SEC)}});
  else tip(b, QStringLiteral("tip_copy"));
  place(b, row, 2, QMargins(8, 3, PAD, 3), 1, Qt::AlignVCenter);
}

// poll_result() arms the next timer, so a slow probe delays its successor instead of overlapping
// it. With the default probe a silent server is tried about every 5 seconds: 2 of time-out, then 3
// of POLL_MS.
void VpnHelper::poll() {
  if (finished() || !target_) return;
  // The worker gets copies only and reaches back through the queue; once the window has
  // gone, the result finds nobody and is dropped.
  QPointer<VpnHelper> self(this);
  hooks_.probe(*target_, [post = hooks_.post, self](bool ok) {
    // `self` is tested inside the posted call, on the thread that also destroys the window, so the
    // window cannot vanish between the test and the use.
    post([self, ok] {
      if (self) self->poll_result(ok);
    });
  });
}

void VpnHelper::poll_result(bool ok) {
  if (finished() || !target_) return;
  if (!ok) {
    after(this, POLL_MS, [this] { poll(); });
    return;
  }
  status->set_text(T(then_ ? QStringLiteral("vpnh_ready") : QStringLiteral("vpnh_ready_plain")));
  status->set_text_color(role("text"));
  // The window's record of the server is a courtesy: its failure must not stop the connect.
  try {
    if (hooks_.record_reachable) hooks_.record_reachable(*target_);
    // If another connection has become current during the wait, the result is recorded but not
    // shown. An empty current id matches no connection.
    if (hooks_.current_id && hooks_.show_reach && hooks_.current_id() == cid_) hooks_.show_reach(true, *target_);
  } catch (...) {
  }
  // A button press or a close during these 800 ms wins, since go() returns at once when done_ is
  // set.
  if (then_) after(this, GO_DELAY_MS, [this] { go(); });
}

void VpnHelper::go() {
  if (done_) return;
  done_ = true;
  // Moved to a local because the window deletes itself once closed, while the continuation still
  // has to run. A moved-from std::function has unspecified content, hence the explicit reset.
  const std::function<void()> then = std::move(then_);
  then_ = nullptr;
  destroy_window();
  if (!then) return;
  try {
    then();
  } catch (const std::exception& e) {
    if (hooks_.report_error) hooks_.report_error(T(QStringLiteral("st_error"), {{"e", QString::fromUtf8(e.what())}}));
  }
}

void VpnHelper::destroy() {
  done_ = true;
  then_ = nullptr;
  destroy_window();
}

}  // namespace kelmarin
