/*
 * Implements the clock on the standard steady clock, which setting the system time does not move,
 * with one shared instance created on first use.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace kelmarin::platform {

namespace {
class SystemClock final : public Clock {
 public:
  double now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep(double seconds) override {
    // Zero, negative and NaN pauses return at once.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  QDateTime local_time() override { return QDateTime::currentDateTime(); }
};
}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace kelmarin::platform
