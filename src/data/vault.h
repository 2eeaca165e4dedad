#pragma once
// The program's secrets in the Windows Credential Manager: logon, VPN and shortcut
// passwords, addressed by account names made from the ids of the data file's records.
#include <QString>

namespace kelmarin {

// True when a credential store exists; the system's answer does not change during a run.
bool HAS_KEYRING();

// Account names, plain concatenations (the ids may hold "|" themselves; account names
// are never taken apart).
QString pw_key(const QString& cid, const QString& lid);         // cid + "|" + lid
QString vpn_key(const QString& cid);                            // cid + "|vpn"
QString link_key(const QString& cid, const QString& link_id);   // cid + "|link|" + link_id

// The secret of the account; empty when there is none, the store is missing or fails.
// A secret found only under the former service name is moved to the current one.
QString cred_get(const QString& account);
// Stores the secret under the current service name, replacing an earlier one. Throws
// platform::CredentialError on any failure, also when there is no credential store.
void cred_set(const QString& account, const QString& secret);
// Deletes the account's entries under the current and the former service name; missing
// entries and store errors are ignored.
void cred_del(const QString& account);

}  // namespace kelmarin
