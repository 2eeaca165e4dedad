#pragma once
// Where the SAP GUI shortcut program and the SAP Logon landscape are, and the folder names
// offered as targets. Pure functions of the setting, the candidates and a file test, asked
// afresh on every call so a changed setting or a new SAP GUI counts at once.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kelmarin {

// True when the path names an existing regular file (a folder does not count).
using FileTest = std::function<bool(const QString& path)>;
bool is_existing_file(const QString& path);

// The setting when it names an existing file (whatever its name), else the first
// candidate that exists, else none.
std::optional<QString> resolve_sapshcut(const QString& setting, const QStringList& candidates,
                                        const FileTest& exists = is_existing_file);

// The setting when it names an existing file, else the default landscape when it exists.
// A relative default (the roaming folder was unknown) counts as none: it would name a file
// of whatever folder the program was started in.
std::optional<QString> resolve_landscape(const QString& setting, const QString& default_landscape,
                                         const FileTest& exists = is_existing_file);

// Folder paths (parents before children) as display texts, names joined by " / ",
// without the pseudo folder of connections in no folder.
QStringList folder_names(const std::vector<QStringList>& folder_order);

}  // namespace kelmarin
