#include "platform/mouse.h"

#include <windows.h>

namespace kelmarin::platform {

// The high bit says the button is down now; the low bit (pressed since the last call) is
// shared with every other caller of the process and so means nothing here.
std::optional<bool> system_mouse_buttons_down() {
  const bool left = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  const bool right = (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
  return left || right;
}

}  // namespace kelmarin::platform
