// Test helper: stands in for a VPN client program (command-line or window program; the
// tests copy it under the client's file name). The file named by KELMARIN_FAKE_VPN holds a
// JSON object that says what to do:
//   "record":    file to write {"program", "args", "stdin"} to (stdin as read, text mode)
//   "stdout", "stderr": texts to print;  "exit": exit code
//   "no_stdin":  do not read standard input (a window program started detached)
//   "hang":      file to append a heartbeat to every 50 ms, forever (a client that hangs)
//   "window":    title of a top-level window to show until it is closed (a client's own
//                window; it lives "window_ms", default 60000)
#include "platform/system.h"
#include "stand_in/stand_in_windows.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace kelmarin;
  const auto control_path = platform::environment_variable(QStringLiteral("KELMARIN_FAKE_VPN"));
  if (!control_path) return 97;
  QFile control(*control_path);
  if (!control.open(QIODevice::ReadOnly)) return 98;
  const QJsonObject todo = QJsonDocument::fromJson(control.readAll()).object();

  QJsonArray args;
  for (const QString& a : platform::command_line_arguments(argc, argv)) args.append(a);
  QByteArray input;
  char buf[4096];
  if (!todo.value(QStringLiteral("no_stdin")).toBool())
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) input.append(buf, static_cast<qsizetype>(n));

  const QString record = todo.value(QStringLiteral("record")).toString();
  if (!record.isEmpty()) {
    QFile out(record);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 99;
    const QJsonObject rec{{"program", QFileInfo(platform::program_path()).fileName()},
                          {"args", args},
                          {"stdin", QString::fromLatin1(input)}};
    out.write(QJsonDocument(rec).toJson(QJsonDocument::Compact));
  }

  const QByteArray so = todo.value(QStringLiteral("stdout")).toString().toUtf8();
  const QByteArray se = todo.value(QStringLiteral("stderr")).toString().toUtf8();
  std::fwrite(so.constData(), 1, static_cast<size_t>(so.size()), stdout);
  std::fwrite(se.constData(), 1, static_cast<size_t>(se.size()), stderr);
  std::fflush(stdout);
  std::fflush(stderr);

  const QString window = todo.value(QStringLiteral("window")).toString();
  if (!window.isEmpty())
    stand_in::run_plain_window(window, true, todo.value(QStringLiteral("window_ms")).toInt(60000));

  const QString hang = todo.value(QStringLiteral("hang")).toString();
  if (!hang.isEmpty()) {
    for (;;) {
      QFile beat(hang);
      if (beat.open(QIODevice::Append)) beat.write("x");
      beat.close();
      QThread::msleep(50);
    }
  }
  return todo.value(QStringLiteral("exit")).toInt(0);
}
