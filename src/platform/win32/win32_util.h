#pragma once
// What every Win32 implementation file needs: the system's text of an error code and a
// kernel handle that closes itself.
#include <QString>

#include <windows.h>

namespace kelmarin::platform::win32 {

// The system's text for an error code, trimmed; "error N" when it has none. With
// `with_code`, a text of the system is followed by " (N)".
QString error_text(DWORD code, bool with_code = false);

// An owned kernel handle; INVALID_HANDLE_VALUE is kept as none (nullptr).
struct OwnedHandle {
  HANDLE h = nullptr;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }
  void reset() {
    if (h) CloseHandle(h);
    h = nullptr;
  }
};

}  // namespace kelmarin::platform::win32
