#pragma once
// Test double of the file operations: the real file system, with any operation made to fail
// on demand and the calls counted.
#include "platform/file_ops.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace kelmarin::platform::fake {

class FaultyFileOps : public FileOps {
 public:
  enum class Op { Read, Copy, CreateTemp, Write, Replace, Remove, Flush, Lock };

  // Makes the next calls of `op` fail (all of them when `times` is negative).
  void fail(Op op, int times = -1);
  void heal();
  int calls(Op op) const;
  // Runs before each operation that can be made to fail, e.g. to change the file behind a
  // store's back.
  std::function<void(Op, const QString&)> before;
  // When set, every lock waits this long instead of what the caller asked (tests of a lock
  // held too long need not wait the full time).
  std::optional<std::chrono::milliseconds> lock_wait;

  FileStat stat(const QString& path) override;
  QByteArray read(const QString& path) override;
  void copy_keeping_times(const QString& from, const QString& to) override;
  QString create_temp(const QString& dir, const QString& prefix, const QString& suffix) override;
  void write_durably(const QString& path, const QByteArray& bytes) override;
  void replace(const QString& from, const QString& to) override;
  bool remove(const QString& path) override;
  void flush(const QString& path) override;
  std::unique_ptr<HeldLock> lock(const QString& path, std::chrono::milliseconds wait) override;

 private:
  bool trip(Op op, const QString& path);
  int fails_[8] = {};
  int calls_[8] = {};
};

}  // namespace kelmarin::platform::fake
