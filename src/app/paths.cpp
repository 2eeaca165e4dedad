/*
 * Picks the folders and files the program works with from environment variables, folders the
 * system reports and the program's own location. The resolve functions and legacy_data_candidates
 * depend on their arguments and fixed constants alone. The accessors feed them the live values and
 * keep the first answer in a function-local static, so a later change of the environment has no
 * effect. PROFILE_FILE and DEBUG_LOG go through DATA_DIR, so asking for either also tries to
 * create the data folder.
 */
#include "app/paths.h"

#include "app/constants.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>

namespace kelmarin {

namespace {
bool set_and_not_empty(const std::optional<QString>& v) { return v.has_value() && !v->isEmpty(); }

// Windows paths compare without regard to case or separator style.
QString comparable(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QDir::cleanPath(p).toLower();
}
}  // namespace

QString resolve_data_dir(const std::optional<QString>& env_data_dir, const std::optional<QString>& env_local_appdata,
                         const QString& system_local_appdata, const QString& app_dir) {
  if (set_and_not_empty(env_data_dir)) return *env_data_dir;
  QString base;
  if (set_and_not_empty(env_local_appdata)) base = *env_local_appdata;
  else base = system_local_appdata;
  // Without this test an empty base would give a path relative to the current directory instead of
  // the program's folder.
  if (!base.isEmpty()) return QDir(base).filePath(DATA_FOLDER_NAME);
  return app_dir;
}

QStringList legacy_data_candidates(const QString& app_dir, const QString& legacy_folder) {
  QStringList folders{app_dir};
  if (comparable(legacy_folder) != comparable(app_dir)) folders << legacy_folder;
  QStringList out;
  for (const QString& folder : folders) {
    // The legacy folder is a Windows path; keep its own separator style.
    const QString sep = folder.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
    const QString base = folder.endsWith(sep) ? folder : folder + sep;
    out << base + DATA_FILE_NAME << base + LEGACY_DATA_FILE_NAME;
  }
  return out;
}

QString resolve_default_landscape(const std::optional<QString>& env_appdata, const QString& system_roaming) {
  const QString rel = QStringLiteral("SAP/Common/SAPUILandscape.xml");
  QString base;
  if (set_and_not_empty(env_appdata)) base = *env_appdata;
  else base = system_roaming;
  if (base.isEmpty()) return rel;
  // Windows names the roaming folder with backslashes; the path is shown in the settings and
  // in the question about a missing landscape, so it keeps one separator style throughout.
  if (base.contains(QLatin1Char('\\'))) {
    if (!base.endsWith(QLatin1Char('\\'))) base += QLatin1Char('\\');
    // replace edits in place and rel is const, hence the copy. A base of D:\Roaming gives
    // D:\Roaming\SAP\Common\SAPUILandscape.xml.
    return base + QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
  }
  return QDir(base).filePath(rel);
}

const QString& APP_DIR() {
  static const QString dir = QFileInfo(platform::program_path()).absolutePath();
  return dir;
}

const QString& DATA_DIR() {
  static const QString dir = [] {
    QString d = resolve_data_dir(platform::environment_variable(DATA_DIR_ENV),
                                 platform::environment_variable(QStringLiteral("LOCALAPPDATA")),
                                 platform::local_appdata_folder(), APP_DIR());
    // This runs inside the static's initialiser, so it happens once and before any caller holds
    // the path. Missing parent folders are made too.
    QDir().mkpath(d);
    return d;
  }();
  return dir;
}

const QString& PROFILE_FILE() {
  static const QString f = QDir(DATA_DIR()).filePath(DATA_FILE_NAME);
  return f;
}

const QString& DEBUG_LOG() {
  static const QString f = QDir(DATA_DIR()).filePath(DEBUG_LOG_NAME);
  return f;
}

const QString& LEGAL_DIR() {
  static const QString d = QDir(APP_DIR()).filePath(QStringLiteral("legal"));
  return d;
}

const QStringList& LEGACY_DATA_CANDIDATES() {
  static const QStringList c = legacy_data_candidates(APP_DIR(), LEGACY_DATA_FOLDER);
  return c;
}

const QString& DEFAULT_LANDSCAPE() {
  static const QString f = resolve_default_landscape(platform::environment_variable(QStringLiteral("APPDATA")),
                                                     platform::roaming_appdata_folder());
  return f;
}

}  // namespace kelmarin
