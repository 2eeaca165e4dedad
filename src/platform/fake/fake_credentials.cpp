/*
 * Holds credentials in a map keyed by case-folded target. Calls through the store's interface pass
 * check first, which logs them and may throw, and only then look at availability and the map; put
 * and get go to the map directly.
 */
#include "platform/fake/fake_credentials.h"

#include <algorithm>

namespace kelmarin::platform::fake {

namespace {
QString key(const QString& target) { return target.toCaseFolded(); }
}  // namespace

void FakeCredentialStore::check(CredOp op, const QString& target) {
  // Logged before the failure test, so a call that is made to fail still counts.
  calls.push_back({op, target});
  if (fails && fails(op, target)) throw CredentialError("injected failure for " + target.toStdString());
}

std::optional<GenericCredential> FakeCredentialStore::read(const QString& target) {
  check(CredOp::Read, target);
  if (!is_available) return std::nullopt;
  return get(target);
}

void FakeCredentialStore::write(const GenericCredential& cred) {
  check(CredOp::Write, cred.target);
  if (!is_available) throw CredentialError("no credential store");
  put(cred);
}

bool FakeCredentialStore::remove(const QString& target) {
  check(CredOp::Remove, target);
  if (!is_available) return false;
  return entries_.erase(key(target)) > 0;
}

// "PROD" and "Prod" share one key, so the later put replaces the whole entry, spelling included.
void FakeCredentialStore::put(const GenericCredential& cred) { entries_[key(cred.target)] = cred; }

std::optional<GenericCredential> FakeCredentialStore::get(const QString& target) const {
  auto it = entries_.find(key(target));
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

QStringList FakeCredentialStore::targets() const {
  QStringList out;
  for (const auto& [k, c] : entries_) out << c.target;
  return out;
}

int FakeCredentialStore::count(CredOp op) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [op](const CredCall& c) { return c.op == op; }));
}

ScopedFakeCredentials::ScopedFakeCredentials() : previous_(&credential_store()) { use_credential_store(&store_); }

ScopedFakeCredentials::~ScopedFakeCredentials() {
  // The system's store is put back as nullptr, which ends the replacement. Nested scopes must end
  // in reverse order.
  use_credential_store(previous_ == &system_credential_store() ? nullptr : previous_);
}

}  // namespace kelmarin::platform::fake
