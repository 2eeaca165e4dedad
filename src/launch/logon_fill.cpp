/*
 * Types a user and password into the logon window that a start has opened. The filling loop
 * repeats a scan of the new top-level windows until one shows a visible password field, then fills
 * that one, confirms it and waits for it to vanish. The scan also collects likely windows across
 * passes, and that list goes to the log only when the time runs out without a target. All pauses
 * use the given clock, so a clock that throws ends the work at a pause.
 */
#include "launch/logon_fill.h"

#include "app/constants.h"
#include "app/paths.h"
#include "app/texts.h"
#include "launch/debug_log.h"

#include <QFileInfo>

#include <algorithm>

namespace kelmarin {

namespace {
constexpr double PASS_PAUSE = 0.4;
constexpr double FILL_PAUSE = 0.3;
constexpr double CLOSE_WAIT = 5.0;
constexpr double CLOSE_POLL = 0.3;
const QString SAPSHCUT_EXE = QStringLiteral("sapshcut.exe");

void add_candidate(std::vector<platform::WindowHandle>& candidates, platform::WindowHandle h) {
  if (std::find(candidates.begin(), candidates.end(), h) == candidates.end()) candidates.push_back(h);
}
}  // namespace

WindowAutomation system_automation() {
  return {&platform::system_desktop(), &platform::system_clock(), &platform::ProcessNameCache::shared(), DEBUG_LOG()};
}

bool is_logon_process(const QString& image_name) {
  return SAP_PROCESSES.contains(image_name) || image_name == SAPSHCUT_EXE;
}

std::optional<LogonTarget> find_logon_window(const WindowAutomation& env, const QString& sid_upper,
                                             const platform::WindowSet& before,
                                             std::vector<platform::WindowHandle>& candidates) {
  platform::Desktop& d = *env.desktop;
  for (platform::WindowHandle h : d.enum_windows(0)) {
    if (before.count(h) || !d.is_window_visible(h)) continue;
    const QString title = d.window_title(h).toUpper();
    // With the id PRD, a window titled "SAP" is noted for the log but passed over, while one whose
    // title contains PRD goes on to the process check. Without an id every new visible window goes
    // on.
    if (!sid_upper.isEmpty() && !title.contains(sid_upper)) {
      if (title.contains(QLatin1String("SAP"))) add_candidate(candidates, h);
      continue;
    }
    add_candidate(candidates, h);
    // The password goes only to SAP GUI's own windows; a look-alike of another program
    // stays a candidate for the log but is never examined or filled.
    if (!is_logon_process(platform::window_process_name(d, h, *env.names))) continue;

    LogonTarget target;
    target.window = h;
    target.descendants = d.enum_windows(h);
    std::vector<platform::WindowHandle> edits;
    for (platform::WindowHandle c : target.descendants)
      if (d.window_class(c).toUpper().contains(QLatin1String("EDIT")) && d.is_window_visible(c)) edits.push_back(c);
    for (platform::WindowHandle e : edits) {
      // The first edit with the password style wins; the rest keep their enumeration order,
      // because the filling takes the front one as the user field.
      if (!target.password_field && (d.window_style(e) & platform::STYLE_PASSWORD_EDIT)) target.password_field = e;
      else target.other_edits.push_back(e);
    }
    // A window without a password field does not end the scan. The next pass examines it afresh,
    // so a dialog still building its fields is found later.
    if (!target.password_field) continue;
    return target;
  }
  return std::nullopt;
}

std::pair<bool, QString> fill_logon_dialog(const QString& sid, const QString& user, const QString& password,
                                           const platform::WindowSet& before, double timeout,
                                           const WindowAutomation& env) {
  platform::Desktop& d = *env.desktop;
  platform::Clock& clock = *env.clock;
  const double deadline = clock.now() + timeout;
  const QString sid_upper = sid.toUpper();
  std::vector<platform::WindowHandle> candidates;

  while (clock.now() < deadline) {
    clock.sleep(PASS_PAUSE);
    const auto target = find_logon_window(env, sid_upper, before, candidates);
    if (!target) continue;

    if (!user.isEmpty() && !target->other_edits.empty()) {
      const platform::WindowHandle user_field = target->other_edits.front();
      // A user name already there (from the command line) is kept.
      if (d.send_message(user_field, platform::MESSAGE_GET_TEXT_LENGTH, 0, 0) == 0) d.set_window_text(user_field, user);
    }
    d.set_window_text(target->password_field, password);
    clock.sleep(FILL_PAUSE);

    platform::WindowHandle button = 0;
    for (platform::WindowHandle c : target->descendants)
      if (d.window_class(c).toUpper() == QLatin1String("BUTTON") &&
          (d.window_style(c) & platform::STYLE_BUTTON_KIND_MASK) == platform::STYLE_DEFAULT_BUTTON) {
        button = c;
        break;
      }
    // Without an enabled default button the dialog itself gets the OK command instead of a click.
    if (button && d.is_window_enabled(button)) d.post_message(button, platform::MESSAGE_BUTTON_CLICK, 0, 0);
    else d.post_message(target->window, platform::MESSAGE_COMMAND, platform::COMMAND_OK, 0);

    // Closing or hiding is the only sign of success. With 5.0 seconds and 0.3 per poll, at most 17
    // looks are taken, the last at about 5.1.
    const double close_deadline = clock.now() + CLOSE_WAIT;
    while (clock.now() < close_deadline) {
      clock.sleep(CLOSE_POLL);
      if (!d.is_window(target->window) || !d.is_window_visible(target->window)) return {true, QString()};
    }
    // One filling per call: a window that stays open ends the work here, without a second try at
    // the password.
    return {false, T(QStringLiteral("autologin_not_closed"))};
  }

  append_log_block(env.log_path, format_fill_block(d, clock.local_time(), sid, candidates));
  return {false, T(QStringLiteral("autologin_not_found"), {{QStringLiteral("f"), QFileInfo(env.log_path).fileName()}})};
}

}  // namespace kelmarin
