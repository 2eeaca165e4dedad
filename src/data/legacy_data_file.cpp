/*
 * Brings an earlier data file to the place where this version looks for its own. It stops at once
 * when something already exists there; otherwise it walks the candidates in order, and the first
 * copy that succeeds ends the walk. The overload without parameters supplies this process's paths
 * and platform objects.
 */
#include "data/legacy_data_file.h"

#include "app/paths.h"
#include "platform/file_ops.h"
#include "platform/file_trust.h"

#include <QDir>
#include <QFileInfo>

namespace kelmarin {

namespace {
// Lower case because Windows paths ignore case: `C:\App\..\Data` becomes `c:/data`.
QString comparable_dir(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)).toLower(); }

bool inside(const QString& folder, const QStringList& roots) {
  const QString f = comparable_dir(folder);
  for (const QString& root : roots) {
    if (root.isEmpty()) continue;
    const QString r = comparable_dir(QFileInfo(root).absoluteFilePath());
    // The slash after the root keeps `c:/app2` from counting as inside `c:/app`; a drive root such
    // as `c:/` already ends in one.
    if (f == r || f.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'))) return true;
  }
  return false;
}
}  // namespace

std::optional<QString> migrate_legacy_data_file(const QString& profile_file, const QStringList& candidates,
                                                const QStringList& own_folders, platform::FileOps& ops,
                                                const platform::FileTrust& trust) {
  try {
    if (ops.stat(profile_file).exists) return std::nullopt;
  } catch (...) {
    // A target whose state cannot be determined counts as occupied, so nothing is copied over it.
    return std::nullopt;
  }
  const QString target = QFileInfo(profile_file).absoluteFilePath();
  for (const QString& cand : candidates) {
    try {
      const QFileInfo info(cand);
      if (!ops.stat(cand).is_file || info.absoluteFilePath() == target) continue;
      // A file elsewhere (such as an old installation folder at the top of a drive) could
      // have been put there by another user; it names programs this one starts.
      const QString folder = info.absolutePath();
      if (!inside(folder, own_folders) &&
          !(trust.owned_and_protected(folder) && trust.owned_and_protected(info.absoluteFilePath())))
        continue;
      ops.copy_keeping_times(cand, profile_file);
      return cand;
    } catch (...) {
      // An error while checking or copying costs only this candidate.
      continue;
    }
  }
  return std::nullopt;
}

std::optional<QString> migrate_legacy_data_file() {
  return migrate_legacy_data_file(PROFILE_FILE(), LEGACY_DATA_CANDIDATES(), {APP_DIR(), QDir::homePath()},
                                  platform::real_file_ops(), platform::system_file_trust());
}

}  // namespace kelmarin
