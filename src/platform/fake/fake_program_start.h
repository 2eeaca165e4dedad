#pragma once
// A starter that records every start and succeeds, or fails with a given reason; a hook
// lets a test open the windows that the started program would open.
#include "platform/fake/start_recorder.h"
#include "platform/program_start.h"

#include <functional>

namespace kelmarin::platform::fake {

struct ProgramStart {
  QString program;
  QString command_line;
};

class RecordingStarter final : public ProgramStarter, public StartRecorder<ProgramStart> {
 public:
  using Start = ProgramStart;

  std::optional<QString> start(const QString& program, const QString& command_line) override {
    const std::optional<QString> failure = record({program, command_line});
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = on_start_;
    }
    if (!failure && hook) hook();
    return failure;
  }

  // Runs on the starting thread after each successful start.
  void on_start(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_start_ = std::move(hook);
  }

 private:
  std::function<void()> on_start_;
};

}  // namespace kelmarin::platform::fake
