#pragma once
// What the recording starters share: every start kept in order, and a reason to fail with,
// both safe to use from the thread that starts and the test that looks.
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace kelmarin::platform::fake {

template <class Start>
class StartRecorder {
 public:
  std::vector<Start> starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
  }
  void fail_with(std::optional<QString> reason) {
    std::lock_guard lock(mutex_);
    fail_with_ = std::move(reason);
  }

 protected:
  // Keeps the start; the reason it fails, if the test set one.
  std::optional<QString> record(Start s) {
    std::lock_guard lock(mutex_);
    starts_.push_back(std::move(s));
    return fail_with_;
  }

  mutable std::mutex mutex_;

 private:
  std::vector<Start> starts_;
  std::optional<QString> fail_with_;
};

}  // namespace kelmarin::platform::fake
