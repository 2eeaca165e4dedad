#pragma once
// The update service on a stand-in window: a real widget with the window's grid, a store on
// a file of its own, the status line and the queue recorded, the test server trusted, the
// manual clock and a recording starter.
#include "app/texts.h"
#include "data/config_store.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_detached_start.h"
#include "ui/scripted_boxes.h"
#include "ui/update/update_service.h"
#include "update/update_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QThread>
#include <QWidget>

#include <deque>
#include <mutex>

namespace kelmarin::test {

class FakeUpdateHost final : public UpdateHost {
 public:
  explicit FakeUpdateHost(const QString& path) : store_(path) {
    grid_ = new QGridLayout(&window_);
    grid_->setRowStretch(1, 1);  // the list's row takes the height, as in the window
    window_.resize(900, 300);
  }
  QWidget* window() override { return &window_; }
  ConfigStore& store() override { return store_; }
  void set_status(const QString& text, bool error) override { statuses << (error ? "! " : "") + text; }
  bool persist() override {
    ++saves;
    store_.save();
    return true;
  }
  void post(std::function<void()> call) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(call));
  }
  void place_update_bar(QWidget* bar) override { grid_->addWidget(bar, 3, 0); }
  void close_window() override { ++closes; }

  // Runs what the workers posted; true when something ran.
  bool drain() {
    bool ran = false;
    for (;;) {
      std::function<void()> call;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return ran;
        call = std::move(queue_.front());
        queue_.pop_front();
      }
      call();
      ran = true;
    }
  }
  QString last_status() const { return statuses.isEmpty() ? QString() : statuses.back(); }
  QList<InfoBar*> bars() const { return window_.findChildren<InfoBar*>(); }

  QStringList statuses;
  int saves = 0;
  int closes = 0;

 private:
  QWidget window_;
  QGridLayout* grid_;
  ConfigStore store_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

struct UpdateServiceTest : UpdateServerTest {
  void SetUp() override {
    set_ui_language(QStringLiteral("en"));
    host.store().set_setting(QStringLiteral("update_url"), server.url(QStringLiteral("/download")).toStdString());
  }
  void TearDown() override { service.stop(); }

  // Drains the host's queue until `done` holds (or ten seconds have passed).
  bool wait_for(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      if (!host.drain()) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);  // a worker on a real socket is being waited for
      }
    }
    return true;
  }
  // Serves `manifest` as the latest version.
  void offer(const QByteArray& manifest) { server.route("/download/latest.json", HttpReply::ok(manifest)); }
  // A manifest of a newer version with the package at `path` of the server.
  QByteArray newer(const QString& path, const QString& sha, const QByteArray& notes = {}) {
    QByteArray m =
        R"({"version": "99.0", "url": ")" + server.url(path).toUtf8() + R"(", "sha256": ")" + sha.toUtf8() + '"';
    if (!notes.isEmpty()) m += R"(, "notes": )" + notes;
    return m + '}';
  }
  int requests_to(const QByteArray& path) const {
    int n = 0;
    for (const RecordedRequest& r : server.requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  ScriptedBoxes boxes;
  platform::fake::FakeClock clock{QDateTime(QDate(2026, 12, 26), QTime(20, 0, 0))};
  platform::fake::RecordingDetachedStarter starter;
  FakeUpdateHost host{temp_dir() + QStringLiteral("/kelmarin_data.json")};
  UpdateService service{host, UpdateSeams{&clock, &starter, QStringLiteral("/sys32"), 2000}};
};

}  // namespace kelmarin::test
