/*
 * Turns the arguments into a start request; the purge switch wins over a package file, because it
 * returns before paths are looked at and leaves package_path empty.
 */
#include "app/command_line.h"

#include "app/constants.h"

#include <QFileInfo>

namespace kelmarin {

CommandLine parse_command_line(const QStringList& args) {
  CommandLine out;
  QStringList given;
  for (const QString& a : args)
    if (!a.isEmpty()) given << a;
  if (given.contains(PURGE_SECRETS_ARG)) {
    out.purge_secrets = true;
    return out;
  }
  for (const QString& a : given) {
    if (a.endsWith(KELMARIN_EXT, Qt::CaseInsensitive) && QFileInfo(a).isFile()) {
      out.package_path = a;
      break;
    }
  }
  return out;
}

}  // namespace kelmarin
