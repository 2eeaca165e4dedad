#pragma once
// The few file operations the data file needs, behind an interface so that tests can make
// any one of them fail (tests run as root, where read-only folders do not stop writes).
#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace kelmarin::platform {

// A failed file operation; the text names the operation, the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromStdString(what()); }
};

struct FileStat {
  bool exists = false;   // a file, folder or anything else is there
  bool is_file = false;  // a regular file (after following links)
  qint64 size = 0;
  qint64 mtime_ms = 0;  // modification time, milliseconds since the epoch
};

// An exclusive lock shared by every process that locks the same lock file; released when
// this object goes (or its process ends, however it ends).
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  virtual FileStat stat(const QString& path);
  // The whole content; throws FileError.
  virtual QByteArray read(const QString& path);
  // Copies content and modification time to `to`, which must not exist yet; throws FileError.
  virtual void copy_keeping_times(const QString& from, const QString& to);
  // Creates a new empty file in `dir` named prefix + random part + suffix, exclusively (it
  // never opens an existing file); returns its path; throws FileError.
  virtual QString create_temp(const QString& dir, const QString& prefix, const QString& suffix);
  // Replaces the content of the file at `path` and flushes it to the disk before closing;
  // throws FileError.
  virtual void write_durably(const QString& path, const QByteArray& bytes);
  // Renames `from` over `to` in one atomic step that replaces `to`; throws FileError.
  virtual void replace(const QString& from, const QString& to);
  // Deletes a file; false when it could not be deleted.
  virtual bool remove(const QString& path);
  // Flushes a file's content to the disk; throws FileError.
  virtual void flush(const QString& path);
  // Takes the lock of the lock file at `path` (created when missing, never deleted), trying
  // for up to `wait`; nullptr when another holder kept it that long. Throws FileError when
  // the lock file cannot be opened. On Windows the file is held open without sharing.
  virtual std::unique_ptr<HeldLock> lock(const QString& path, std::chrono::milliseconds wait);
};

// The process's real file system.
FileOps& real_file_ops();

namespace os {
// The system-specific halves of FileOps (win32/ and stub/).
QByteArray read(const QString& path);
void write_durably(const QString& path, const QByteArray& bytes);
void replace(const QString& from, const QString& to);
void flush(const QString& path);
// One attempt: the lock, or nullptr when another holds it; throws FileError.
std::unique_ptr<HeldLock> try_lock(const QString& path);
}  // namespace os

}  // namespace kelmarin::platform
