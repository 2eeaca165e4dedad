// The (service, account) layout over generic credentials; the same on every system, so
// that it is tested against the test double as well as against Windows.
#include "platform/credentials.h"

namespace kelmarin::platform {

namespace {

CredentialStore* g_override = nullptr;

// The usual form of a pair (the layout is described in credentials.h).
QString compound_target(const QString& service, const QString& account) { return account + QLatin1Char('@') + service; }

bool has_case(QChar c) { return c.toLower() != c || c.toUpper() != c || c.toTitleCase() != c || c.toCaseFolded() != c; }

// The form of a pair whose usual target is held by an account that differs from it only
// in letter case. Every character that has a case is written in a caseless way ("A" as
// "^a", "^" as "^^", other cased characters as "^~" and four hex digits), so no two
// accounts share it even where Windows ignores case; the final "^" sets it apart from
// every usual target.
QString case_kept_target(const QString& service, const QString& account) {
  QString out;
  out.reserve(account.size() + service.size() + 8);
  for (QChar c : account) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') out += QLatin1Char('^') + QChar(char16_t(u - 'A' + 'a'));
    else if (u == '^') out += QLatin1String("^^");
    else if (u < 0x80 || !has_case(c)) out += c;
    else out += QStringLiteral("^~%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
  }
  return out + QLatin1Char('@') + service + QLatin1Char('^');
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
  for (const QString& target : {compound_target(service, account), case_kept_target(service, account), service})
    if (auto c = owned(store, target, account)) return c->secret;
  return std::nullopt;
}

void keyring_write(const QString& service, const QString& account, const QString& secret) {
  CredentialStore& store = credential_store();
  if (!store.available()) throw CredentialError("The Windows credential store is not available.");
  const QString usual = compound_target(service, account);
  const QString case_kept = case_kept_target(service, account);
  const std::optional<GenericCredential> holder = store.read(usual);
  if (!holder || holder->user == account) {
    store.write(GenericCredential{usual, account, secret});
    // A copy kept while the usual target was held by a look-alike is stale now.
    try {
      remove_owned(store, case_kept, account);
    } catch (const CredentialError&) {
    }
    return;
  }
  const std::optional<GenericCredential> other = store.read(case_kept);
  if (other && other->user != account)
    throw CredentialError("The credential name " + case_kept.toStdString() + " is taken by another entry.");
  store.write(GenericCredential{case_kept, account, secret});
}

bool keyring_delete(const QString& service, const QString& account) {
  CredentialStore& store = credential_store();
  if (!store.available()) return false;
  // Every form is tried even when one fails, so one broken entry does not keep the
  // others alive.
  bool removed = false;
  std::optional<CredentialError> error;
  for (const QString& target : {compound_target(service, account), case_kept_target(service, account), service}) {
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
