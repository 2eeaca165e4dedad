#pragma once
// The automatic update check and the update bar: the window's part around the update
// service, which it hands the window's status line, store, queue and layout.
#include "ui/main/shell_part.h"
#include "ui/update/update_service.h"

#include <memory>

namespace kelmarin {

class Updates : public ShellPart, public UpdateHost {
 public:
  explicit Updates(WindowServices& services, UpdateSeams seams = {});
  ~Updates() override;

  // Checks for an update when one is due (at most once a day), or at once when `force`;
  // a newer version is offered in a bar below the status line.
  virtual void schedule_update_check(bool force = false);
  // Cancels the running check or download and waits for it (the window is closing).
  virtual void stop_workers();

  UpdateService& service() { return *service_; }

  // ---- UpdateHost ----
  QWidget* window() override;
  ConfigStore& store() override;
  void set_status(const QString& text, bool error = false) override;
  bool persist() override;
  void post(std::function<void()> call) override;
  void place_update_bar(QWidget* bar) override;
  void close_window() override;

 private:
  std::unique_ptr<UpdateService> service_;
};

}  // namespace kelmarin
