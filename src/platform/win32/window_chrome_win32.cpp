// DwmSetWindowAttribute, looked up at run time so that a system without it only loses
// the themed title bar.
#include "platform/window_chrome.h"

#include <windows.h>

namespace kelmarin::platform {

namespace {
using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

SetAttributeFn set_attribute_fn() {
  static const SetAttributeFn fn = []() -> SetAttributeFn {
    // From the system folder only: the program's own folder must not supply this library.
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dwm) return nullptr;
    return reinterpret_cast<SetAttributeFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
  }();
  return fn;
}

class Win32Chrome final : public WindowChrome {
 public:
  bool supported() const override { return true; }
  long set_attribute(quintptr handle, int attribute, qint32 value) override {
    const SetAttributeFn fn = set_attribute_fn();
    if (!fn || !handle) return E_FAIL;
    HWND hwnd = reinterpret_cast<HWND>(handle);
    if (!IsWindow(hwnd)) return E_HANDLE;
    LONG v = value;
    return fn(hwnd, static_cast<DWORD>(attribute), &v, sizeof(v));
  }
};
}  // namespace

WindowChrome& system_window_chrome() {
  static Win32Chrome chrome;
  return chrome;
}

}  // namespace kelmarin::platform
