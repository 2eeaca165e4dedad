// Plain Win32 windows for the helper programs of the tests.
#include "stand_in/stand_in_windows.h"

#include <windows.h>

namespace kelmarin::stand_in {

namespace {

// Timer ids reach a window procedure as the wParam of WM_TIMER and count per window, so the form
// and the plain window can share this one.
constexpr UINT_PTR LIFETIME_TIMER = 1;
constexpr UINT_PTR FREEZE_TIMER = 2;
constexpr UINT FREEZE_DELAY_MS = 500;
// Handed over in a global because plain_proc has no state pointer; run_plain_window sets it before
// it starts the freeze timer.
int g_freeze_ms = 0;
// The edits send WM_COMMAND too, with their id in the low word, so these ids must differ from IDOK
// (1) and IDCANCEL (2).
constexpr int USER_ID = 101;
constexpr int PASSWORD_ID = 102;

// Lives on the stack of run_logon_form, which stays in its message loop while the window can still
// use it.
struct FormState {
  HWND user = nullptr;
  HWND password = nullptr;
  std::optional<LogonFormAnswer> answer;
};

// Reads at most 511 characters, as the buffer also holds the terminator; longer text is cut. An
// empty field and a failed call both give an empty string.
QString text_of(HWND h) {
  wchar_t buf[512] = {};
  const int n = GetWindowTextW(h, buf, 512);
  return QString::fromWCharArray(buf, n > 0 ? n : 0);
}

LRESULT CALLBACK form_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for the messages that arrive during CreateWindowExW, before run_logon_form has stored the
  // pointer; hence the check in the OK branch.
  auto* state = reinterpret_cast<FormState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && state) {
        // The texts must be read before DestroyWindow, which destroys the edits along with the
        // form.
        state->answer = LogonFormAnswer{text_of(state->user), text_of(state->password)};
        DestroyWindow(h);
        return 0;
      }
      if (LOWORD(wp) == IDCANCEL) {
        DestroyWindow(h);
        return 0;
      }
      break;
    case WM_TIMER:
      if (wp == LIFETIME_TIMER) DestroyWindow(h);
      return 0;
    // OK, Cancel, the close box and the timer all end here, and the quit message makes run_loop
    // return. Only OK has filled in the answer by then.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK plain_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == LIFETIME_TIMER) DestroyWindow(h);
      if (wp == FREEZE_TIMER) {
        // A timer set with SetTimer repeats, so it is stopped first and the window freezes just
        // once.
        KillTimer(h, FREEZE_TIMER);
        Sleep(static_cast<DWORD>(g_freeze_ms));  // no message is handled meanwhile
      }
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Registering a name again in the same process fails without harm: the class from the first call
// stays in use.
void register_class(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void run_loop() {
  MSG m;
  // GetMessageW gives 0 for the quit message and -1 on an error; comparing with > 0 ends the loop
  // on both.
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The pointer leads into the string's own buffer, so it holds only while `s` lives unchanged.
const wchar_t* wide(const QString& s) { return reinterpret_cast<const wchar_t*>(s.utf16()); }

}  // namespace

bool stand_in_windows_supported() { return true; }

std::optional<LogonFormAnswer> run_logon_form(const QString& title, int lifetime_ms) {
  const HINSTANCE inst = GetModuleHandleW(nullptr);
  register_class(L"KelmarinStandInLogon", form_proc);
  FormState state;
  HWND form = CreateWindowExW(WS_EX_DLGMODALFRAME, L"KelmarinStandInLogon", wide(title),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 200, 200, 360, 200, nullptr, nullptr,
                              inst, nullptr);
  if (!form) return std::nullopt;
  SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  CreateWindowExW(0, L"STATIC", L"User", WS_CHILD | WS_VISIBLE, 16, 20, 90, 20, form, nullptr, inst, nullptr);
  state.user = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", child | ES_AUTOHSCROLL, 110, 18, 210, 24, form,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(USER_ID)), inst, nullptr);
  CreateWindowExW(0, L"STATIC", L"Password", WS_CHILD | WS_VISIBLE, 16, 56, 90, 20, form, nullptr, inst, nullptr);
  state.password = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", child | ES_AUTOHSCROLL | ES_PASSWORD, 110, 54, 210,
                                   24, form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(PASSWORD_ID)), inst, nullptr);
  CreateWindowExW(0, L"BUTTON", L"OK", child | BS_DEFPUSHBUTTON, 130, 100, 90, 28, form,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), inst, nullptr);
  CreateWindowExW(0, L"BUTTON", L"Cancel", child | BS_PUSHBUTTON, 230, 100, 90, 28, form,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), inst, nullptr);
  // Zero or a negative lifetime sets no timer, and the form then stays until somebody closes it.
  if (lifetime_ms > 0) SetTimer(form, LIFETIME_TIMER, static_cast<UINT>(lifetime_ms), nullptr);
  ShowWindow(form, SW_SHOWNORMAL);
  run_loop();
  return state.answer;
}

void run_plain_window(const QString& title, bool maximizable, int lifetime_ms, int freeze_ms) {
  const HINSTANCE inst = GetModuleHandleW(nullptr);
  register_class(L"KelmarinStandInMain", plain_proc);
  // WS_OVERLAPPEDWINDOW brings the maximise box together with a minimise box and a sizing border;
  // the other style has none of the three.
  const DWORD style = maximizable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
  HWND w = CreateWindowExW(0, L"KelmarinStandInMain", wide(title), style, 120, 120, 640, 420, nullptr, nullptr, inst,
                           nullptr);
  if (!w) return;
  if (lifetime_ms > 0) SetTimer(w, LIFETIME_TIMER, static_cast<UINT>(lifetime_ms), nullptr);
  g_freeze_ms = freeze_ms;
  if (freeze_ms > 0) SetTimer(w, FREEZE_TIMER, FREEZE_DELAY_MS, nullptr);
  ShowWindow(w, SW_SHOWNORMAL);
  run_loop();
}

QString raw_command_line() { return QString::fromWCharArray(GetCommandLineW()); }

}  // namespace kelmarin::stand_in
