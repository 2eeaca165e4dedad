#pragma once
// Process-wide facts and settings that only the operating system knows.
#include <QString>
#include <QStringList>
#include <optional>

namespace kelmarin::platform {

// True in the Windows build.
bool is_windows();

// Primary language id of the user's Windows UI language (LANG_TURKISH 0x1F = 31,
// LANG_GERMAN 0x07 = 7, ...); nullopt when the query fails.
std::optional<int> ui_language_primary_id();

// Groups the program's windows on the taskbar under this id; errors are ignored.
void set_app_user_model_id(const QString& id);

// Full path of the running executable.
QString program_path();

// The Windows system folder (System32) as the system reports it; empty elsewhere.
QString system_directory();

// The operating system's name, one blank and its release ("Windows 11"), as the system
// reports them; the same text names the system wherever the program introduces itself.
QString os_text();

// A variable of the process environment as Unicode text; nullopt when unset.
std::optional<QString> environment_variable(const QString& name);
// Sets a variable of the process environment as Unicode text.
void set_environment_variable(const QString& name, const QString& value);

// The per-user local and roaming application data folders as the system reports them
// (not only from the environment); empty when unknown.
QString local_appdata_folder();
QString roaming_appdata_folder();

}  // namespace kelmarin::platform

namespace kelmarin::platform {

// The process's arguments after the program name, as Unicode text (on Windows from the
// wide command line, since the narrow argv loses characters outside the code page).
QStringList command_line_arguments(int argc, char** argv);

}  // namespace kelmarin::platform
