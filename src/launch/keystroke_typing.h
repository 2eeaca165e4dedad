#pragma once
// Types a new password into SAP GUI's password change window by injected keystrokes:
// the password, Tab, the password again, Enter. The cursor is expected in the first of
// the window's two fields; the old password is never typed.
#include "platform/keyboard.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kelmarin {

// Events per injection call (four whole key strokes) and the pause after each call.
inline constexpr std::size_t TYPE_BATCH = 8;
inline constexpr int TYPE_PAUSE_MS = 20;

// One injected key event: a virtual key (vk, no character) or a character (vk 0).
struct KeyEvent {
  int vk = 0;
  std::optional<char16_t> unicode_char;
  bool key_up = false;
  bool operator==(const KeyEvent&) const = default;
};

// Reasons of a failed typing.
inline const QString TYPE_NOT_SAP = QStringLiteral("not_sap");        // SAP GUI not in front; nothing typed
inline const QString TYPE_FOCUS_LOST = QStringLiteral("focus_lost");  // another window came to the front
inline const QString TYPE_BLOCKED = QStringLiteral("blocked");        // the system refused part of the input

struct TypeResult {
  bool ok = false;
  QString reason;  // empty when ok
  bool operator==(const TypeResult&) const = default;
};

// Tells whether the window in front belongs to SAP GUI.
using ForegroundCheck = std::function<bool()>;

// The events for the password, Tab, the password again and Enter: a press and a release
// per key. Characters travel as UTF-16 code units, so one outside the 16-bit range takes
// two key strokes (its surrogate pair), which is how the system delivers such characters.
std::vector<KeyEvent> new_password_events(const QString& pw);

// Injects the events in one call and returns how many the system inserted.
std::size_t send_keys(std::span<const KeyEvent> events, platform::Keyboard& keyboard = platform::system_keyboard());

// Types the password when SAP GUI is in front, in batches of TYPE_BATCH events, asking the
// check again before every batch. Stops with TYPE_FOCUS_LOST when the check says no between
// batches, and with TYPE_BLOCKED when the system inserts fewer events than sent; what was
// typed before stays typed. Blocks the calling (UI) thread while it runs.
TypeResult type_new_password(const QString& pw, const ForegroundCheck& foreground_is_sap,
                             platform::Keyboard& keyboard = platform::system_keyboard());

// The UI text key that reports a typing outcome to the user.
QString type_result_text_key(const TypeResult& result);

}  // namespace kelmarin
