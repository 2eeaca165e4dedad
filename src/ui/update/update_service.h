#pragma once
// The main window's side of updates: whether a check is due, the check and the download on
// worker threads, the bar that offers a newer version, and the start of the package, after
// which the window closes. The window hands it an UpdateHost; workers reach the window only
// through the host's queue and hold copies of what they need.
#include "platform/clock.h"
#include "platform/detached_start.h"
#include "platform/system.h"
#include "ui/look/buttons.h"
#include "ui/look/info_bar.h"
#include "update/update_client.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QWidget;

namespace kelmarin {

class ConfigStore;

// What the update service needs of the main window. UI thread, except post().
class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  virtual QWidget* window() = 0;  // owns the bar and the error box
  virtual ConfigStore& store() = 0;
  virtual void set_status(const QString& text, bool error = false) = 0;
  virtual bool persist() = 0;
  // Runs `call` on the UI thread soon. Any thread.
  virtual void post(std::function<void()> call) = 0;
  // Puts the bar in its place below the status line.
  virtual void place_update_bar(QWidget* bar) = 0;
  // The window's normal closing step.
  virtual void close_window() = 0;
};

// Replaceable for tests: the time source, the program start and the request limits.
struct UpdateSeams {
  platform::Clock* clock = &platform::system_clock();
  platform::DetachedStarter* starter = &platform::system_detached_starter();
  QString system_folder = platform::system_directory();
  int timeout_ms = HTTP_TIMEOUT * 1000;
};

class UpdateService {
 public:
  explicit UpdateService(UpdateHost& host, UpdateSeams seams = {});
  ~UpdateService();  // as stop()
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // The server's base address: the setting `update_url`, else the built-in one; trimmed.
  QString update_base_url() const;
  // The installation id, made and saved on first use.
  QString install_id();
  // Checks on a worker when a check is due (automatic: at most once a day, and only with
  // `update_check` on) or at once when `force`; a newer version is offered in the bar.
  void schedule_update_check(bool force = false);
  // Offers `latest` in the bar, replacing an idle bar; none while a download runs.
  void show_update_bar(const UpdateManifest& latest);
  // Downloads the offered package on a worker and starts it.
  void start_update(const UpdateManifest& latest);
  // Cancels the running workers and waits for them; their results are dropped. UI thread.
  void stop();

  InfoBar* update_bar() const { return bar_; }
  PushButton* update_button() const { return update_button_; }
  bool downloading() const { return downloading_; }
  // True while a check or a download is still running on its worker.
  bool busy() const;

  // The automatic check's rule: no last check, an unreadable one or one in the future
  // counts as due, else at least UPDATE_CHECK_HOURS must have passed.
  static bool check_due(const QString& last_check, const QDateTime& now);

 private:
  void update_failed(const QString& err, bool force);
  void update_result(const UpdateManifest& latest, bool force);
  void download_failed(const QString& msg);
  void launch_update(const QString& path);
  // Runs `work` on a thread of its own; it posts its outcome with the poster it is given.
  using Poster = std::function<void(std::function<void()>)>;
  using Work = std::function<void(const std::atomic<bool>& cancel, const Poster& post_back)>;
  void start_worker(Work work);
  HttpOptions options(qint64 max_bytes) const;

  UpdateHost& host_;
  UpdateSeams seams_;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
  QPointer<InfoBar> bar_;
  QPointer<PushButton> update_button_;
  bool downloading_ = false;
};

}  // namespace kelmarin
