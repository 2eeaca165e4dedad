// Stand-in for systems other than Windows: answers from Qt and the environment, so the
// program runs for development and tests.
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>

namespace kelmarin::platform {

bool is_windows() { return false; }

std::optional<int> ui_language_primary_id() {
  // Only these three languages are mapped; another system language gives nullopt, just as a failed
  // query would.
  switch (QLocale::system().language()) {
    case QLocale::Turkish: return 0x1F;
    case QLocale::German: return 0x07;
    case QLocale::English: return 0x09;
    default: return std::nullopt;
  }
}

void set_app_user_model_id(const QString&) {}

QString program_path() {
  // applicationFilePath needs the application object. Before that exists the process's own /proc
  // link is resolved instead, and without /proc the result is empty.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  return self.exists() ? self.canonicalFilePath() : QString();
}

QString system_directory() { return {}; }

std::optional<QString> environment_variable(const QString& name) {
  const QByteArray key = name.toLocal8Bit();
  // Separates an unset variable, which gives nullopt, from one set to nothing, which gives an
  // empty string.
  if (!qEnvironmentVariableIsSet(key.constData())) return std::nullopt;
  return qEnvironmentVariable(key.constData());
}

void set_environment_variable(const QString& name, const QString& value) {
  qputenv(name.toLocal8Bit().constData(), value.toUtf8());
}

// The generic locations carry no application name, so this folder is shared with the user's other
// programs.
QString local_appdata_folder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString roaming_appdata_folder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

}  // namespace kelmarin::platform

namespace kelmarin::platform {

QStringList command_line_arguments(int argc, char** argv) {
  QStringList out;
  // Starts at 1 to skip the program name; an argc of 1 gives an empty list.
  for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}

}  // namespace kelmarin::platform

namespace kelmarin::platform {

QString os_text() {
  QString name = QSysInfo::kernelType();
  // Turns "linux" into "Linux"; the test keeps an empty name from being indexed.
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name + QLatin1Char(' ') + QSysInfo::kernelVersion();
}

}  // namespace kelmarin::platform
