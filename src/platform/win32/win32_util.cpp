/*
 * Turns a Win32 error code into readable text, falling back to the number.
 */
#include "platform/win32/win32_util.h"

namespace kelmarin::platform::win32 {

QString error_text(DWORD code, bool with_code) {
  wchar_t* buf = nullptr;
  // The system allocates the buffer, hence LocalFree below; inserts stay unexpanded because no
  // arguments are passed for them.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  const QString text = n && buf ? QString::fromWCharArray(buf, static_cast<int>(n)).trimmed() : QString();
  if (buf) LocalFree(buf);
  if (text.isEmpty()) return QStringLiteral("error %1").arg(code);
  return with_code ? text + QStringLiteral(" (%1)").arg(code) : text;
}

}  // namespace kelmarin::platform::win32
