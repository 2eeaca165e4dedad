#include "platform/clipboard_privacy.h"

#include <windows.h>

#include <cstring>

namespace kelmarin::platform {

std::vector<QString> secret_clipboard_format_names() {
  return {QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"),
          QStringLiteral("CanIncludeInClipboardHistory"), QStringLiteral("CanUploadToCloudClipboard")};
}

namespace {

// The clipboard's owner must be a window, or SetClipboardData fails; a message-only window
// of our own serves, made once on the UI thread.
HWND owner_window() {
  static HWND hwnd =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  return hwnd;
}

bool put(UINT format, const void* bytes, SIZE_T size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return false;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return false;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(h);
  if (!SetClipboardData(format, h)) {
    GlobalFree(h);  // still ours when the clipboard refused it
    return false;
  }
  return true;
}

}  // namespace

bool copy_secret_text(const QString& text) {
  HWND owner = owner_window();
  if (!owner) return false;
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner)); ++attempt) Sleep(10);
  if (!open) return false;
  bool ok = EmptyClipboard() != 0;
  const std::wstring wide = text.toStdWString();
  ok = ok && put(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  // The exclusion mark needs only to be there; the other two say "no" as a zero DWORD.
  const DWORD no = 0;
  const BYTE mark = 0;
  const std::vector<QString> names = secret_clipboard_format_names();
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    const UINT format = RegisterClipboardFormatW(reinterpret_cast<LPCWSTR>(names[i].utf16()));
    ok = format != 0 && (i == 0 ? put(format, &mark, sizeof mark) : put(format, &no, sizeof no));
  }
  if (!ok) EmptyClipboard();  // never a secret without its marks
  CloseClipboard();
  return ok;
}

}  // namespace kelmarin::platform
