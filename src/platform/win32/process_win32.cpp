// Win32 program starts: CreateProcessW with an explicitly quoted command line, pipes for
// the standard streams that only the child inherits, and no console window.
#include "platform/process.h"

#include "platform/win32/win32_util.h"

#include <QDir>

#include <windows.h>

#include <memory>
#include <vector>

namespace kelmarin::platform {

namespace {

// A pipe whose child end is inheritable and whose parent end is not. Both ends start
// uninheritable, so that a program started meanwhile on another thread (with the
// inherit-all default) never gets our end: a copy of the input's write end there would
// keep our child from ever reading end of input.
bool make_pipe(win32::OwnedHandle& parent_end, win32::OwnedHandle& child_end, bool child_reads) {
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  parent_end.h = child_reads ? w : r;
  child_end.h = child_reads ? r : w;
  return SetHandleInformation(child_end.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

struct Pump {
  HANDLE pipe = nullptr;
  QByteArray data;  // read: what arrived; write: what to send
};

DWORD WINAPI read_all(void* arg) {
  auto* p = static_cast<Pump*>(arg);
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(p->pipe, buf, sizeof buf, &n, nullptr) && n > 0) p->data.append(buf, static_cast<qsizetype>(n));
  return 0;
}

DWORD WINAPI write_all(void* arg) {
  auto* p = static_cast<Pump*>(arg);
  qsizetype done = 0;
  while (done < p->data.size()) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(qMin<qsizetype>(p->data.size() - done, 65536));
    if (!WriteFile(p->pipe, p->data.constData() + done, chunk, &n, nullptr) || n == 0) break;
    done += n;
  }
  CloseHandle(p->pipe);  // end of input for the child
  p->pipe = nullptr;
  return 0;
}

// Waits for a pump thread; a grandchild that kept a copy of the pipe would block it
// forever, so after a grace period its pending read is cancelled.
void finish_pump(HANDLE thread) {
  if (!thread) return;
  if (WaitForSingleObject(thread, 2000) == WAIT_TIMEOUT) {
    CancelSynchronousIo(thread);
    WaitForSingleObject(thread, INFINITE);
  }
  CloseHandle(thread);
}

}  // namespace

ProcessResult run_process(const QString& program, const QStringList& args, const std::optional<QByteArray>& std_in,
                          int timeout_ms) {
  ProcessResult r;
  win32::OwnedHandle in_parent, in_child, out_parent, out_child, err_parent, err_child;
  if (std_in) {
    if (!make_pipe(in_parent, in_child, true)) {
      r.error = win32::error_text(GetLastError());
      return r;
    }
  } else {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    in_child.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    if (in_child.h == INVALID_HANDLE_VALUE) in_child.h = nullptr;
  }
  if (!make_pipe(out_parent, out_child, false) || !make_pipe(err_parent, err_child, false)) {
    r.error = win32::error_text(GetLastError());
    return r;
  }

  // Only the three child ends are inherited, so that runs on other threads do not keep
  // each other's pipes open.
  std::vector<HANDLE> inherit{out_child.h, err_child.h};
  if (in_child.h) inherit.push_back(in_child.h);
  SIZE_T attr_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
  std::unique_ptr<char[]> attr_buf(new char[attr_size]);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_buf.get());
  const bool attrs_made = attr_size > 0 && InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size);
  const bool have_attrs =
      attrs_made && UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                              inherit.size() * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in_child.h;
  si.StartupInfo.hStdOutput = out_child.h;
  si.StartupInfo.hStdError = err_child.h;
  si.lpAttributeList = have_attrs ? attrs : nullptr;

  std::wstring cmd = windows_command_line(program, args).toStdWString();
  std::wstring app = program.toStdWString();
  PROCESS_INFORMATION pi{};
  const DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (have_attrs ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const BOOL created =
      CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si.StartupInfo, &pi);
  const DWORD create_error = GetLastError();
  // The command line may hold a password: wipe our copy at once.
  SecureZeroMemory(cmd.data(), cmd.size() * sizeof(wchar_t));
  if (attrs_made) DeleteProcThreadAttributeList(attrs);
  if (!created) {
    r.error = win32::error_text(create_error);
    return r;
  }
  r.started = true;
  win32::OwnedHandle process(pi.hProcess);
  CloseHandle(pi.hThread);
  in_child.reset();
  out_child.reset();
  err_child.reset();

  Pump out{out_parent.h, {}}, err{err_parent.h, {}}, in{nullptr, {}};
  HANDLE out_thread = CreateThread(nullptr, 0, read_all, &out, 0, nullptr);
  HANDLE err_thread = CreateThread(nullptr, 0, read_all, &err, 0, nullptr);
  HANDLE in_thread = nullptr;
  if (std_in) {
    in.pipe = in_parent.h;
    in.data = *std_in;
    in_parent.h = nullptr;  // the writer closes it
    in_thread = CreateThread(nullptr, 0, write_all, &in, 0, nullptr);
    if (!in_thread) {
      CloseHandle(in.pipe);
      in.pipe = nullptr;
    }
  }

  const DWORD wait = static_cast<DWORD>(qMax(0, timeout_ms));
  if (WaitForSingleObject(process.h, wait) == WAIT_TIMEOUT) {
    TerminateProcess(process.h, 1);
    WaitForSingleObject(process.h, INFINITE);
    r.timed_out = true;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    r.exit_code = static_cast<int>(code);
  }
  if (in_thread) {
    // A child that ended without reading its input leaves the writer blocked.
    if (WaitForSingleObject(in_thread, 2000) == WAIT_TIMEOUT) CancelSynchronousIo(in_thread);
    WaitForSingleObject(in_thread, INFINITE);
    CloseHandle(in_thread);
  }
  finish_pump(out_thread);
  finish_pump(err_thread);
  if (!out_thread) read_all(&out);
  if (!err_thread) read_all(&err);
  r.std_out = out.data;
  r.std_err = err.data;
  return r;
}

namespace {

// Starts a process that inherits none of our handles and is not waited for.
bool spawn_detached(const std::wstring* app, const QString& command_line, const std::wstring* folder, DWORD flags,
                    QString* error) {
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::vector<wchar_t> line(static_cast<size_t>(command_line.size()) + 1, L'\0');
  command_line.toWCharArray(line.data());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app ? app->c_str() : nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                      folder ? folder->c_str() : nullptr, &si, &pi)) {
    if (error) *error = win32::error_text(GetLastError());
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

bool start_detached(const QString& program, const QStringList& args, QString* error) {
  const std::wstring app = program.toStdWString();
  // A bare program name ("mstsc") is looked up the way the system's own launcher does
  // (program folder, system folders, PATH): that needs no application name.
  const bool bare = !program.contains(QLatin1Char('\\')) && !program.contains(QLatin1Char('/'));
  return spawn_detached(bare ? nullptr : &app, windows_command_line(program, args), nullptr,
                        CREATE_UNICODE_ENVIRONMENT, error);
}

bool start_detached_command(const QString& program, const QString& command_line, const QString& folder,
                            QString* error) {
  // The program is the application name, so the line's first token is never looked up.
  const std::wstring app = QDir::toNativeSeparators(program).toStdWString();
  const std::wstring dir = QDir::toNativeSeparators(folder).toStdWString();
  return spawn_detached(&app, command_line, folder.isEmpty() ? nullptr : &dir, 0, error);
}

}  // namespace kelmarin::platform
