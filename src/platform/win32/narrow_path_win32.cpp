#include "platform/narrow_path.h"

#include <QDir>

#include <windows.h>

#include <string>
#include <vector>

namespace kelmarin::platform {

namespace {
// The text in the ANSI code page, or nothing when a character would be lost.
bool to_ansi(const std::wstring& wide, QByteArray& out) {
  if (wide.empty()) {
    out.clear();
    return true;
  }
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out.resize(n);
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      &lossy);
  return !lossy;
}
}  // namespace

QByteArray narrow_path(const QString& path) {
  const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
  QByteArray out;
  if (to_ansi(wide, out)) return out;
  const DWORD need = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (need > 0) {
    std::vector<wchar_t> buf(need);
    const DWORD n = GetShortPathNameW(wide.c_str(), buf.data(), need);
    if (n > 0 && n < need && to_ansi(std::wstring(buf.data(), n), out)) return out;
  }
  // No usable form: the caller's open fails and reports it.
  (void)to_ansi(wide, out);
  return QDir::toNativeSeparators(path).toLocal8Bit();
}

}  // namespace kelmarin::platform
