#pragma once
// The automatic update check and the update bar. A stand-in until updates are built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class Updates {
 public:
  explicit Updates(WindowServices& services) : services_(services) {}
  virtual ~Updates() = default;

  // Checks for an update when one is due (at most once a day); offers it in a bar.
  virtual void schedule_update_check() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
