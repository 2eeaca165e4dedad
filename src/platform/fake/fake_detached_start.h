#pragma once
// A starter that records every start and succeeds, or fails with a given reason.
#include "platform/detached_start.h"

#include <mutex>
#include <optional>
#include <vector>

namespace kelmarin::platform::fake {

class RecordingDetachedStarter final : public DetachedStarter {
 public:
  struct Start {
    QString program;
    QStringList args;      // start(): the arguments
    QString command_line;  // start_command(): the line
    QString folder;        // start_command(): the working folder
    bool whole_line = false;
  };

  bool start(const QString& program, const QStringList& args, QString* error) override {
    return record({program, args, {}, {}, false}, error);
  }
  bool start_command(const QString& program, const QString& command_line, const QString& folder,
                     QString* error) override {
    return record({program, {}, command_line, folder, true}, error);
  }

  std::vector<Start> starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
  }
  void fail_with(std::optional<QString> reason) {
    std::lock_guard lock(mutex_);
    fail_with_ = std::move(reason);
  }

 private:
  bool record(Start s, QString* error) {
    std::lock_guard lock(mutex_);
    starts_.push_back(std::move(s));
    if (fail_with_ && error) *error = *fail_with_;
    return !fail_with_;
  }

  mutable std::mutex mutex_;
  std::vector<Start> starts_;
  std::optional<QString> fail_with_;
};

}  // namespace kelmarin::platform::fake
