#pragma once
// Handing a file, folder, program or web address to the system to open with its default
// program.
#include <QString>

namespace kelmarin::platform {

// Opens a path with its default action (the associated program of a file, the file
// manager for a folder, the program itself). False when the system refused.
bool open_path(const QString& path);

// Opens a web address in the default browser. The caller decides which addresses may go.
bool open_address(const QString& url);

}  // namespace kelmarin::platform
