// The desktop through user32 and kernel32, with the buffer sizes, flags and limits the
// automation relies on.
#include "platform/desktop.h"

#include <windows.h>

#include <string>

namespace kelmarin::platform {

// Drives windows of other programs through user32 and looks up their processes through kernel32.
// Handles travel as plain integers and become HWND only at the call, and the id from
// window_process_id is what the creation time and image path lookups take. No state is kept
// between calls, so a window may close or change between two of them, and failed lookups come back
// as empty, zero, false or nullopt. The assertions tie the portable constants to the Windows
// values, so a mismatch stops the build.
static_assert(STYLE_MAXIMIZE_BOX == WS_MAXIMIZEBOX);
static_assert(STYLE_PASSWORD_EDIT == ES_PASSWORD);
static_assert(STYLE_BUTTON_KIND_MASK == BS_TYPEMASK);
static_assert(STYLE_DEFAULT_BUTTON == BS_DEFPUSHBUTTON);
static_assert(MESSAGE_SET_TEXT == WM_SETTEXT);
static_assert(MESSAGE_GET_TEXT_LENGTH == WM_GETTEXTLENGTH);
static_assert(MESSAGE_CLOSE == WM_CLOSE);
static_assert(MESSAGE_COMMAND == WM_COMMAND);
static_assert(MESSAGE_BUTTON_CLICK == BM_CLICK);
static_assert(COMMAND_OK == IDOK);
static_assert(SHOW_MAXIMIZED == SW_MAXIMIZE);
static_assert(SHOW_MINIMIZED == SW_MINIMIZE);

namespace {

HWND hwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }

// The lparam carries the address of the caller's vector, which stays valid because the enumeration
// finishes before enum_windows returns. Returning FALSE would end the enumeration early.
BOOL CALLBACK collect(HWND h, LPARAM lparam) {
  reinterpret_cast<std::vector<WindowHandle>*>(lparam)->push_back(reinterpret_cast<WindowHandle>(h));
  return TRUE;
}

constexpr UINT SEND_TIMEOUT_MS = 3000;

class Win32Desktop final : public Desktop {
 public:
  std::vector<WindowHandle> enum_windows(WindowHandle parent) override {
    std::vector<WindowHandle> out;
    // Parent 0 selects the top-level windows; for any other parent, EnumChildWindows also descends
    // into the children of children.
    if (parent == 0) EnumWindows(collect, reinterpret_cast<LPARAM>(&out));
    else EnumChildWindows(hwnd(parent), collect, reinterpret_cast<LPARAM>(&out));
    return out;
  }

  QString window_class(WindowHandle h) override {
    wchar_t buf[256] = {};
    const int n = GetClassNameW(hwnd(h), buf, 256);
    return n > 0 ? QString::fromWCharArray(buf, n) : QString();
  }

  QString window_title(WindowHandle h) override {
    wchar_t buf[512] = {};
    // For a window of another process this reads the stored caption without sending a message, so
    // a frozen program cannot block it; the text of an edit control there needs WM_GETTEXT
    // instead. Titles are cut at 511 characters.
    const int n = GetWindowTextW(hwnd(h), buf, 512);
    return n > 0 ? QString::fromWCharArray(buf, n) : QString();
  }

  std::uint32_t window_style(WindowHandle h) override {
    return static_cast<std::uint32_t>(GetWindowLongW(hwnd(h), GWL_STYLE));
  }

  bool is_window(WindowHandle h) override { return IsWindow(hwnd(h)) != FALSE; }
  bool is_window_visible(WindowHandle h) override { return IsWindowVisible(hwnd(h)) != FALSE; }
  bool is_window_enabled(WindowHandle h) override { return IsWindowEnabled(hwnd(h)) != FALSE; }

  std::uintptr_t send_message(WindowHandle h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    DWORD_PTR result = 0;
    // Waits at most 3 seconds for the reply, and gives up sooner if Windows already counts the
    // target as hung.
    const LRESULT ok = SendMessageTimeoutW(hwnd(h), msg, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam),
                                           SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &result);
    // A failed or timed-out send gives 0, which callers cannot tell from a real reply of 0.
    return ok ? static_cast<std::uintptr_t>(result) : 0;
  }

  void set_window_text(WindowHandle h, const QString& text) override {
    // The buffer must outlive the send, which copies it into the target process.
    const std::wstring buf = text.toStdWString();
    send_message(h, MESSAGE_SET_TEXT, 0, reinterpret_cast<std::intptr_t>(buf.c_str()));
  }

  bool post_message(WindowHandle h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    // True means only that the message was queued, not that the window has handled it.
    return PostMessageW(hwnd(h), msg, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)) != FALSE;
  }

  WindowHandle foreground_window() override { return reinterpret_cast<WindowHandle>(GetForegroundWindow()); }

  ProcessId window_process_id(WindowHandle h) override {
    // Stays 0 when the handle no longer names a window.
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd(h), &pid);
    return pid;
  }

  std::optional<std::uint64_t> process_creation_time(ProcessId pid) override {
    // The limited query right is enough for the process times and is granted for many processes
    // that refuse fuller access. Windows reuses process ids, so the creation time tells a later
    // process with the same id apart.
    HANDLE proc = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!proc) return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, user{};
    std::optional<std::uint64_t> out;
    if (GetProcessTimes(proc, &created, &exited, &kernel, &user))
      out = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(proc);
    return out;
  }

  QString process_image_path(ProcessId pid) override {
    HANDLE proc = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!proc) return {};
    wchar_t buf[1024] = {};
    // Goes in as the buffer's capacity in characters and comes back as the path length without
    // terminator; a path that does not fit fails and leaves the result empty.
    DWORD size = 1024;
    QString out;
    if (QueryFullProcessImageNameW(proc, 0, buf, &size)) out = QString::fromWCharArray(buf, static_cast<int>(size));
    CloseHandle(proc);
    return out;
  }

  bool is_zoomed(WindowHandle h) override { return IsZoomed(hwnd(h)) != FALSE; }
  bool is_iconic(WindowHandle h) override { return IsIconic(hwnd(h)) != FALSE; }
  // ShowWindow on another program's window waits until that program handles it, for as
  // long as the program is frozen; the asynchronous form only posts the request.
  void show_window(WindowHandle h, int command) override { ShowWindowAsync(hwnd(h), command); }
};

}  // namespace

Desktop& system_desktop() {
  static Win32Desktop desktop;
  return desktop;
}

}  // namespace kelmarin::platform
