#include "platform/mouse.h"

namespace kelmarin::platform {

namespace {
MouseButtons*& current() {
  static MouseButtons* mouse = nullptr;
  return mouse;
}
}  // namespace

std::optional<bool> mouse_buttons_down() { return current() ? current()->buttons_down() : system_mouse_buttons_down(); }

MouseButtons* replace_mouse_buttons(MouseButtons* mouse) {
  MouseButtons* before = current();
  current() = mouse;
  return before;
}

}  // namespace kelmarin::platform
