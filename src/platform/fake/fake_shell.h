#pragma once
// Test double of the shell: records every path and address handed to it, in order, and
// opens nothing.
#include "platform/shell.h"

#include <QString>
#include <QVector>

namespace kelmarin::platform::fake {

class FakeShell final : public Shell {
 public:
  struct Call {
    QString what;  // "path" or "address"
    QString target;
    bool operator==(const Call&) const = default;
  };

  // Puts itself in place for its lifetime.
  FakeShell();
  ~FakeShell() override;

  bool open_path(const QString& path) override;
  bool open_address(const QString& url) override;

  QVector<Call> calls;
  bool answer = true;  // what every call reports

 private:
  Shell* before_;
};

}  // namespace kelmarin::platform::fake
