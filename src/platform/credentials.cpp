// The (service, account) layout over generic credentials; the same on every system, so
// that it is tested against the test double as well as against Windows.
#include "platform/credentials.h"

namespace kelmarin::platform {

namespace {

CredentialStore* g_override = nullptr;

// The written form of a pair (the layout is described in credentials.h).
QString compound_target(const QString& service, const QString& account) {
  return account + QLatin1Char('@') + service;
}

// The credential at target when it belongs to account.
std::optional<GenericCredential> owned(CredentialStore& store, const QString& target, const QString& account) {
  std::optional<GenericCredential> c = store.read(target);
  if (c && c->user == account) return c;
  return std::nullopt;
}

bool remove_owned(CredentialStore& store, const QString& target, const QString& account) {
  if (!owned(store, target, account)) return false;
  return store.remove(target);
}

}  // namespace

CredentialStore& credential_store() { return g_override ? *g_override : system_credential_store(); }

void use_credential_store(CredentialStore* store) { g_override = store; }

std::optional<QString> keyring_read(const QString& service, const QString& account) {
  CredentialStore& store = credential_store();
  if (!store.available()) return std::nullopt;
  if (auto c = owned(store, compound_target(service, account), account)) return c->secret;
  if (auto c = owned(store, service, account)) return c->secret;
  return std::nullopt;
}

void keyring_write(const QString& service, const QString& account, const QString& secret) {
  CredentialStore& store = credential_store();
  if (!store.available()) throw CredentialError("The Windows credential store is not available.");
  const QString target = compound_target(service, account);
  const std::optional<GenericCredential> existing = store.read(target);
  if (existing && existing->user != account)
    throw CredentialError("The credential name " + target.toStdString() + " is taken by another entry.");
  store.write(GenericCredential{target, account, secret});
}

bool keyring_delete(const QString& service, const QString& account) {
  CredentialStore& store = credential_store();
  if (!store.available()) return false;
  // Both forms are tried even when the first fails, so one broken entry does not keep
  // the other alive.
  bool removed = false;
  std::optional<CredentialError> error;
  for (const QString& target : {compound_target(service, account), service}) {
    try {
      removed = remove_owned(store, target, account) || removed;
    } catch (const CredentialError& e) {
      if (!error) error = e;
    }
  }
  if (!removed && error) throw *error;
  return removed;
}

}  // namespace kelmarin::platform
