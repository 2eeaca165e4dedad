/*
 * Answers without opening a window: support is reported as false, and the other three functions
 * return at once, empty-handed.
 */
#include "stand_in/stand_in_windows.h"

namespace kelmarin::stand_in {

bool stand_in_windows_supported() { return false; }
std::optional<LogonFormAnswer> run_logon_form(const QString&, int) { return std::nullopt; }
void run_plain_window(const QString&, bool, int, int) {}
QString raw_command_line() { return QString(); }

}  // namespace kelmarin::stand_in
