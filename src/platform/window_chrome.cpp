/*
 * Keeps one process-wide override pointer: while it is null, callers get the system's
 * implementation. The override is not owned or deleted here.
 */
#include "platform/window_chrome.h"

namespace kelmarin::platform {

namespace {
WindowChrome*& current() {
  static WindowChrome* chrome = nullptr;
  return chrome;
}
}  // namespace

WindowChrome& window_chrome() { return current() ? *current() : system_window_chrome(); }

WindowChrome* replace_window_chrome(WindowChrome* chrome) {
  WindowChrome* before = current();
  current() = chrome;
  return before;
}

}  // namespace kelmarin::platform
