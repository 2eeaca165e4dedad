/*
 * Checks for a newer version, offers it in a bar, and downloads and starts its package on request.
 * Network work runs on worker threads, which use copied values and post their results back through
 * the host; bar_, downloading_ and the settings are not touched on the threads. A check ends in
 * update_result or update_failed, a download in launch_update or download_failed. stop() cancels
 * and joins the workers and makes calls still waiting in the host do nothing.
 */
#include "ui/update/update_service.h"

#include "app/constants.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/buttons.h"
#include "ui/look/info_bar.h"
#include "update/package_start.h"
#include "update/update_errors.h"
#include "update/version.h"

#include <QLayout>
#include <QRegularExpression>
#include <QUuid>

namespace kelmarin {
namespace {

// Carries no offset, and Qt::ISODate reads such text back as local time, which is what
// update_result stores.
const QString LAST_CHECK_FORMAT = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const QString NOTE_SEPARATOR = QStringLiteral("  \u00b7  ");

QString text_of(const UpdateManifest& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// The release note in the current language, else the English one, else none; a note
// given as one text serves every language.
QString release_note(const UpdateManifest& latest) {
  const auto notes = latest.find("notes");
  if (notes == latest.end() || manifest_falsy(*notes)) return {};
  if (!notes->is_object()) return text_of(*notes);
  for (const std::string& lang : {LANG().toStdString(), std::string("en")}) {
    const auto entry = notes->find(lang);
    if (entry != notes->end() && !manifest_falsy(*entry)) return text_of(*entry);
  }
  return {};
}

}  // namespace

UpdateService::UpdateService(UpdateHost& host, UpdateSeams seams) : host_(host), seams_(std::move(seams)) {}

// A std::thread destroyed before it is joined ends the program, so the workers are joined here.
UpdateService::~UpdateService() { stop(); }

QString UpdateService::update_base_url() const {
  QString base = host_.store().setting_text(QStringLiteral("update_url"));
  // An empty setting falls back to UPDATE_URL; one of blanks is trimmed to nothing, which
  // schedule_update_check takes as not configured.
  if (base.isEmpty()) base = UPDATE_URL;
  return base.trimmed();
}

// Made on first use and saved at once, so later checks send the same id. schedule_update_check
// asks for it with telemetry on, so a check without telemetry creates none.
QString UpdateService::install_id() {
  const QString stored = host_.store().setting_text(QStringLiteral("install_id"));
  if (!stored.isEmpty()) return stored;
  const QString id = QUuid::createUuid().toString(QUuid::Id128);
  host_.store().set_setting(QStringLiteral("install_id"), id.toStdString());
  host_.persist();
  return id;
}

bool UpdateService::check_due(const QString& last_check, const QDateTime& now) {
  if (last_check.isEmpty()) return true;
  const QDateTime last = QDateTime::fromString(last_check, Qt::ISODate);
  if (!last.isValid()) return true;
  // Negative when the stored time lies ahead. With UPDATE_CHECK_HOURS at 24, an age of 86399
  // seconds would not be due and 86400 would.
  const qint64 age = last.secsTo(now);
  // A time ahead of now was stored under a wrong clock: waiting for it would stop checks.
  return age < 0 || age >= qint64(UPDATE_CHECK_HOURS) * 3600;
}

void UpdateService::schedule_update_check(bool force) {
  const QString base = update_base_url();
  if (base.isEmpty()) {
    if (force) host_.set_status(T(QStringLiteral("st_update_not_configured")));
    return;
  }
  // A forced check ignores the setting and the interval and reports its outcome in the status
  // line; an unforced one stays silent unless it finds a newer version.
  if (!force) {
    if (!host_.store().setting_flag(QStringLiteral("update_check"))) return;
    const Json last = host_.store().get_setting(QStringLiteral("update_last_check"));
    const QString last_text = last.is_string() ? QString::fromStdString(last.get<std::string>()) : QString();
    if (!check_due(last_text, seams_.clock->local_time())) return;
  }
  if (force) host_.set_status(T(QStringLiteral("st_checking")));
  // Settings and language are read before the worker starts, so that the thread works on copies
  // and leaves the store alone.
  const bool telemetry = host_.store().setting_flag(QStringLiteral("telemetry"));
  const QString iid = telemetry ? install_id() : QString();
  const QString lang = LANG();
  const HttpOptions ping_options = options(MANIFEST_MAX_BYTES);
  start_worker([this, base, iid, lang, telemetry, force, ping_options](const std::atomic<bool>& cancel,
                                                                       const Poster& post_back) {
    HttpOptions o = ping_options;
    o.cancel = &cancel;
    if (telemetry) send_ping(base, iid, lang, o);
    try {
      UpdateManifest latest = fetch_latest(base, o);
      post_back([this, latest = std::move(latest), force] { update_result(latest, force); });
    } catch (const UpdateError& e) {
      post_back([this, err = e.text(), force] { update_failed(err, force); });
    } catch (const std::exception& e) {
      post_back([this, err = QString::fromUtf8(e.what()), force] { update_failed(err, force); });
    }
  });
}

// The time of the check is not stored on failure, so the next unforced check is not held back by
// it.
void UpdateService::update_failed(const QString& err, bool force) {
  if (force) host_.set_status(T(QStringLiteral("err_update"), {{QStringLiteral("e"), err}}), true);
}

void UpdateService::update_result(const UpdateManifest& latest, bool force) {
  host_.store().set_setting(QStringLiteral("update_last_check"),
                            seams_.clock->local_time().toString(LAST_CHECK_FORMAT).toStdString());
  host_.persist();
  if (is_newer(manifest_text(latest, "version"))) {
    host_.set_status(QString());
    show_update_bar(latest);
  } else if (force) {
    host_.set_status(T(QStringLiteral("st_up_to_date"), {{QStringLiteral("v"), APP_VERSION}}));
  }
}

void UpdateService::show_update_bar(const UpdateManifest& latest) {
  // One bar at a time: a second check replaces an idle offer, and leaves a running
  // download's bar alone.
  if (bar_ && downloading_) return;
  if (bar_) delete bar_.data();
  auto* bar = new InfoBar(host_.window(),
                          Command(host_.window(),
                                  [this] {
                                    if (bar_) bar_->deleteLater();
                                  }),
                          QStringLiteral("btn_later"));
  bar_ = bar;
  QString text = T(QStringLiteral("upd_available"), {{QStringLiteral("v"), manifest_text(latest, "version")}});
  const QString note = release_note(latest);
  if (!note.isEmpty()) text += NOTE_SEPARATOR + note;
  bar->set_text(text);
  // Takes a copy of the manifest: the click comes after the posted call that owned it has ended.
  update_button_ = button(bar->actions, T(QStringLiteral("btn_update")),
                          Command(bar, [this, latest] { start_update(latest); }), ButtonKind::Accent, 100);
  bar->actions->layout()->addWidget(update_button_);
  host_.place_update_bar(bar);
  bar->show();
}

void UpdateService::start_update(const UpdateManifest& latest) {
  if (downloading_) return;
  downloading_ = true;
  if (update_button_) update_button_->setEnabled(false);
  if (bar_ && bar_->close_button) bar_->close_button->setEnabled(false);
  host_.set_status(
      T(QStringLiteral("st_update_downloading"), {{QStringLiteral("v"), manifest_text(latest, "version")}}));
  const QString url = manifest_text(latest, "url");
  const QString sha = manifest_text(latest, "sha256");
  const HttpOptions package = options(PACKAGE_MAX_BYTES);
  start_worker([this, url, sha, package](const std::atomic<bool>& cancel, const Poster& post_back) {
    HttpOptions o = package;
    o.cancel = &cancel;
    try {
      const QString path = download_update(url, sha, o);
      post_back([this, path] { launch_update(path); });
    } catch (const UpdateValueError& e) {
      // A wrong hash gets a translated text; other UpdateValueError texts are shown as they are,
      // and the remaining exceptions are wrapped in err_update.
      const bool hash = e.text() == ERR_HASH;
      post_back([this, hash, err = e.text()] { download_failed(hash ? T(QStringLiteral("err_update_hash")) : err); });
    } catch (const std::exception& e) {
      const QString err = dynamic_cast<const UpdateError*>(&e) ? static_cast<const UpdateError&>(e).text()
                                                               : QString::fromUtf8(e.what());
      post_back([this, err] { download_failed(T(QStringLiteral("err_update"), {{QStringLiteral("e"), err}})); });
    }
  });
}

void UpdateService::download_failed(const QString& msg) {
  downloading_ = false;
  host_.set_status(msg, true);
  show_error(host_.window(), msg);
}

void UpdateService::launch_update(const QString& path) {
  try {
    // The window is closed only when this returns without throwing; after a failure it stays open
    // and the message is shown.
    run_update(path, *seams_.starter, seams_.system_folder);
  } catch (const UpdateError& e) {
    download_failed(T(QStringLiteral("err_update"), {{QStringLiteral("e"), e.text()}}));
    return;
  } catch (const std::exception& e) {
    download_failed(T(QStringLiteral("err_update"), {{QStringLiteral("e"), QString::fromUtf8(e.what())}}));
    return;
  }
  host_.close_window();
}

void UpdateService::start_worker(Work work) {
  // Threads that have ended are joined now, so that the list does not grow with each check.
  std::erase_if(workers_, [](Worker& w) {
    // The done flag is the last thing a thread sets, so this join hardly waits.
    if (!w.done->load()) return false;
    w.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // What the thread uses is its own: the cancel flag, and a way back that drops the call
  // when the service has stopped by the time it would run.
  Poster post_back = [host = &host_, alive = std::weak_ptr<int>(alive_)](std::function<void()> call) {
    host->post([alive, call = std::move(call)] {
      // Tested when the call runs, not when it is posted: a result queued before stop() finds its
      // alive_ gone and is dropped, so it does not reach a service that has been destroyed.
      if (alive.lock()) call();
    });
  };
  // cancel_ is captured by value, so the thread shares ownership of its flag and stop() can put a
  // new one in place for later workers.
  workers_.push_back({std::thread([work = std::move(work), cancel = cancel_, done, post_back = std::move(post_back)] {
                        work(*cancel, post_back);
                        done->store(true);
                      }),
                      done});
}

HttpOptions UpdateService::options(qint64 max_bytes) const {
  HttpOptions o;
  o.timeout_ms = seams_.timeout_ms;
  o.max_bytes = max_bytes;
  return o;
}

// Counts running work, not list entries: ended threads stay in workers_ until the next
// start_worker or stop().
bool UpdateService::busy() const {
  return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.done->load(); });
}

void UpdateService::stop() {
  // Raised before the joins, so that a running transfer can break off instead of being waited out.
  cancel_->store(true);
  for (Worker& w : workers_) w.thread.join();
  workers_.clear();
  // The new alive_ below does not revive old calls: their weak pointers refer to the object
  // released here.
  alive_.reset();
  // A later check (the window may stay open after a failed close) starts afresh.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  alive_ = std::make_shared<int>(0);
}

}  // namespace kelmarin
