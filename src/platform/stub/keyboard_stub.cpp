// No input injection outside Windows: nothing is ever sent.
#include "platform/keyboard.h"

namespace kelmarin::platform {

namespace {

class StubKeyboard final : public Keyboard {
 public:
  bool available() const override { return false; }
  std::size_t send(std::span<const KeyInput>) override { return 0; }
};

}  // namespace

Keyboard& system_keyboard() {
  static StubKeyboard keyboard;
  return keyboard;
}

bool bring_window_to_front(std::uintptr_t) { return false; }

}  // namespace kelmarin::platform
