/*
 * Keeps virtual seconds under a mutex, so a sleep returns at once with the time moved on.
 */
#include "platform/fake/fake_clock.h"

#include <cmath>

namespace kelmarin::platform::fake {

FakeClock::FakeClock(QDateTime base) : base_(std::move(base)) {}

double FakeClock::now() {
  std::lock_guard lock(mutex_);
  return t_;
}

void FakeClock::sleep(double seconds) {
  std::lock_guard lock(mutex_);
  // Zero and negative sleeps count too, though they leave the time alone.
  ++sleeps_;
  if (seconds > 0) t_ += seconds;
}

QDateTime FakeClock::local_time() {
  std::lock_guard lock(mutex_);
  // At 2.5 virtual seconds this adds 2500 ms.
  return base_.addMSecs(static_cast<qint64>(std::llround(t_ * 1000)));
}

void FakeClock::advance(double seconds) {
  std::lock_guard lock(mutex_);
  t_ += seconds;
}

int FakeClock::sleep_count() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace kelmarin::platform::fake
