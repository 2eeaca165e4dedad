// Systems without a readable system-wide button state.
#include "platform/mouse.h"

namespace kelmarin::platform {

std::optional<bool> system_mouse_buttons_down() { return std::nullopt; }

}  // namespace kelmarin::platform
