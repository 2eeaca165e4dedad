#include "platform/shell.h"

#include <windows.h>
#include <shellapi.h>

namespace kelmarin::platform {

namespace {
// No verb: the target's default action, as a double click in the file manager does
// (for most files that is "open", but not for all).
bool shell_execute(const QString& target) {
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, nullptr, reinterpret_cast<const wchar_t*>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;  // values up to 32 are error codes
}
}  // namespace

bool system_open_path(const QString& path) { return shell_execute(path); }
bool system_open_address(const QString& url) { return shell_execute(url); }

}  // namespace kelmarin::platform
