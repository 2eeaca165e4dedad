#pragma once
// Automatic logon: finds the SAP logon window that a start opened, fills user and password
// with window messages, confirms it and waits for it to close.
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/sap_windows.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kelmarin {

// What the automation works on; tests swap in a scripted desktop, a virtual clock and a
// log of their own.
struct WindowAutomation {
  platform::Desktop* desktop = nullptr;
  platform::Clock* clock = nullptr;
  platform::ProcessNameCache* names = nullptr;
  QString log_path;
};

// The session's desktop, the real clock, the shared process-name cache and DEBUG_LOG().
WindowAutomation system_automation();

// The programs whose windows may receive the password: SAP GUI's own and its shortcut
// program, which shows the logon dialog.
bool is_logon_process(const QString& image_name);

// A window that can take the logon: its password field and the other edit fields.
struct LogonTarget {
  platform::WindowHandle window = 0;
  platform::WindowHandle password_field = 0;
  std::vector<platform::WindowHandle> other_edits;
  std::vector<platform::WindowHandle> descendants;
};

// One look at the new top-level windows, in enumeration order: records possible logon
// windows in `candidates` (once each) and returns the first one with a visible password
// field. sid_upper is the upper-cased system id, empty for none.
std::optional<LogonTarget> find_logon_window(const WindowAutomation& env, const QString& sid_upper,
                                             const platform::WindowSet& before,
                                             std::vector<platform::WindowHandle>& candidates);

// Fills and confirms the logon window of a start. (true, "") on success, else false with
// the UI text autologin_not_found (after appending a block to the log) or
// autologin_not_closed. Blocks for up to `timeout` seconds plus one filling.
std::pair<bool, QString> fill_logon_dialog(const QString& sid, const QString& user, const QString& password,
                                           const platform::WindowSet& before, double timeout = 40,
                                           const WindowAutomation& env = system_automation());

}  // namespace kelmarin
