#include "data/vault.h"

#include "app/constants.h"
#include "platform/credentials.h"

namespace kelmarin {

namespace {

bool system_has_keyring() {
  static const bool has = platform::system_credential_store().available();
  return has;
}

// Reads one pair; a store error reads as no secret.
std::optional<QString> read_quietly(const QString& service, const QString& account, bool& failed) {
  try {
    return platform::keyring_read(service, account);
  } catch (const platform::CredentialError&) {
    failed = true;
    return std::nullopt;
  }
}

}  // namespace

bool HAS_KEYRING() {
  platform::CredentialStore& store = platform::credential_store();
  if (&store == &platform::system_credential_store()) return system_has_keyring();
  return store.available();
}

QString pw_key(const QString& cid, const QString& lid) { return cid + QLatin1Char('|') + lid; }

QString vpn_key(const QString& cid) { return cid + QStringLiteral("|vpn"); }

QString link_key(const QString& cid, const QString& link_id) { return cid + QStringLiteral("|link|") + link_id; }

QString cred_get(const QString& account) {
  if (!HAS_KEYRING()) return {};
  bool failed = false;
  if (auto s = read_quietly(KEYRING_SERVICE, account, failed); s && !s->isEmpty()) return *s;
  if (failed) return {};
  const std::optional<QString> old = read_quietly(LEGACY_KEYRING_SERVICE, account, failed);
  if (failed || !old || old->isEmpty()) return {};
  // Move it to the current service name; the former entry goes only once the copy is
  // stored, and a failed delete leaves a copy that the current entry now shadows.
  try {
    platform::keyring_write(KEYRING_SERVICE, account, *old);
    platform::keyring_delete(LEGACY_KEYRING_SERVICE, account);
  } catch (const platform::CredentialError&) {
  }
  return *old;
}

void cred_set(const QString& account, const QString& secret) {
  if (!HAS_KEYRING()) throw platform::CredentialError("The Windows credential store is not available.");
  platform::keyring_write(KEYRING_SERVICE, account, secret);
}

void cred_del(const QString& account) {
  if (!HAS_KEYRING()) return;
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
