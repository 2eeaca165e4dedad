#pragma once
// A virtual clock: sleeping advances it at once, so searches of many seconds run instantly.
#include "platform/clock.h"

#include <mutex>

namespace kelmarin::platform::fake {

class FakeClock final : public Clock {
 public:
  // Wall-clock time at virtual second 0.
  explicit FakeClock(QDateTime base = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));

  double now() override;
  void sleep(double seconds) override;
  QDateTime local_time() override;

  void advance(double seconds);
  int sleep_count() const;

 private:
  mutable std::mutex mutex_;
  QDateTime base_;
  double t_ = 0;
  int sleeps_ = 0;
};

}  // namespace kelmarin::platform::fake
