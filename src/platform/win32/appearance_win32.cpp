// The per-user "AppsUseLightTheme" value of the personalisation settings, and a hidden
// top-level window that hears the setting-change broadcast. A message-only window would
// not do: broadcasts reach top-level windows only, shown or not.
#include "platform/appearance.h"

#include <windows.h>

namespace kelmarin::platform {

bool system_apps_use_light_theme() {
  DWORD value = 1;
  DWORD size = sizeof(value);
  const LONG rc = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (rc != ERROR_SUCCESS) return true;
  return value != 0;
}

namespace {
LRESULT CALLBACK listener_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_SETTINGCHANGE && lparam) {
    const auto* area = reinterpret_cast<const wchar_t*>(lparam);
    if (lstrcmpiW(area, L"ImmersiveColorSet") == 0) appearance_setting_changed();
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}
}  // namespace

void start_appearance_listener() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = listener_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"KelmarinAppearanceListener";
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  // Never shown, never destroyed: it lives as long as the thread that made it. Without it
  // the look follows a switch at the next start only.
  CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

}  // namespace kelmarin::platform
