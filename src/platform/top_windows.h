#pragma once
// A look at the desktop's top-level windows from outside their programs: used to find and
// close another process's window.
#include <QString>
#include <cstdint>
#include <vector>

namespace kelmarin::platform {

struct TopWindow {
  std::uintptr_t handle = 0;
  std::int64_t process_id = 0;
  QString title;
  bool visible = false;
};

// The top-level windows in Z order; empty where the system offers no such view.
std::vector<TopWindow> top_level_windows();

// Asks a window to close as its close box would; false when the request could not be posted.
bool request_close(std::uintptr_t handle);

}  // namespace kelmarin::platform
