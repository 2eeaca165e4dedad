#pragma once
// A per-user registry for tests: the values it holds, already as the registry read turns
// them into text (types other than strings and numbers are simply absent). Installed for
// its lifetime.
#include "platform/registry.h"

#include <QMap>
#include <QPair>

namespace kelmarin::platform::fake {

class FakeUserRegistry {
 public:
  FakeUserRegistry();
  ~FakeUserRegistry();
  FakeUserRegistry(const FakeUserRegistry&) = delete;
  FakeUserRegistry& operator=(const FakeUserRegistry&) = delete;

  void set(const QString& subkey, const QString& value, const QString& text);
  void remove(const QString& subkey, const QString& value);

 private:
  QMap<QPair<QString, QString>, QString> values_;
};

}  // namespace kelmarin::platform::fake
