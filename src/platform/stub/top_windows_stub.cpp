/*
 * Lists no windows and turns down each close request.
 */
#include "platform/top_windows.h"

namespace kelmarin::platform {

std::vector<TopWindow> top_level_windows() { return {}; }
bool request_close(std::uintptr_t) { return false; }

}  // namespace kelmarin::platform
