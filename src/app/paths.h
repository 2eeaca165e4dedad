#pragma once
// Program and data folders. The pure rules take their inputs as arguments so that they
// can be tested; the accessors apply them once to this process.
#include <QString>
#include <QStringList>
#include <optional>

namespace kelmarin {

// The data folder: KELMARIN_DATA_DIR when set and not empty (used unchanged), else
// "Kelmarin" in the local application data folder (the LOCALAPPDATA variable when set
// and not empty, else the folder the system reports), else the program's folder.
QString resolve_data_dir(const std::optional<QString>& env_data_dir, const std::optional<QString>& env_local_appdata,
                         const QString& system_local_appdata, const QString& app_dir);

// Older data files to copy in, in the order they are tried: for the program folder and
// then the legacy folder (dropped when it names the same folder), the current and then
// the oldest file name.
QStringList legacy_data_candidates(const QString& app_dir, const QString& legacy_folder);

// SAP Logon's landscape file under the roaming application data folder; relative when
// that folder is unknown.
QString resolve_default_landscape(const std::optional<QString>& env_appdata, const QString& system_roaming);

// This process's folders, fixed on first use.
const QString& APP_DIR();
const QString& DATA_DIR();  // created on first use; a failure to create it is ignored
const QString& PROFILE_FILE();
const QString& DEBUG_LOG();
const QString& LEGAL_DIR();
const QStringList& LEGACY_DATA_CANDIDATES();
const QString& DEFAULT_LANDSCAPE();

}  // namespace kelmarin
