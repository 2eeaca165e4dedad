// Stands in for SAP GUI's shortcut program in tests; copied as "sapshcut.exe" beside a
// copy of fake_sapgui named "sapgui.exe". It records its arguments and then, as the real
// program does, either takes the password from a "-pw=" option (split by the system's usual
// rules for a command line) or shows the logon form and
// records what it received once the form is confirmed; then it starts the session window
// from "sapgui.exe".
// The scenario comes from scenario.json beside the program:
//   {"logon_title": "...", "session_title": "...", "session_maximizable": true, "lifetime_ms": 60000,
//    "logon": "form" | "none"}
// "logon": "none" shows no logon window at all and starts no session (a start that never
// gets as far as the logon). It writes sapshcut_args.json ({"args", "raw"}) and
// logon_received.json ({"user", "password"}, or {"cmdline_pw"} for "-pw=") there, and adds
// a line to starts.log for every start.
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
#include <QThread>

#include <algorithm>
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

  const QStringList args = command_line_arguments(argc, argv);
  const QString raw = raw_command_line();
  QFile starts(dir.filePath(QStringLiteral("starts.log")));
  if (starts.open(QIODevice::Append)) starts.write("start\n");
  starts.close();
  write_json(dir.filePath(QStringLiteral("sapshcut_args.json")),
             {{QStringLiteral("args"), QJsonArray::fromStringList(args)},
              {QStringLiteral("raw"), raw}});

  if (scenario.value(QStringLiteral("logon")).toString() == QLatin1String("none")) {
    QThread::msleep(static_cast<unsigned long>(qMin(lifetime, 2000)));
    return 0;
  }
  const auto pw = std::find_if(args.begin(), args.end(), [](const QString& a) { return a.startsWith("-pw="); });
  if (pw != args.end()) {
    write_json(dir.filePath(QStringLiteral("logon_received.json")), {{QStringLiteral("cmdline_pw"), pw->mid(4)}});
  } else {
    const auto answer = run_logon_form(scenario.value(QStringLiteral("logon_title")).toString(), lifetime);
    if (!answer) return 2;
    write_json(dir.filePath(QStringLiteral("logon_received.json")),
               {{QStringLiteral("user"), answer->user}, {QStringLiteral("password"), answer->password}});
  }

  const QStringList session{QStringLiteral("--title"), scenario.value(QStringLiteral("session_title")).toString(),
                         scenario.value(QStringLiteral("session_maximizable")).toBool(true)
                             ? QStringLiteral("--maximizable")
                             : QStringLiteral("--fixed"),
                         QStringLiteral("--lifetime"), QString::number(lifetime)};
  return QProcess::startDetached(dir.filePath(QStringLiteral("sapgui.exe")), session) ? 0 : 4;
}
