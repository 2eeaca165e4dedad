#pragma once
// Test double of the ownership check: everything is trusted except the paths named.
#include "platform/file_trust.h"

#include <QDir>
#include <QSet>

namespace kelmarin::platform::fake {

class FakeFileTrust : public FileTrust {
 public:
  void distrust(const QString& path) { untrusted_.insert(QDir::cleanPath(path)); }
  bool owned_and_protected(const QString& path) const override {
    ++asked;
    return !untrusted_.contains(QDir::cleanPath(path));
  }
  mutable int asked = 0;

 private:
  QSet<QString> untrusted_;
};

}  // namespace kelmarin::platform::fake
