/*
 * Sends each open request to the shell held in one process-wide pointer, or to the system's own
 * call while that pointer is null; replace_shell swaps it.
 */
#include "platform/shell.h"

namespace kelmarin::platform {

namespace {
Shell*& current() {
  static Shell* shell = nullptr;
  return shell;
}
}  // namespace

bool open_path(const QString& path) { return current() ? current()->open_path(path) : system_open_path(path); }

bool open_address(const QString& url) { return current() ? current()->open_address(url) : system_open_address(url); }

Shell* replace_shell(Shell* shell) {
  Shell* before = current();
  current() = shell;
  return before;
}

}  // namespace kelmarin::platform
