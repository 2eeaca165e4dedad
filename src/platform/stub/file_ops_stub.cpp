// POSIX halves of the file operations (the development and test systems).
#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelmarin::platform::os {

namespace {
// Takes the error number by value, because a close() before the call or the string building here
// may overwrite errno.
[[noreturn]] void fail(const char* what, const QString& path, int err) {
  throw FileError(
      QStringLiteral("%1 %2: %3")
          .arg(QString::fromLatin1(what), QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err))));
}
}  // namespace

QByteArray read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw FileError(QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
  QByteArray bytes = f.readAll();
  // readAll returns whatever it got even when it fails midway, so the error state is what tells a
  // partial read from a whole file.
  if (f.error() != QFileDevice::NoError)
    throw FileError(QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
  return bytes;
}

void write_durably(const QString& path, const QByteArray& bytes) {
  const QByteArray name = QFile::encodeName(path);
  // Without O_CREAT the file must already exist. O_TRUNC drops the old content at once, so a
  // failure further down leaves the file empty or partly written.
  const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) fail("cannot open", path, errno);
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  // write may take fewer bytes than asked: with 10 left and 4 written, p moves on by 4 and the
  // next round asks for 6.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail("cannot write", path, err);
    }
    p += n;
    left -= n;
  }
  // write only hands the bytes to the kernel; fsync waits for them to reach the device, and its
  // failure must be reported, or the data would count as durable.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    fail("cannot flush", path, err);
  }
  if (::close(fd) != 0) fail("cannot close", path, errno);
}

void replace(const QString& from, const QString& to) {
  // rename puts the new file under the name in one step, so a reader finds either the old content
  // or the new. It fails across file systems, which throws.
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    fail("cannot replace", to, errno);
  // Make the new name itself durable; a failure here leaves the rename done.
  const QByteArray dir = QFile::encodeName(QFileInfo(to).absolutePath());
  const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void flush(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open", path, errno);
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    fail("cannot flush", path, err);
  }
  ::close(fd);
}

namespace {
// flock belongs to the open file, so two stores in one process exclude each other too.
class FlockHeld : public HeldLock {
 public:
  // Takes over the descriptor: from here on only the destructor closes it, which releases the lock
  // and leaves the file on disk.
  explicit FlockHeld(int fd) : fd_(fd) {}
  ~FlockHeld() override { ::close(fd_); }

 private:
  int fd_;
};
}  // namespace

std::unique_ptr<HeldLock> try_lock(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot open", path, errno);
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK. That case returns nullptr,
  // while other errors throw.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return nullptr;
    fail("cannot lock", path, err);
  }
  return std::make_unique<FlockHeld>(fd);
}

}  // namespace kelmarin::platform::os
