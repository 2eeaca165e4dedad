/*
 * Implements the file operations with Qt, and passes reading, durable writing, replacing, flushing
 * and single lock attempts to the os functions. Failures detected here are thrown through fail,
 * while remove answers false and a lock that stays taken gives nullptr. The class holds no state,
 * so one shared instance serves the whole process.
 */
#include "platform/file_ops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <thread>

namespace kelmarin::platform {

namespace {
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
  throw FileError(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason));
}
}  // namespace

FileStat FileOps::stat(const QString& path) {
  FileStat st;
  const QFileInfo info(path);
  // QFileInfo::exists follows links; a dangling link still occupies the name.
  st.exists = info.exists() || info.isSymLink();
  if (!st.exists) return st;
  // A dangling link gets here with exists true but is_file false.
  st.is_file = info.isFile();
  st.size = info.size();
  st.mtime_ms = info.lastModified().toMSecsSinceEpoch();
  return st;
}

QByteArray FileOps::read(const QString& path) { return os::read(path); }

void FileOps::copy_keeping_times(const QString& from, const QString& to) {
  const QFileInfo src(from);
  if (!src.isFile()) fail(QStringLiteral("cannot copy"), from, QStringLiteral("not a regular file"));
  const QDateTime mtime = src.lastModified();
  const QDateTime atime = src.lastRead();
  QFile in(from);
  // QFile::copy refuses an existing target instead of overwriting it.
  if (!in.copy(to)) fail(QStringLiteral("cannot copy"), from, in.errorString());
  // Windows' copy keeps the times (and a read-only attribute, which would refuse the handle
  // below); elsewhere set them on the copy without writing to it.
  if (QFileInfo(to).lastModified() == mtime) return;
  QFile out(to);
  // ExistingOnly keeps this from creating an empty file should the copy have vanished.
  if (!out.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
      !out.setFileTime(mtime, QFileDevice::FileModificationTime)) {
    // Taken before close, which resets the error text; the copy is then removed so that a failure
    // leaves no file with a wrong time.
    const QString reason = out.errorString();
    out.close();
    QFile::remove(to);
    fail(QStringLiteral("cannot set the times of"), to, reason);
  }
  // The access time is best effort: failing to set it does not fail the copy.
  if (atime.isValid()) out.setFileTime(atime, QFileDevice::FileAccessTime);
}

QString FileOps::create_temp(const QString& dir, const QString& prefix, const QString& suffix) {
  const QDir folder(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const quint64 r = QRandomGenerator::system()->generate64();
    const QString path = folder.filePath(prefix + QString::number(r, 36) + suffix);
    QFile f(path);
    // NewOnly checks and creates in one step, so two processes drawing the same name cannot both
    // get it.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
    // A name already taken gives another try; any other failure is final.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
      fail(QStringLiteral("cannot create a temporary file in"), dir, f.errorString());
  }
  fail(QStringLiteral("cannot create a temporary file in"), dir, QStringLiteral("no free name"));
}

void FileOps::write_durably(const QString& path, const QByteArray& bytes) { os::write_durably(path, bytes); }

void FileOps::replace(const QString& from, const QString& to) { os::replace(from, to); }

bool FileOps::remove(const QString& path) { return QFile::remove(path); }

void FileOps::flush(const QString& path) { os::flush(path); }

std::unique_ptr<HeldLock> FileOps::lock(const QString& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Trying before looking at the deadline gives even a zero wait one attempt. A wait of 25 ms
    // tries at about 0, 10, 20 and 30 ms, so it can overrun by roughly one sleep.
    if (auto held = os::try_lock(path)) return held;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

FileOps& real_file_ops() {
  static FileOps ops;
  return ops;
}

}  // namespace kelmarin::platform
