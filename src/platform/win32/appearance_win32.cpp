// The per-user "AppsUseLightTheme" value of the personalisation settings.
#include <windows.h>

namespace kelmarin::platform {

bool system_apps_use_light_theme() {
  DWORD value = 1;
  DWORD size = sizeof(value);
  const LONG rc = RegGetValueW(HKEY_CURRENT_USER,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (rc != ERROR_SUCCESS) return true;
  return value != 0;
}

}  // namespace kelmarin::platform
