#pragma once
// Injected keyboard input: one record per key event, handed to the system in one call.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelmarin::platform {

// Flag values of a key record, as the system's keyboard input record takes them.
inline constexpr std::uint32_t KEY_FLAG_KEYUP = 2;
inline constexpr std::uint32_t KEY_FLAG_UNICODE = 4;
// Virtual keys.
inline constexpr std::uint16_t KEY_TAB = 9;
inline constexpr std::uint16_t KEY_RETURN = 13;

// One keyboard input record: a virtual key (scan 0), or with KEY_FLAG_UNICODE a UTF-16
// code unit in `scan` (vk 0).
struct KeyInput {
  std::uint16_t vk = 0;
  std::uint16_t scan = 0;
  std::uint32_t flags = 0;
  bool operator==(const KeyInput&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // False where input cannot be injected at all (systems other than Windows).
  virtual bool available() const = 0;
  // Injects the records in order in one call and returns how many the system inserted:
  // fewer than given when it refused input (for example into a program running with
  // higher rights, or while the secure desktop is up).
  virtual std::size_t send(std::span<const KeyInput> inputs) = 0;
};

// The real keyboard injection of this system.
Keyboard& system_keyboard();

// Asks the system to bring the top-level window with this native handle to the front
// and give it the keyboard focus; false when it refused or there is no such window.
bool bring_window_to_front(std::uintptr_t window);

}  // namespace kelmarin::platform
