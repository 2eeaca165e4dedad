#pragma once
// The time source of the window automation: its searches poll with pauses, so tests swap in
// a virtual clock and the 40-second searches run in no time.
#include <QDateTime>

namespace kelmarin::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds on a monotonic scale; only differences mean anything.
  virtual double now() = 0;
  // Pauses the calling thread.
  virtual void sleep(double seconds) = 0;
  // Local wall-clock time, for time stamps in the diagnostic log.
  virtual QDateTime local_time() = 0;
};

// The real monotonic clock and thread sleep.
Clock& system_clock();

}  // namespace kelmarin::platform
