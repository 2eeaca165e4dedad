#pragma once
// Starting a program with a command line given exactly as one text, as Windows passes it
// on; the program itself splits it into arguments.
#include <QByteArray>
#include <QString>

namespace kelmarin::platform {

struct RawCommandResult {
  bool started = false;  // false: not supported here, or the program could not be started
  int exit_code = -1;    // -1 when it did not end within the time allowed (it is then stopped)
  QByteArray out;        // what it wrote to standard output
  QString error;         // why it was not started
};

// True where a command line can be handed over unsplit (Windows).
bool raw_command_supported();

// Starts `program` with `command_line` unchanged (its first word names the program
// again, by convention), without a console window, waits up to `timeout_ms` for it to
// end and returns its standard output.
RawCommandResult run_raw_command(const QString& program, const QString& command_line, int timeout_ms);

}  // namespace kelmarin::platform
