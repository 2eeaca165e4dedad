/*
 * Lists the top-level windows and asks single ones to close. EnumWindows runs `collect` once per
 * window, with the result vector passed through LPARAM.
 */
#include "platform/top_windows.h"

#include <windows.h>

namespace kelmarin::platform {

namespace {
BOOL CALLBACK collect(HWND hwnd, LPARAM lparam) {
  auto* out = reinterpret_cast<std::vector<TopWindow>*>(lparam);
  TopWindow w;
  w.handle = reinterpret_cast<std::uintptr_t>(hwnd);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  w.process_id = pid;
  wchar_t title[512] = {};
  // Longer titles are cut to 511 characters plus the null.
  const int n = GetWindowTextW(hwnd, title, 512);
  w.title = QString::fromWCharArray(title, n > 0 ? n : 0);
  w.visible = IsWindowVisible(hwnd) != FALSE;
  out->push_back(w);
  return TRUE;
}
}  // namespace

std::vector<TopWindow> top_level_windows() {
  std::vector<TopWindow> out;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

bool request_close(std::uintptr_t handle) {
  // The message is only queued, so true does not mean that the window has closed.
  return PostMessageW(reinterpret_cast<HWND>(handle), WM_CLOSE, 0, 0) != FALSE;
}

}  // namespace kelmarin::platform
