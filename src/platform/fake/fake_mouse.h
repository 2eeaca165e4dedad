#pragma once
// Test double of the system-wide mouse buttons: answers what the test set, and counts how
// often it was asked.
#include "platform/mouse.h"

namespace kelmarin::platform::fake {

class FakeMouseButtons final : public MouseButtons {
 public:
  // Puts itself in place for its lifetime.
  FakeMouseButtons();
  ~FakeMouseButtons() override;

  std::optional<bool> buttons_down() override {
    ++reads;
    return down;
  }

  std::optional<bool> down = false;  // nullopt: the system cannot tell
  int reads = 0;

 private:
  MouseButtons* before_;
};

}  // namespace kelmarin::platform::fake
