// Systems whose windows have no window menu taken by the keyboard.
#include "platform/system_keys.h"

namespace kelmarin::platform {

void keep_f10_from_window_menu() {}

}  // namespace kelmarin::platform
