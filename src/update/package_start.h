#pragma once
// Starting a downloaded update package: an installer (".exe") runs silently; an archive
// (".zip") is unpacked into "pkg" beside it and its "install.bat" runs through the system's
// command interpreter. Neither start is waited for.
#include "platform/detached_start.h"
#include "platform/system.h"

#include <QString>

namespace kelmarin {

// An archive member's name as a path below the extraction folder: "\" and "/" both
// separate, a drive and leading separators are dropped, and so are "", "." and ".." parts;
// characters Windows forbids in names become "_" and trailing dots go. Empty when nothing
// is left.
QString clean_member_name(const QString& name);

// Unpacks the archive at `zip_path` into `folder`, every member inside it; a link member
// becomes a plain file holding its target's text. Throws UpdateError.
void extract_archive(const QString& zip_path, const QString& folder);

// Starts the package at `path` through `starter`. Throws UpdateValueError
// ERR_UNKNOWN_PACKAGE or ERR_NO_SCRIPT, UpdateError for an unreadable archive, a file
// system failure or a start that failed. `system_folder` holds cmd.exe.
void run_update(const QString& path, platform::DetachedStarter& starter = platform::system_detached_starter(),
                const QString& system_folder = platform::system_directory());

}  // namespace kelmarin
