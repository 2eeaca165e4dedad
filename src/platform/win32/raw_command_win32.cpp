// CreateProcessW with the caller's command line; standard output read through a pipe.
#include "platform/raw_command.h"

#include "platform/win32/win32_util.h"

#include <windows.h>

#include <vector>

namespace kelmarin::platform {

bool raw_command_supported() { return true; }

RawCommandResult run_raw_command(const QString& program, const QString& command_line, int timeout_ms) {
  RawCommandResult r;
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof(sa);
  sa.bInheritHandle = TRUE;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &sa, 0)) {
    r.error = win32::error_text(GetLastError());
    return r;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_in;
  si.hStdOutput = write_end;
  si.hStdError = write_end;
  PROCESS_INFORMATION pi{};

  // CreateProcessW may write into the command line buffer, so it gets its own copy.
  std::vector<wchar_t> line(static_cast<size_t>(command_line.size()) + 1, L'\0');
  command_line.toWCharArray(line.data());
  const std::wstring app = program.toStdWString();
  const BOOL ok =
      CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  if (!ok) r.error = win32::error_text(GetLastError());
  CloseHandle(write_end);
  if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
  if (!ok) {
    CloseHandle(read_end);
    return r;
  }
  r.started = true;

  // Read while the program runs, so that a full pipe never stalls it, and stop waiting at
  // the deadline.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  char buf[4096];
  bool ended = false;
  for (;;) {
    if (!ended && GetTickCount64() >= deadline) break;
    DWORD avail = 0;
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &avail, nullptr)) break;  // closed: all read
    if (avail > 0) {
      DWORD got = 0;
      if (!ReadFile(read_end, buf, sizeof(buf), &got, nullptr) || got == 0) break;
      r.out.append(buf, static_cast<qsizetype>(got));
      continue;
    }
    if (ended) break;
    if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) ended = true;  // one more round drains its last output
  }
  CloseHandle(read_end);

  if (WaitForSingleObject(pi.hProcess, ended ? 0 : 1000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) r.exit_code = static_cast<int>(code);
  } else {
    // Past the deadline: the caller has no handle to stop it with, so it is stopped here.
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 1000);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return r;
}

}  // namespace kelmarin::platform
