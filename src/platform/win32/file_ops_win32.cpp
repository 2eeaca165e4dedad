// Windows halves of the file operations: the data is on the disk before the rename, and the
// rename replaces the old file in one step.
#include "platform/file_ops.h"

#include "platform/win32/win32_util.h"

#include <QDir>

#include <windows.h>

namespace kelmarin::platform::os {

namespace {
std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

[[noreturn]] void fail(const char* what, const QString& path, DWORD err) {
  throw FileError(QStringLiteral("%1 %2: %3")
                      .arg(QString::fromLatin1(what), QDir::toNativeSeparators(path), win32::error_text(err)));
}
}  // namespace

void write_durably(const QString& path, const QByteArray& bytes) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("cannot open", path, GetLastError());
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(qMin<qint64>(left, 1 << 30));
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr)) {
      const DWORD err = GetLastError();
      CloseHandle(h);
      fail("cannot write", path, err);
    }
    p += written;
    left -= written;
  }
  if (!FlushFileBuffers(h)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    fail("cannot flush", path, err);
  }
  if (!CloseHandle(h)) fail("cannot close", path, GetLastError());
}

void replace(const QString& from, const QString& to) {
  if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("cannot replace", to, GetLastError());
}

}  // namespace kelmarin::platform::os
