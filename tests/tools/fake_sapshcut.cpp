// Stands in for SAP GUI's shortcut program in tests; copied as "sapshcut.exe" beside a
// copy of fake_sapgui named "sapgui.exe". It records its arguments, shows the logon form
// that the real program shows when no password is given, records what it received once the
// form is confirmed, and then starts the session window from "sapgui.exe".
// The scenario comes from scenario.json beside the program:
//   {"logon_title": "...", "session_title": "...", "session_maximizable": true, "lifetime_ms": 60000}
// It writes sapshcut_args.json and logon_received.json there.
#include "stand_in/stand_in_windows.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>

namespace {
void write_json(const QString& path, const QJsonObject& o) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QJsonDocument(o).toJson());
}
}  // namespace

int main(int argc, char** argv) {
  using namespace kelmarin::platform;
  using namespace kelmarin::stand_in;
  if (!stand_in_windows_supported()) {
    std::fprintf(stderr, "unsupported\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  const QDir dir = QFileInfo(program_path()).absoluteDir();
  QFile sf(dir.filePath(QStringLiteral("scenario.json")));
  if (!sf.open(QIODevice::ReadOnly)) return 3;
  const QJsonObject scenario = QJsonDocument::fromJson(sf.readAll()).object();
  const int lifetime = scenario.value(QStringLiteral("lifetime_ms")).toInt(60000);

  write_json(dir.filePath(QStringLiteral("sapshcut_args.json")),
             {{QStringLiteral("args"), QJsonArray::fromStringList(command_line_arguments(argc, argv))}});

  const auto answer = run_logon_form(scenario.value(QStringLiteral("logon_title")).toString(), lifetime);
  if (!answer) return 2;
  write_json(dir.filePath(QStringLiteral("logon_received.json")),
             {{QStringLiteral("user"), answer->user}, {QStringLiteral("password"), answer->password}});

  const QStringList args{QStringLiteral("--title"), scenario.value(QStringLiteral("session_title")).toString(),
                         scenario.value(QStringLiteral("session_maximizable")).toBool(true)
                             ? QStringLiteral("--maximizable")
                             : QStringLiteral("--fixed"),
                         QStringLiteral("--lifetime"), QString::number(lifetime)};
  return QProcess::startDetached(dir.filePath(QStringLiteral("sapgui.exe")), args) ? 0 : 4;
}
