/*
 * Logs each batch of key records; the number logged so far decides both short inserts and the loss
 * of the foreground.
 */
#include "platform/fake/keyboard_fake.h"

#include <algorithm>

namespace kelmarin::platform::fake {

std::size_t FakeKeyboard::send(std::span<const KeyInput> inputs) {
  const std::size_t call = calls_.size();
  calls_.emplace_back(inputs.begin(), inputs.end());
  if (auto it = short_.find(call); it != short_.end()) return std::min(it->second, inputs.size());
  return inputs.size();
}

std::vector<KeyInput> FakeKeyboard::all_inputs() const {
  std::vector<KeyInput> out;
  for (const auto& c : calls_) out.insert(out.end(), c.begin(), c.end());
  return out;
}

std::function<bool()> FakeKeyboard::foreground_check() {
  return [this] {
    ++checks_;
    // With lose_after_ at 2, this holds after 0 or 1 sends and fails from the second on.
    return in_front_ && calls_.size() < lose_after_;
  };
}

}  // namespace kelmarin::platform::fake
