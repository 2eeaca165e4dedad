#pragma once
// Test double of the keyboard injection: records every call, can insert fewer records
// than given on a chosen call, and drives a foreground check that turns false after a
// chosen number of calls.
#include "platform/keyboard.h"

#include <functional>
#include <map>
#include <vector>

namespace kelmarin::platform::fake {

class FakeKeyboard final : public Keyboard {
 public:
  bool available() const override { return true; }
  std::size_t send(std::span<const KeyInput> inputs) override;

  // Every call's records, in order.
  const std::vector<std::vector<KeyInput>>& calls() const { return calls_; }
  // All records of all calls, in order.
  std::vector<KeyInput> all_inputs() const;

  // Call number `call` (0-based) reports only `inserted` records as inserted.
  void short_insert_on_call(std::size_t call, std::size_t inserted) { short_[call] = inserted; }

  // Whether the target is in front before any call; the default is true.
  void set_foreground(bool in_front) { in_front_ = in_front; }
  // Another window comes to the front once `calls` calls have been made.
  void lose_foreground_after(std::size_t calls) { lose_after_ = calls; }
  // The foreground check that follows the two settings above.
  std::function<bool()> foreground_check();
  // How often the check was asked.
  std::size_t foreground_checks() const { return checks_; }

 private:
  std::vector<std::vector<KeyInput>> calls_;
  std::map<std::size_t, std::size_t> short_;
  bool in_front_ = true;
  std::size_t lose_after_ = static_cast<std::size_t>(-1);
  std::size_t checks_ = 0;
};

}  // namespace kelmarin::platform::fake
