// CreateProcessW with the program as application name, so the first token of the command
// line is never searched for on the path.
#include "platform/program_start.h"

#include "platform/win32/win32_util.h"

#include <windows.h>

#include <vector>

namespace kelmarin::platform {
namespace {

class Win32Starter final : public ProgramStarter {
 public:
  std::optional<QString> start(const QString& program, const QString& command_line) override {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line buffer, so it gets its own copy.
    std::vector<wchar_t> line(static_cast<size_t>(command_line.size()) + 1, L'\0');
    command_line.toWCharArray(line.data());
    const std::wstring app = program.toStdWString();
    if (!CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
                        nullptr, nullptr, &si, &pi))
      return win32::error_text(GetLastError());
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return std::nullopt;
  }
};

}  // namespace

ProgramStarter& system_starter() {
  static Win32Starter starter;
  return starter;
}

}  // namespace kelmarin::platform
