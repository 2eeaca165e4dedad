#pragma once
// File names for C libraries that open files through the narrow C runtime (fopen).
#include <QByteArray>
#include <QString>

namespace kelmarin::platform {

// The path of an existing file or folder in the encoding the C runtime's fopen expects.
// On Windows that is the ANSI code page, which cannot hold every name: a path with such
// letters is given by its short (8.3) form when the volume has one. Elsewhere the usual
// local encoding.
QByteArray narrow_path(const QString& path);

}  // namespace kelmarin::platform
