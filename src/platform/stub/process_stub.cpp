// Stand-in for systems other than Windows: programs run through QProcess.
#include "platform/process.h"

#include <QProcess>

namespace kelmarin::platform {

ProcessResult run_process(const QString& program, const QStringList& args, const std::optional<QByteArray>& std_in,
                          int timeout_ms) {
  ProcessResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  if (!std_in) p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForStarted(-1)) {
    r.error = p.errorString();
    return r;
  }
  r.started = true;
  if (std_in) {
    p.write(*std_in);
    p.closeWriteChannel();
  }
  if (!p.waitForFinished(qMax(0, timeout_ms)) && p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(-1);
    r.timed_out = true;
  } else {
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  r.std_out = p.readAllStandardOutput();
  r.std_err = p.readAllStandardError();
  return r;
}

bool start_detached(const QString& program, const QStringList& args, QString* error) {
  // Hand it none of our standard streams.
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  const bool started = p.startDetached();
  if (!started && error) *error = p.errorString();
  return started;
}

}  // namespace kelmarin::platform

namespace kelmarin::platform {

bool start_detached_command(const QString&, const QString&, const QString&, QString* error) {
  // Other systems split a command line themselves; handing one over whole is Windows' way.
  if (error) *error = QStringLiteral("a command line can only be started on Windows");
  return false;
}

}  // namespace kelmarin::platform
