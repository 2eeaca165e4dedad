#pragma once
// What the shortcuts of a connection open: Remote Desktop hosts with their stored
// credentials, files and folders, and web addresses.
#include "data/records.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace kelmarin {

// A new shortcut record: exactly id, type, name, url and user, in this order; nothing is
// stored.
Json new_link(const QString& kind = QStringLiteral("web"));

// Name of the Remote Desktop file of a host: the trimmed host with ":" turned into "_",
// made safe as a file name, and ".rdp".
QString rdp_file_name(const QString& host);

// The Remote Desktop file: UTF-16LE with a byte order mark, CR LF after every line; the
// address line, two fixed settings, and the user name line when there is a user.
QByteArray rdp_file_bytes(const QString& host, const QString& user);

// Starts a Remote Desktop connection: hands user and password to Windows when both are
// given (a failure there is not fatal: Remote Desktop then asks itself), writes the file
// into the folder "rdp" of the data folder and starts mstsc.exe of the system folder
// with it (by name only when that file is missing). Returns the file's path. Throws
// std::runtime_error("Windows only") elsewhere, std::invalid_argument("host") for a blank
// host or one holding control characters (which would add lines to the file),
// std::invalid_argument("user") for such a user, and std::runtime_error for a file that
// cannot be written or an mstsc that cannot be started.
QString open_rdp(const QString& host, const QString& user = QString(), const QString& password = QString(),
                 const QString& data_dir = QString());

// Opens a file, folder or program with its default program; errors are swallowed.
void open_path_external(const QString& path);

// Opens an address of a web or Fiori shortcut or a VPN portal in the browser. Only http
// and https addresses go (the system would run whatever program another scheme names);
// anything else throws std::invalid_argument, as does a failure to hand it over.
void open_web_address(const QString& url);

}  // namespace kelmarin
