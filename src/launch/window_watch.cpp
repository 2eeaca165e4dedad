/*
 * Polls the visible SAP GUI windows after a start, arranges them and derives a verdict from their
 * titles and styles. Each pass updates a running result: a main window settles it as good for the
 * rest of the watch, while a logon screen counts only as long as it is still showing. When the
 * polling ends, the verdict and the titles seen go to the log, whatever the verdict is.
 */
#include "launch/window_watch.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "launch/debug_log.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kelmarin {

namespace {
constexpr double POLL_PAUSE = 0.5;
// With maximising on, the watch goes on this long after the start, so that main windows
// that come up a little after the first are maximised too.
constexpr double ARRANGE_SECONDS = 8;
}  // namespace

bool is_sap_process(const QString& image_name) { return SAP_PROCESSES.contains(image_name); }

bool foreground_is_sap(platform::Desktop& desktop) {
  return is_sap_process(platform::foreground_process_name(desktop));
}

bool is_logon_title(const QString& title) { return strip_ws(title).toUpper() == QLatin1String("SAP"); }

QString watch_sap_windows(const platform::WindowSet& before, const QString& sid, bool maximize, double timeout,
                          bool minimize_pad, const WindowAutomation& env) {
  platform::Desktop& d = *env.desktop;
  platform::Clock& clock = *env.clock;
  const double start = clock.now();
  const double deadline = start + timeout;
  std::unordered_set<platform::WindowHandle> maximized, padded;
  std::vector<platform::WindowHandle> seen_order;  // first recorded first
  std::unordered_map<platform::WindowHandle, QString> seen_title;
  enum class State { Unknown, Ok, FailPending } result = State::Unknown;
  bool other_popup = false;

  while (clock.now() < deadline) {
    clock.sleep(POLL_PAUSE);
    bool logon_open = false;
    for (platform::WindowHandle h : d.enum_windows(0)) {
      if (!d.is_window_visible(h)) continue;
      if (!is_sap_process(platform::window_process_name(d, h, *env.names))) continue;
      const QString title = d.window_title(h);
      if (title.toUpper().startsWith(QLatin1String("SAP LOGON"))) {
        // SAP Logon's own window, also when it was open before the start.
        if (minimize_pad && !padded.count(h) && !d.is_iconic(h)) d.show_window(h, platform::SHOW_MINIMIZED);
        // Recorded at first sight, even if already minimised, so a user who restores the window
        // during the watch does not see it shrink again.
        padded.insert(h);
        continue;
      }
      if (title.isEmpty() || before.count(h)) continue;
      if (!seen_title.count(h)) seen_order.push_back(h);
      seen_title[h] = title;
      const std::uint32_t style = d.window_style(h);
      if (maximize && !maximized.count(h) && (style & platform::STYLE_MAXIMIZE_BOX)) {
        if (!d.is_zoomed(h)) d.show_window(h, platform::SHOW_MAXIMIZED);
        maximized.insert(h);
      }
      if (is_logon_title(title)) logon_open = true;
      else if (style & platform::STYLE_MAXIMIZE_BOX) result = State::Ok;
      else other_popup = true;
    }
    // With maximising off, the first main window ends the watch. With it on, one found after 2
    // seconds keeps the watch going until just past 8, while one first found after 12 ends it in
    // that pass.
    if (result == State::Ok && !maximize) break;
    if (result == State::Ok && clock.now() > start + ARRANGE_SECONDS) break;
    // Judged anew in each pass: a logon screen that has closed without a main window falls back to
    // unknown.
    if (result != State::Ok) result = logon_open ? State::FailPending : State::Unknown;
  }

  QString verdict = VERDICT_UNKNOWN;
  if (result == State::Ok) verdict = VERDICT_OK;
  else if (result == State::FailPending && !other_popup) verdict = VERDICT_FAIL;

  QStringList titles;
  for (platform::WindowHandle h : seen_order) {
    const QString& t = seen_title[h];
    if (!titles.contains(t)) titles << t;
  }
  append_log_block(env.log_path, format_watch_block(clock.local_time(), sid, verdict, titles));
  return verdict;
}

}  // namespace kelmarin
