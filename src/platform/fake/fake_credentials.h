#pragma once
// In-memory credential store for tests: matches targets without regard to case as
// Windows does, records every call and fails the calls a test asks it to fail.
#include "platform/credentials.h"

#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace kelmarin::platform::fake {

enum class CredOp { Read, Write, Remove };

struct CredCall {
  CredOp op;
  QString target;
  bool operator==(const CredCall&) const = default;
};

class FakeCredentialStore : public CredentialStore {
 public:
  bool is_available = true;
  // Calls for which this returns true throw CredentialError (and change nothing).
  std::function<bool(CredOp, const QString& target)> fails;
  // Every call made through the store's interface, in order.
  std::vector<CredCall> calls;

  bool available() const override { return is_available; }
  std::optional<GenericCredential> read(const QString& target) override;
  void write(const GenericCredential& cred) override;
  bool remove(const QString& target) override;

  // Direct access for setting up and checking, not recorded in calls.
  void put(const GenericCredential& cred);
  std::optional<GenericCredential> get(const QString& target) const;
  QStringList targets() const;  // sorted by their case-folded form
  int count(CredOp op) const;

 private:
  void check(CredOp op, const QString& target);
  std::map<QString, GenericCredential> entries_;  // by case-folded target
};

// Puts a fake store in place of the system's for the life of this object.
class ScopedFakeCredentials {
 public:
  ScopedFakeCredentials();
  ~ScopedFakeCredentials();
  ScopedFakeCredentials(const ScopedFakeCredentials&) = delete;
  ScopedFakeCredentials& operator=(const ScopedFakeCredentials&) = delete;
  FakeCredentialStore& store() { return store_; }
  FakeCredentialStore* operator->() { return &store_; }

 private:
  FakeCredentialStore store_;
  CredentialStore* previous_;
};

}  // namespace kelmarin::platform::fake
