#pragma once
// Removal of every secret the program handed to Windows for the profiles of a data
// file (run by the uninstaller), and the Remote Desktop credentials of shortcuts.
#include "app/paths.h"

#include <QString>
#include <QStringList>

namespace kelmarin {

// Deletes, for every profile of the data file, the logon password of older versions
// (the connection id alone), the VPN password, every login's and every shortcut's
// password, each under the current and then the former service name; then the Remote
// Desktop credentials of the hosts in the setting rdp_hosts. Returns how many of the
// account entries existed and were deleted. Without a credential store, without the
// file or with a file that is not a JSON object it deletes nothing at all. Never throws
// for a store error; never writes the data file.
int purge_secrets(const QString& data_file = PROFILE_FILE());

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
