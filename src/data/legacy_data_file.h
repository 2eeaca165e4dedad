#pragma once
// The copy of a data file that an older version left in one of its places, made once when
// this version finds no data file of its own.
#include <QString>
#include <QStringList>

#include <optional>

namespace kelmarin {

namespace platform {
class FileOps;
class FileTrust;
}  // namespace platform

// When nothing exists at `profile_file`, copies the first usable candidate there (content
// and times) and returns its path. A candidate outside `own_folders` (the program folder and
// the user's profile) is used only when its folder and the file pass `trust`. Never throws.
std::optional<QString> migrate_legacy_data_file(const QString& profile_file, const QStringList& candidates,
                                                const QStringList& own_folders, platform::FileOps& ops,
                                                const platform::FileTrust& trust);
// The same for this process's data file, candidates and folders.
std::optional<QString> migrate_legacy_data_file();

}  // namespace kelmarin
