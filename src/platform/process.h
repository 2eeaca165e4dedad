#pragma once
// Starting other programs directly (never through a shell) with an argument list.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelmarin::platform {

struct ProcessResult {
  bool started = false;    // false: the program could not be started (see error)
  bool timed_out = false;  // the time-out passed and the process was killed
  int exit_code = -1;      // valid when started and not timed out
  QByteArray std_out;
  QByteArray std_err;
  QString error;  // why it could not be started or run; never holds the arguments
};

// Runs `program` with `args`, each element one argument. `std_in`, when given, is written
// whole and the input is then closed; without it the child reads end of input at once.
// Waits for the exit; after `timeout_ms` the process (that one only) is killed and
// `timed_out` is set. Standard output and error are captured separately. No console
// window opens on Windows. Blocking; callable on any thread.
ProcessResult run_process(const QString& program, const QStringList& args, const std::optional<QByteArray>& std_in,
                          int timeout_ms);

// Starts `program` in a normal window without waiting for it and without handing it any
// of this process's handles. False when it could not be started; `error`, when given,
// then receives the system's reason.
bool start_detached(const QString& program, const QStringList& args = {}, QString* error = nullptr);

// Starts `program` (a full path, never searched for) with `command_line` handed over
// unchanged (its first token names the program again), in `folder` as its working folder
// (empty: this process's), without waiting, with no creation flags and none of this
// process's handles. False when it could not be started (or where no such start exists);
// `error`, when given, then receives the reason.
bool start_detached_command(const QString& program, const QString& command_line, const QString& folder,
                            QString* error = nullptr);

// One argument quoted by the standard Windows rules (the ones CommandLineToArgvW and the
// C runtime undo): quoted when empty or holding blanks, tabs, line breaks or quotes; a
// run of backslashes before a quote or before the closing quote is doubled.
QString windows_quote_argument(const QString& arg);
// The whole command line: the program path in quotes, then each argument quoted as above.
QString windows_command_line(const QString& program, const QStringList& args);

// Text written to a child's input as a text-mode stream of this system would: the system's
// default encoding, line breaks as CR LF on Windows. Nullopt when the text has characters
// that the encoding cannot carry.
std::optional<QByteArray> encode_text_input(const QString& text);
// A child's output read as text: the system's default encoding, every CR LF and lone CR
// turned into LF.
QString decode_text_output(const QByteArray& bytes);

}  // namespace kelmarin::platform
