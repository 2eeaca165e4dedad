#pragma once
// Test double of the file operations: the real file system, with any operation made to fail
// on demand and the calls counted.
#include "platform/file_ops.h"

#include <QStringList>
#include <functional>

namespace kelmarin::platform::fake {

class FaultyFileOps : public FileOps {
 public:
  enum class Op { Read, Copy, CreateTemp, Write, Replace, Remove };

  // Makes the next calls of `op` fail (all of them when `times` is negative).
  void fail(Op op, int times = -1);
  void heal();
  int calls(Op op) const;
  // Runs before each operation that can be made to fail, e.g. to change the file behind a
  // store's back.
  std::function<void(Op, const QString&)> before;

  FileStat stat(const QString& path) override;
  QByteArray read(const QString& path) override;
  void copy_keeping_times(const QString& from, const QString& to) override;
  QString create_temp(const QString& dir, const QString& prefix, const QString& suffix) override;
  void write_durably(const QString& path, const QByteArray& bytes) override;
  void replace(const QString& from, const QString& to) override;
  bool remove(const QString& path) override;

 private:
  bool trip(Op op, const QString& path);
  int fails_[6] = {0, 0, 0, 0, 0, 0};
  int calls_[6] = {0, 0, 0, 0, 0, 0};
};

}  // namespace kelmarin::platform::fake
