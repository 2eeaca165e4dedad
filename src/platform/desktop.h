#pragma once
// The desktop's windows and processes as the SAP GUI automation sees them: a thin layer
// over the window manager calls, one method per call, so that a scripted desktop can stand
// in for it in tests. No method reports an error: a window that is gone answers with empty
// texts, style 0 and no children; a message that cannot be delivered in time answers 0.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelmarin::platform {

using WindowHandle = std::uintptr_t;  // opaque, compared by value; 0 is no window
using ProcessId = std::uint32_t;

// The window manager's values that the automation reads and sends, under names of our own,
// so that this header and the system's may be included together in either order.
// Style bits, as window_style reports them:
inline constexpr std::uint32_t STYLE_MAXIMIZE_BOX = 0x10000;  // a top-level window's maximise box
inline constexpr std::uint32_t STYLE_PASSWORD_EDIT = 0x20;    // an edit control that masks its text
inline constexpr std::uint32_t STYLE_BUTTON_KIND_MASK = 0xF;  // the kind of a button control
inline constexpr std::uint32_t STYLE_DEFAULT_BUTTON = 1;      // that kind for the default push button
// Messages:
inline constexpr unsigned MESSAGE_SET_TEXT = 0x0C;
inline constexpr unsigned MESSAGE_GET_TEXT_LENGTH = 0x0E;
inline constexpr unsigned MESSAGE_CLOSE = 0x10;
inline constexpr unsigned MESSAGE_COMMAND = 0x111;
inline constexpr unsigned MESSAGE_BUTTON_CLICK = 0xF5;
inline constexpr std::uintptr_t COMMAND_OK = 1;  // the command of a dialog's OK button
// Show commands:
inline constexpr int SHOW_MAXIMIZED = 3;
inline constexpr int SHOW_MINIMIZED = 6;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // parent 0: every top-level window of the desktop, visible or not; otherwise every
  // descendant of parent at any depth. Enumeration order; never cut short.
  virtual std::vector<WindowHandle> enum_windows(WindowHandle parent) = 0;
  virtual QString window_class(WindowHandle h) = 0;  // at most 255 characters
  virtual QString window_title(WindowHandle h) = 0;  // window text, at most 511 characters
  virtual std::uint32_t window_style(WindowHandle h) = 0;
  virtual bool is_window(WindowHandle h) = 0;
  virtual bool is_window_visible(WindowHandle h) = 0;
  virtual bool is_window_enabled(WindowHandle h) = 0;

  // Sends with abort-if-hung and a 3000 ms limit; 0 on failure or time-out.
  virtual std::uintptr_t send_message(WindowHandle h, unsigned msg, std::uintptr_t wparam = 0,
                                      std::intptr_t lparam = 0) = 0;
  // MESSAGE_SET_TEXT through send_message's limits; the result is ignored.
  virtual void set_window_text(WindowHandle h, const QString& text) = 0;
  virtual bool post_message(WindowHandle h, unsigned msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) = 0;

  virtual WindowHandle foreground_window() = 0;
  virtual ProcessId window_process_id(WindowHandle h) = 0;  // 0 for a window that is gone
  // Creation time of a live process; nullopt when it cannot be opened for querying.
  virtual std::optional<std::uint64_t> process_creation_time(ProcessId pid) = 0;
  // Full path of the process's executable; empty when it cannot be opened or queried.
  virtual QString process_image_path(ProcessId pid) = 0;

  virtual bool is_zoomed(WindowHandle h) = 0;
  virtual bool is_iconic(WindowHandle h) = 0;
  // Asks the window to show itself so (SHOW_MAXIMIZED, ...) without waiting for it: a
  // hung window takes the request when it answers again and never holds the caller.
  virtual void show_window(WindowHandle h, int command) = 0;
};

// The desktop of this session (an empty one on systems without it).
Desktop& system_desktop();

}  // namespace kelmarin::platform
