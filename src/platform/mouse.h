#pragma once
// The system-wide state of the mouse buttons, also while the pointer is over another
// program's window or the desktop.
#include <optional>

namespace kelmarin::platform {

// True while the left or the right mouse button is down; nullopt where the system cannot
// tell (then callers watch the application's own events only).
std::optional<bool> mouse_buttons_down();

// Tests put a stand-in answer in place; the one before is returned.
class MouseButtons {
 public:
  virtual ~MouseButtons() = default;
  virtual std::optional<bool> buttons_down() = 0;
};
MouseButtons* replace_mouse_buttons(MouseButtons* mouse);

// The system's own answer (win32/ or stub/).
std::optional<bool> system_mouse_buttons_down();

}  // namespace kelmarin::platform
