#pragma once
// The program's secrets in the Windows Credential Manager: logon, VPN and shortcut
// passwords, addressed by account names made from the ids of the data file's records,
// and the Remote Desktop credentials of shortcuts.
#include <QString>
#include <QStringList>

namespace kelmarin {

// True when a credential store exists; the system's answer does not change during a run.
bool HAS_KEYRING();

// Account names, plain concatenations (the ids may hold "|" themselves; account names
// are never taken apart).
QString pw_key(const QString& cid, const QString& lid);        // cid + "|" + lid
QString vpn_key(const QString& cid);                           // cid + "|vpn"
QString link_key(const QString& cid, const QString& link_id);  // cid + "|link|" + link_id

// What reading an account found: a secret, nothing, or a failure of the store (its text in
// `error`). Callers that would delete or replace an entry on "nothing" must not on a failure.
struct VaultRead {
  enum class Status { Found, None, Error };
  Status status = Status::None;
  QString secret;  // Found only
  QString error;   // Error only
  bool found() const { return status == Status::Found; }
  bool failed() const { return status == Status::Error; }
};
// Reads the account as cred_get does (an empty secret counts as none; one found only under
// the former service name is moved to the current one), telling a failure apart. None
// without a credential store.
VaultRead cred_read(const QString& account);
// The secret of the account; empty when there is none, the store is missing or fails.
// A secret found only under the former service name is moved to the current one.
QString cred_get(const QString& account);
// Stores the secret under the current service name, replacing an earlier one. Throws
// platform::CredentialError on any failure, also when there is no credential store.
void cred_set(const QString& account, const QString& secret);
// Deletes the account's entries under the current and the former service name; missing
// entries and store errors are ignored.
void cred_del(const QString& account);

// The host of a Remote Desktop address without its port: the text before the first ":",
// or a bracketed IPv6 address whole ("[fe80::1]:3389" gives "[fe80::1]").
QString rdp_host_name(const QString& host);
// The Windows credential that Remote Desktop uses for a host: "TERMSRV/" and its
// rdp_host_name.
QString rdp_credential_target(const QString& host);

// Hands a user and password for a Remote Desktop host to Windows (a generic credential,
// as the system's own credential tool makes it). Throws platform::CredentialError.
void store_rdp_credentials(const QString& host, const QString& user, const QString& password);

// Deletes the Remote Desktop credentials of the hosts, in order; missing credentials and
// store errors are ignored.
void forget_rdp_credentials(const QStringList& hosts);

}  // namespace kelmarin
