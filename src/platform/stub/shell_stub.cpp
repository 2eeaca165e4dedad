#include "platform/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace kelmarin::platform {

// A proper file URL, so that names with "#", "?", "%" or blanks reach the right file.
bool system_open_path(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)));
}

bool system_open_address(const QString& url) { return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)); }

}  // namespace kelmarin::platform
