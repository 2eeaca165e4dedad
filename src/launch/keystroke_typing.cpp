/*
 * Turns a new password into key events and injects them in small batches, checking before each
 * batch that SAP GUI is still in front. new_password_events lays out the whole sequence, send_keys
 * translates a batch for the keyboard, and type_new_password drives both and reports the first
 * obstacle as a reason, which type_result_text_key maps to a message key.
 */
#include "launch/keystroke_typing.h"

#include <QThread>

#include <algorithm>

namespace kelmarin {

namespace {

void add_stroke(std::vector<KeyEvent>& out, int vk, std::optional<char16_t> c) {
  out.push_back({vk, c, false});
  out.push_back({vk, c, true});
}

void add_text(std::vector<KeyEvent>& out, const QString& text) {
  for (const QChar unit : text) add_stroke(out, 0, unit.unicode());
}

}  // namespace

std::vector<KeyEvent> new_password_events(const QString& pw) {
  std::vector<KeyEvent> out;
  // Each UTF-16 unit is typed twice with two events each, and Tab and Enter add four: "ab" gives
  // 12 events.
  out.reserve(static_cast<std::size_t>(pw.size()) * 4 + 4);
  add_text(out, pw);
  add_stroke(out, platform::KEY_TAB, std::nullopt);
  add_text(out, pw);
  add_stroke(out, platform::KEY_RETURN, std::nullopt);
  return out;
}

std::size_t send_keys(std::span<const KeyEvent> events, platform::Keyboard& keyboard) {
  std::vector<platform::KeyInput> inputs(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const KeyEvent& e = events[i];
    platform::KeyInput& in = inputs[i];
    if (e.unicode_char) {
      // A character travels in the scan field with the virtual key at 0; its release repeats the
      // same character and adds the key-up flag.
      in.vk = 0;
      in.scan = *e.unicode_char;
      in.flags = platform::KEY_FLAG_UNICODE;
    } else {
      in.vk = static_cast<std::uint16_t>(e.vk);
      in.scan = 0;
      in.flags = 0;
    }
    if (e.key_up) in.flags |= platform::KEY_FLAG_KEYUP;
  }
  return keyboard.send(inputs);
}

TypeResult type_new_password(const QString& pw, const ForegroundCheck& foreground_is_sap,
                             platform::Keyboard& keyboard) {
  // Asked before anything is built, so TYPE_NOT_SAP guarantees that no key was sent. The loop asks
  // again even for its first batch.
  if (!foreground_is_sap()) return {false, TYPE_NOT_SAP};
  const std::vector<KeyEvent> events = new_password_events(pw);
  const std::span<const KeyEvent> all(events);
  for (std::size_t start = 0; start < all.size(); start += TYPE_BATCH) {
    if (!foreground_is_sap()) return {false, TYPE_FOCUS_LOST};
    // TYPE_BATCH must stay even, or a press and its release could fall into different batches.
    // Twelve events go out as 8 and 4.
    const auto batch = all.subspan(start, std::min(TYPE_BATCH, all.size() - start));
    // A short insert means SAP GUI never got part of the password (it runs with higher
    // rights, or the secure desktop is up): going on would only type a wrong password.
    if (send_keys(batch, keyboard) < batch.size()) return {false, TYPE_BLOCKED};
    QThread::msleep(TYPE_PAUSE_MS);
  }
  return {true, QString()};
}

QString type_result_text_key(const TypeResult& result) {
  if (result.ok) return QStringLiteral("pwc_typed");
  if (result.reason == TYPE_NOT_SAP) return QStringLiteral("pwc_not_sap");
  if (result.reason == TYPE_FOCUS_LOST) return QStringLiteral("pwc_focus_lost");
  // Stands for TYPE_BLOCKED and also catches any other reason, so a new one needs its own line
  // above.
  return QStringLiteral("pwc_type_blocked");
}

}  // namespace kelmarin
