#pragma once
// After a start: watches the new SAP GUI windows for a while, maximises the new main
// windows, minimises SAP Logon's own window and judges whether the logon succeeded.
#include "launch/logon_fill.h"

#include <QString>

namespace kelmarin {

inline const QString VERDICT_OK = QStringLiteral("ok");
inline const QString VERDICT_FAIL = QStringLiteral("fail");
inline const QString VERDICT_UNKNOWN = QStringLiteral("unknown");

// True for an executable name of SAP GUI.
bool is_sap_process(const QString& image_name);
// True when the window in front belongs to SAP GUI.
bool foreground_is_sap(platform::Desktop& desktop = platform::system_desktop());
// SAP GUI's logon screen carries the bare title "SAP" in every logon language.
bool is_logon_title(const QString& title);

// "ok", "fail" or "unknown"; appends a watch block to the log. Blocks for up to `timeout`
// seconds plus one poll.
QString watch_sap_windows(const platform::WindowSet& before, const QString& sid = QString(), bool maximize = true,
                          double timeout = 25, bool minimize_pad = true,
                          const WindowAutomation& env = system_automation());

}  // namespace kelmarin
