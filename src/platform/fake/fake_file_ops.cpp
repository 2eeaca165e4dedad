/*
 * Wraps the real file operations so that chosen ones fail on demand. Except for stat, which passes
 * straight through, the operations here ask trip first; it counts the call, runs the test's hook
 * and decides whether to fail. A failing call throws, or returns false for remove, and otherwise
 * the base class does the real work.
 */
#include "platform/fake/fake_file_ops.h"

namespace kelmarin::platform::fake {

void FaultyFileOps::fail(Op op, int times) { fails_[static_cast<int>(op)] = times; }

void FaultyFileOps::heal() {
  for (int& f : fails_) f = 0;
}

int FaultyFileOps::calls(Op op) const { return calls_[static_cast<int>(op)]; }

bool FaultyFileOps::trip(Op op, const QString& path) {
  const int i = static_cast<int>(op);
  ++calls_[i];
  // Runs before the failure count is read, so the hook can still arm or clear a failure for this
  // very call.
  if (before) before(op, path);
  if (fails_[i] == 0) return false;
  // A count of 2 fails two calls and lets the third through; a negative count is not used up and
  // fails until heal or a new fail.
  if (fails_[i] > 0) --fails_[i];
  return true;
}

FileStat FaultyFileOps::stat(const QString& path) { return FileOps::stat(path); }

QByteArray FaultyFileOps::read(const QString& path) {
  if (trip(Op::Read, path)) throw FileError(QStringLiteral("injected read failure: ") + path);
  return FileOps::read(path);
}

void FaultyFileOps::copy_keeping_times(const QString& from, const QString& to) {
  if (trip(Op::Copy, from)) throw FileError(QStringLiteral("injected copy failure: ") + from);
  FileOps::copy_keeping_times(from, to);
}

QString FaultyFileOps::create_temp(const QString& dir, const QString& prefix, const QString& suffix) {
  if (trip(Op::CreateTemp, dir)) throw FileError(QStringLiteral("injected: folder not writable: ") + dir);
  return FileOps::create_temp(dir, prefix, suffix);
}

void FaultyFileOps::write_durably(const QString& path, const QByteArray& bytes) {
  if (trip(Op::Write, path)) {
    // Leave a partial file behind, as a full disk would.
    FileOps::write_durably(path, bytes.left(bytes.size() / 2));
    throw FileError(QStringLiteral("injected write failure: ") + path);
  }
  FileOps::write_durably(path, bytes);
}

void FaultyFileOps::replace(const QString& from, const QString& to) {
  if (trip(Op::Replace, to)) throw FileError(QStringLiteral("injected rename failure: ") + to);
  FileOps::replace(from, to);
}

bool FaultyFileOps::remove(const QString& path) {
  if (trip(Op::Remove, path)) return false;
  return FileOps::remove(path);
}

void FaultyFileOps::flush(const QString& path) {
  if (trip(Op::Flush, path)) throw FileError(QStringLiteral("injected flush failure: ") + path);
  FileOps::flush(path);
}

std::unique_ptr<HeldLock> FaultyFileOps::lock(const QString& path, std::chrono::milliseconds wait) {
  if (trip(Op::Lock, path)) throw FileError(QStringLiteral("injected lock failure: ") + path);
  // A set lock_wait overrides the caller's waiting time.
  return FileOps::lock(path, lock_wait.value_or(wait));
}

}  // namespace kelmarin::platform::fake
