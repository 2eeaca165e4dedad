#pragma once
// The secondary windows opened from the main window (settings, help) and the start of the
// guided tour. A stand-in until they are built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class SecondaryWindows {
 public:
  explicit SecondaryWindows(WindowServices& services) : services_(services) {}
  virtual ~SecondaryWindows() = default;

  virtual void open_help() {}
  virtual void open_settings() {}
  virtual void start_tour() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
