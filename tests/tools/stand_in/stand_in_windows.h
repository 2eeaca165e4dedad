#pragma once
// Native windows that play another program's part in tests (the helper programs that
// stand in for SAP GUI): a logon form and plain top-level windows, built from the system's
// own window classes so that other processes can find and drive them.
#include <QString>

#include <optional>

namespace kelmarin::stand_in {

// False where there are no native windows; the functions below then do nothing.
bool stand_in_windows_supported();

struct LogonFormAnswer {
  QString user;
  QString password;
};

// Shows a form titled `title` with a user edit, a password edit (one that masks its text)
// and a default OK button with the dialog's OK command, and runs its message loop. Returns what the edits
// held when it was confirmed; nullopt when it was closed otherwise or `lifetime_ms` passed.
std::optional<LogonFormAnswer> run_logon_form(const QString& title, int lifetime_ms);

// Shows a top-level window titled `title`, with a maximise box when `maximizable`, and runs
// until it is closed or `lifetime_ms` passes. With `freeze_ms`, the window stops answering
// for that long half a second after it shows, as a frozen program's window does.
void run_plain_window(const QString& title, bool maximizable, int lifetime_ms, int freeze_ms = 0);

// The process's command line as the system handed it over, before any splitting.
QString raw_command_line();

}  // namespace kelmarin::stand_in
