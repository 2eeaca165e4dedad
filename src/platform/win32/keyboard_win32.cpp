// Keyboard injection through SendInput.
#include "platform/keyboard.h"

#include <windows.h>

#include <vector>

namespace kelmarin::platform {

// Injects key events into the system input stream and brings a window forward. The events carry no
// target and go wherever the keyboard focus is, so the window has to be in front before send is
// called.
static_assert(KEY_FLAG_KEYUP == KEYEVENTF_KEYUP);
static_assert(KEY_FLAG_UNICODE == KEYEVENTF_UNICODE);
static_assert(KEY_TAB == VK_TAB);
static_assert(KEY_RETURN == VK_RETURN);

namespace {

class Win32Keyboard final : public Keyboard {
 public:
  bool available() const override { return true; }

  std::size_t send(std::span<const KeyInput> inputs) override {
    if (inputs.empty()) return 0;
    std::vector<INPUT> records(inputs.size());  // value-initialised: all fields zero
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      records[i].type = INPUT_KEYBOARD;
      records[i].ki.wVk = inputs[i].vk;
      records[i].ki.wScan = inputs[i].scan;
      records[i].ki.dwFlags = inputs[i].flags;
      records[i].ki.time = 0;
      records[i].ki.dwExtraInfo = 0;
    }
    // One call for the whole batch keeps other input from slipping in between. The result counts
    // the events inserted, so less than inputs.size() means some were blocked.
    return SendInput(static_cast<UINT>(records.size()), records.data(), sizeof(INPUT));
  }
};

}  // namespace

Keyboard& system_keyboard() {
  static Win32Keyboard keyboard;
  return keyboard;
}

bool bring_window_to_front(std::uintptr_t window) {
  const HWND h = reinterpret_cast<HWND>(window);
  if (!h || !IsWindow(h)) return false;
  // Activation alone would leave a minimised window minimised.
  if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
  // The window's own thread moves the focus to its focused control on activation.
  return SetForegroundWindow(h) != FALSE;
}

}  // namespace kelmarin::platform
