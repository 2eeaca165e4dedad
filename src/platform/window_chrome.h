#pragma once
// Title-bar attributes of a top-level window, set through the desktop window manager.
#include <QtGlobal>

namespace kelmarin::platform {

// Attribute numbers of the desktop window manager (documented values; older SDK headers
// lack some of them).
inline constexpr int DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
inline constexpr int DWMWA_USE_IMMERSIVE_DARK_MODE_OLD = 19;  // before Windows 10 20H1
inline constexpr int DWMWA_BORDER_COLOR = 34;
inline constexpr int DWMWA_CAPTION_COLOR = 35;
inline constexpr int DWMWA_TEXT_COLOR = 36;

class WindowChrome {
 public:
  virtual ~WindowChrome() = default;
  // False where windows have no such attributes: then nothing is to be set.
  virtual bool supported() const = 0;
  // Sets a 32-bit attribute of the native top-level window `handle`; returns the system's
  // result code, 0 for success.
  virtual long set_attribute(quintptr handle, int attribute, qint32 value) = 0;
};

// The implementation in force: the system's, unless a test has put another in place.
WindowChrome& window_chrome();
// Puts `chrome` in place (nullptr restores the system's) and returns the one before.
WindowChrome* replace_window_chrome(WindowChrome* chrome);

// The system's implementation (win32/ or stub/).
WindowChrome& system_window_chrome();

}  // namespace kelmarin::platform
