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

QByteArray read(const QString& path) {
  // Shared for writing and deleting, so that another instance may replace the file while
  // this one reads it. An open that meets the moment of such a replace is refused; that
  // ends within milliseconds, so the open is tried again for up to a second.
  const std::wstring name = wide(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD err = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 40; ++attempt) {
    h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    err = GetLastError();
    if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION) break;
    Sleep(25);
  }
  if (h == INVALID_HANDLE_VALUE) fail("cannot open", path, err);
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
      err = GetLastError();
      CloseHandle(h);
      fail("cannot read", path, err);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  CloseHandle(h);
  return bytes;
}

void write_durably(const QString& path, const QByteArray& bytes) {
  HANDLE h =
      CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  // Another instance reading the file, or a virus scanner, holds it open for a moment without
  // delete sharing, and Windows then refuses the replace; such a hold ends within milliseconds,
  // so the replace is tried again for up to a second before it counts as failed.
  const std::wstring src = wide(from), dst = wide(to);
  DWORD err = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (MoveFileExW(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    err = GetLastError();
    if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION) break;
    Sleep(25);
  }
  fail("cannot replace", to, err);
}

void flush(const QString& path) {
  const std::wstring name = wide(path);
  // A copy keeps a read-only attribute, which refuses the write access a flush needs.
  const DWORD attrs = GetFileAttributesW(name.c_str());
  const bool read_only = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY);
  if (read_only) SetFileAttributesW(name.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
  HANDLE h =
      CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD err = ERROR_SUCCESS;
  if (h == INVALID_HANDLE_VALUE) {
    err = GetLastError();
  } else {
    if (!FlushFileBuffers(h)) err = GetLastError();
    CloseHandle(h);
  }
  if (read_only) SetFileAttributesW(name.c_str(), attrs);
  if (err != ERROR_SUCCESS) fail("cannot flush", path, err);
}

namespace {
class HandleHeld : public HeldLock {
 public:
  explicit HandleHeld(HANDLE h) : h_(h) {}
  ~HandleHeld() override { CloseHandle(h_); }

 private:
  HANDLE h_;
};
}  // namespace

std::unique_ptr<HeldLock> try_lock(const QString& path) {
  // Opened without sharing: a second open anywhere fails until this handle closes, and
  // Windows closes it when the process ends, so a crash leaves no lock behind.
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return nullptr;
    fail("cannot lock", path, err);
  }
  return std::make_unique<HandleHeld>(h);
}

}  // namespace kelmarin::platform::os
