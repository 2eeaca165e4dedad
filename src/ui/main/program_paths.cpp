/*
 * Picks the first usable path from a setting and its fallbacks, asking the given file test in that
 * order, and turns folder paths into display names.
 */
#include "ui/main/program_paths.h"

#include "app/constants.h"
#include "data/win_path.h"

#include <QDir>
#include <QFileInfo>

namespace kelmarin {

bool is_existing_file(const QString& path) {
  if (path.isEmpty()) return false;
  return QFileInfo(path).isFile();
}

std::optional<QString> resolve_sapshcut(const QString& setting, const QStringList& candidates, const FileTest& exists) {
  if (!setting.isEmpty() && exists(setting)) return setting;
  for (const QString& c : candidates)
    if (exists(c)) return c;
  return std::nullopt;
}

std::optional<QString> resolve_landscape(const QString& setting, const QString& default_landscape,
                                         const FileTest& exists) {
  if (!setting.isEmpty() && exists(setting)) return setting;
  // Either path style counts as absolute, Windows or the running platform's; exists() is asked
  // only after that.
  if (!default_landscape.isEmpty() &&
      (win_path::is_absolute(default_landscape) || QDir::isAbsolutePath(default_landscape)) &&
      exists(default_landscape))
    return default_landscape;
  return std::nullopt;
}

QStringList folder_names(const std::vector<QStringList>& folder_order) {
  QStringList out;
  for (const QStringList& path : folder_order) {
    // Only the one-part path is skipped; {"A", "B"} becomes "A / B".
    if (path == QStringList{NO_FOLDER}) continue;
    out << path.join(QStringLiteral(" / "));
  }
  return out;
}

}  // namespace kelmarin
