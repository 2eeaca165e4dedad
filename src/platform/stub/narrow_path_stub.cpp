/*
 * Encodes a path into the bytes QFile uses for file names.
 */
#include "platform/narrow_path.h"

#include <QFile>

namespace kelmarin::platform {

QByteArray narrow_path(const QString& path) { return QFile::encodeName(path); }

}  // namespace kelmarin::platform
