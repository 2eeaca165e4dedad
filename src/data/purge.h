#pragma once
// Removal of every secret the program handed to Windows for the profiles of a data
// file (run by the uninstaller).
#include "app/paths.h"

#include <QString>

namespace kelmarin {

// Deletes, for every profile of the data file, the logon password of older versions
// (the connection id alone), the VPN password, every login's and every shortcut's
// password, each under the current and then the former service name; then the Remote
// Desktop credentials of the hosts in the setting rdp_hosts. Returns how many of the
// account entries existed and were deleted. Without a credential store, without the
// file or with a file that is not a JSON object it deletes nothing at all. Never throws
// for a store error; never writes the data file.
int purge_secrets(const QString& data_file = PROFILE_FILE());

}  // namespace kelmarin
