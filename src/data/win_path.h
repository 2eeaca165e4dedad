#pragma once
// Windows path rules as plain text functions, so that paths written in landscape files
// ("C:\x\y.xml", "\\server\share\a.xml", "file:///C:/a%20b/c.xml") are handled the same
// on every system the program or its tests run on. Both "\" and "/" separate names;
// results use "\".
#include <QString>

namespace kelmarin::win_path {

// The drive of a path: "C:" or the UNC part "\\server\share"; empty when there is none.
QString drive(const QString& p);
// True for a path with a drive and a root ("C:\x") and for a UNC path ("\\server\share\x").
// A rooted path without a drive ("\x") is not absolute: it names a folder on the drive of
// whatever path it is joined to.
bool is_absolute(const QString& p);
// Joins a relative path to a base; an absolute second path, or one on another drive,
// replaces the base; a rooted one keeps the base's drive.
QString join(const QString& base, const QString& p);
// Everything before the last name (the drive and root kept, trailing separators removed).
QString dirname(const QString& p);
// Collapses separators, "." and ".." and writes "\" throughout.
QString normpath(const QString& p);
// The key under which two spellings of one file compare equal: the absolute path (a
// relative one taken from `cwd`), normalised and in lower case.
QString compare_key(const QString& p, const QString& cwd);
// Slashes turned into backslashes, nothing else changed.
QString to_backslashes(const QString& p);

// The local path of a "file:" URL from its network location and its (still escaped)
// path: percent escapes decoded as UTF-8, the slash before a drive letter dropped, slashes
// turned into backslashes, and a network location other than "localhost" made into a UNC
// path. Empty when both parts are empty.
QString from_file_url(const QString& netloc, const QString& path);

}  // namespace kelmarin::win_path
