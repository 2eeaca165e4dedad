#pragma once
// A starter that records every start and succeeds, or fails with a given reason; a hook
// lets a test open the windows that the started program would open.
#include "platform/program_start.h"

#include <functional>
#include <mutex>
#include <vector>

namespace kelmarin::platform::fake {

class RecordingStarter final : public ProgramStarter {
 public:
  struct Start {
    QString program;
    QString command_line;
  };

  std::optional<QString> start(const QString& program, const QString& command_line) override {
    std::function<void()> hook;
    std::optional<QString> failure;
    {
      std::lock_guard lock(mutex_);
      starts_.push_back({program, command_line});
      hook = on_start_;
      failure = fail_with_;
    }
    if (!failure && hook) hook();
    return failure;
  }

  std::vector<Start> starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
  }
  void fail_with(std::optional<QString> reason) {
    std::lock_guard lock(mutex_);
    fail_with_ = std::move(reason);
  }
  // Runs on the starting thread after each successful start.
  void on_start(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_start_ = std::move(hook);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Start> starts_;
  std::optional<QString> fail_with_;
  std::function<void()> on_start_;
};

}  // namespace kelmarin::platform::fake
