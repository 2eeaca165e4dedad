// Systems without a Windows desktop: no windows, no processes to read.
#include "platform/desktop.h"

namespace kelmarin::platform {

namespace {
// Holds no state: queries answer with an empty, zero or false value whatever handle they get, and
// calls that would change a window do nothing.
class EmptyDesktop final : public Desktop {
 public:
  std::vector<WindowHandle> enum_windows(WindowHandle) override { return {}; }
  QString window_class(WindowHandle) override { return {}; }
  QString window_title(WindowHandle) override { return {}; }
  std::uint32_t window_style(WindowHandle) override { return 0; }
  bool is_window(WindowHandle) override { return false; }
  bool is_window_visible(WindowHandle) override { return false; }
  bool is_window_enabled(WindowHandle) override { return false; }
  std::uintptr_t send_message(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
  void set_window_text(WindowHandle, const QString&) override {}
  bool post_message(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override { return false; }
  // Zero means no window: foreground_process_name tests for it and returns an empty name without
  // asking for a process.
  WindowHandle foreground_window() override { return 0; }
  ProcessId window_process_id(WindowHandle) override { return 0; }
  // window_process_name turns this into creation time 0, so it skips the image path and caches an
  // empty name under the key {0, 0}.
  std::optional<std::uint64_t> process_creation_time(ProcessId) override { return std::nullopt; }
  QString process_image_path(ProcessId) override { return {}; }
  bool is_zoomed(WindowHandle) override { return false; }
  bool is_iconic(WindowHandle) override { return false; }
  void show_window(WindowHandle, int) override {}
};
}  // namespace

// Built on first use and kept until the program exits, so the reference stays valid between calls.
Desktop& system_desktop() {
  static EmptyDesktop desktop;
  return desktop;
}

}  // namespace kelmarin::platform
