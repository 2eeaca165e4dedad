// Win32 implementation of the process-wide system facts.
#include "platform/system.h"

#include <QSysInfo>

#include <windows.h>
#include <shellscalingapi.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <vector>

namespace kelmarin::platform {

bool is_windows() { return true; }

std::optional<int> ui_language_primary_id() {
  const LANGID id = GetUserDefaultUILanguage();
  if (id == 0) return std::nullopt;
  // Drops the sublanguage bits, so regional variants agree: 0x0407 and 0x0807 both give 0x07.
  return static_cast<int>(PRIMARYLANGID(id));
}

void set_app_user_model_id(const QString& id) {
  if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
    using Fn = HRESULT(WINAPI*)(PCWSTR);
    auto fn =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")));
    // Where the lookup finds no such function, the call is skipped and the process keeps its
    // default identity.
    if (fn) fn(reinterpret_cast<PCWSTR>(id.utf16()));
  }
}

QString program_path() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A cut path returns the full buffer size, so only a smaller n is complete. The buffer doubles
    // from 260 up to 33280, the first size past the limit below, before giving up with an empty
    // string.
    if (n < buf.size()) return QString::fromWCharArray(buf.data(), static_cast<int>(n));
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);
  }
}

QString system_directory() {
  wchar_t buf[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
  // When the buffer is too short, the result is the size needed, which is above MAX_PATH and must
  // not be used as a length.
  return n > 0 && n <= MAX_PATH ? QString::fromWCharArray(buf, static_cast<int>(n)) : QString();
}

std::optional<QString> environment_variable(const QString& name) {
  const auto* wname = reinterpret_cast<const wchar_t*>(name.utf16());
  // An empty variable also returns 0, perhaps without setting an error, so a stale code must be
  // cleared to tell empty from missing.
  SetLastError(ERROR_SUCCESS);
  DWORD need = GetEnvironmentVariableW(wname, nullptr, 0);
  if (need == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return QString();
  }
  // `need` counts the terminating null while the second call's result does not: "abc" gives 4,
  // then 3.
  std::vector<wchar_t> buf(need);
  const DWORD n = GetEnvironmentVariableW(wname, buf.data(), need);
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return QString::fromWCharArray(buf.data(), static_cast<int>(n));
}

void set_environment_variable(const QString& name, const QString& value) {
  SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(name.utf16()),
                          reinterpret_cast<const wchar_t*>(value.utf16()));
}

static QString known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  QString out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) out = QString::fromWCharArray(path);
  // The shell allocates the string and leaves its release to the caller.
  if (path) CoTaskMemFree(path);
  return out;
}

QString local_appdata_folder() { return known_folder(FOLDERID_LocalAppData); }
QString roaming_appdata_folder() { return known_folder(FOLDERID_RoamingAppData); }

}  // namespace kelmarin::platform

#include <shellapi.h>

namespace kelmarin::platform {

// Splits the process's wide command line instead of using the parameters, and leaves out the first
// item, the program name.
QStringList command_line_arguments(int, char**) {
  QStringList out;
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argv) return out;
  for (int i = 1; i < n; ++i) out << QString::fromWCharArray(argv[i]);
  // The array and its strings are one block, so a single call frees them all.
  LocalFree(argv);
  return out;
}

}  // namespace kelmarin::platform

namespace kelmarin::platform {

// Qt tells Windows 11 from 10 by the build number, as the system's own version tools do.
QString os_text() { return QStringLiteral("Windows ") + QSysInfo::productVersion(); }

}  // namespace kelmarin::platform
