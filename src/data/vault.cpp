/*
 * Passes secrets between the program and the platform's credential store. Ordinary secrets go by
 * account name under a service name: a read tries the current service first and moves what it
 * finds under the former one, while a delete clears both. Remote Desktop credentials skip the
 * service names and are written straight to the store under a target made from the host.
 */
#include "data/vault.h"

#include "app/constants.h"
#include "app/texts.h"
#include "platform/credentials.h"

namespace kelmarin {

namespace {

bool system_has_keyring() {
  static const bool has = platform::system_credential_store().available();
  return has;
}

}  // namespace

// The cached answer holds for the system's own store alone, recognised by its address; another
// store put in its place is asked on every call.
bool HAS_KEYRING() {
  platform::CredentialStore& store = platform::credential_store();
  if (&store == &platform::system_credential_store()) return system_has_keyring();
  return store.available();
}

QString pw_key(const QString& cid, const QString& lid) { return cid + QLatin1Char('|') + lid; }

QString vpn_key(const QString& cid) { return cid + QStringLiteral("|vpn"); }

QString link_key(const QString& cid, const QString& link_id) { return cid + QStringLiteral("|link|") + link_id; }

VaultRead cred_read(const QString& account) {
  VaultRead r;
  if (!HAS_KEYRING()) return r;
  // Declared outside the try so that the secret is still at hand when the move below fails.
  std::optional<QString> old;
  try {
    if (auto s = platform::keyring_read(KEYRING_SERVICE, account); s && !s->isEmpty()) {
      r.status = VaultRead::Status::Found;
      r.secret = *s;
      return r;
    }
    // Reached when the current service has no entry or an empty one. If that first read throws,
    // the former service is not tried and the result is Error.
    old = platform::keyring_read(LEGACY_KEYRING_SERVICE, account);
  } catch (const platform::CredentialError& e) {
    r.status = VaultRead::Status::Error;
    r.error = QString::fromUtf8(e.what());
    return r;
  }
  if (!old || old->isEmpty()) return r;
  // Move it to the current service name; the former entry goes only once the copy is
  // stored, and a failed delete leaves a copy that the current entry now shadows.
  try {
    platform::keyring_write(KEYRING_SERVICE, account, *old);
    platform::keyring_delete(LEGACY_KEYRING_SERVICE, account);
  } catch (const platform::CredentialError&) {
  }
  // Found even when the move failed, since the secret itself was read. If the write failed, the
  // former entry is still there and the next read tries again.
  r.status = VaultRead::Status::Found;
  r.secret = *old;
  return r;
}

QString cred_get(const QString& account) { return cred_read(account).secret; }

void cred_set(const QString& account, const QString& secret) {
  if (!HAS_KEYRING()) throw platform::CredentialError("The Windows credential store is not available.");
  try {
    platform::keyring_write(KEYRING_SERVICE, account, secret);
  } catch (const platform::SecretTooLong& e) {
    // Typed by the user: the reason goes to them in their language.
    throw platform::CredentialError(
        T(QStringLiteral("err_secret_too_long"), {{QStringLiteral("n"), QString::number(e.max_chars())}}).toStdString());
  }
}

void cred_del(const QString& account) {
  if (!HAS_KEYRING()) return;
  // The former entry must go too, or the next cred_read would bring the deleted secret back. Each
  // service has its own try, so a failure on one does not spare the other.
  for (const QString& service : {KEYRING_SERVICE, LEGACY_KEYRING_SERVICE}) {
    try {
      platform::keyring_delete(service, account);
    } catch (const platform::CredentialError&) {
    }
  }
}

QString rdp_host_name(const QString& host) {
  // An IPv6 address is written in brackets because of its own colons: "[fe80::1]:3389".
  if (host.startsWith(QLatin1Char('['))) {
    const qsizetype close = host.indexOf(QLatin1Char(']'));
    if (close > 0) return host.left(close + 1);
  }
  return host.section(QLatin1Char(':'), 0, 0);
}

// The port is not part of the target: "srv:3389" and "srv:3390" both give "TERMSRV/srv", so
// forgetting one removes the credential of the other.
QString rdp_credential_target(const QString& host) { return QStringLiteral("TERMSRV/") + rdp_host_name(host); }

void store_rdp_credentials(const QString& host, const QString& user, const QString& password) {
  platform::CredentialStore& store = platform::credential_store();
  if (!store.available()) throw platform::CredentialError("The Windows credential store is not available.");
  store.write(platform::GenericCredential{rdp_credential_target(host), user, password});
}

void forget_rdp_credentials(const QStringList& hosts) {
  platform::CredentialStore& store = platform::credential_store();
  if (!store.available()) return;
  for (const QString& host : hosts) {
    try {
      store.remove(rdp_credential_target(host));
    } catch (const platform::CredentialError&) {
    }
  }
}

}  // namespace kelmarin
