/*
 * Plays a desktop on a virtual clock: windows are kept in a map, and whether one exists is worked
 * out from its appear and close times at the moment of asking. Timed queries read the clock, take
 * the mutex, run apply_due to bring scripted edits and waiting show requests up to date, and then
 * test alive before using the window. Messages are logged first and reach deliver only if the
 * window answers normally. A posted OK action can set a closing time there, which later calls
 * notice once the clock reaches it.
 */
#include "platform/fake/fake_desktop.h"

namespace kelmarin::platform::fake {

namespace {
constexpr double SEND_LIMIT = 3.0;
}  // namespace

FakeDesktop::FakeDesktop(FakeClock& clock) : clock_(clock) {}

ProcessId FakeDesktop::add_process(const QString& image_path, bool openable) {
  std::lock_guard lock(mutex_);
  const ProcessId pid = next_pid_;
  // Ids run 4000, 4004, 4008, while creation stamps rise by one for each process, reused ids
  // included.
  next_pid_ += 4;
  processes_[pid] = Process{image_path, openable, next_created_++, 0};
  return pid;
}

void FakeDesktop::reuse_process_id(ProcessId pid, const QString& image_path) {
  std::lock_guard lock(mutex_);
  // The fresh creation stamp is what tells the new process from the old one under the same id; the
  // query count starts again at 0.
  processes_[pid] = Process{image_path, true, next_created_++, 0};
}

WindowHandle FakeDesktop::add_window(const FakeWindow& w) {
  std::lock_guard lock(mutex_);
  const WindowHandle h = next_handle_;
  next_handle_ += 0x10;
  windows_[h] = w;
  // Children are listed in the order they were added, which becomes the enumeration order.
  children_[w.parent].push_back(h);
  return h;
}

void FakeDesktop::close_window(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  auto it = windows_.find(h);
  // Only ever moves the closing time forward to now, so a window already closed keeps its earlier
  // time. Its record stays in the map, and alive reports it gone from this very instant.
  if (it != windows_.end() && it->second.close_at > t) it->second.close_at = t;
}

void FakeDesktop::set_foreground(WindowHandle h) {
  std::lock_guard lock(mutex_);
  foreground_ = h;
}

FakeWindow FakeDesktop::window(WindowHandle h) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(h);
  // A copy of the stored record, also for a window that has closed; an unknown handle gives a
  // default one.
  return it == windows_.end() ? FakeWindow{} : it->second;
}

std::vector<FakeMessage> FakeDesktop::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

int FakeDesktop::image_queries(ProcessId pid) const {
  std::lock_guard lock(mutex_);
  auto it = processes_.find(pid);
  return it == processes_.end() ? 0 : it->second.queries;
}

int FakeDesktop::show_commands(WindowHandle h) const {
  std::lock_guard lock(mutex_);
  auto it = shows_.find(h);
  return it == shows_.end() ? 0 : it->second;
}

void FakeDesktop::change_at(WindowHandle h, double at, std::function<void(FakeWindow&)> edit) {
  std::lock_guard lock(mutex_);
  changes_.push_back({at, h, std::move(edit)});
}

// Edits run in the order they were added, not by their times, and each runs once. They run under
// the mutex, which is not recursive, so an edit must change only the window it is given and not
// call back into the desktop.
void FakeDesktop::apply_due(double t) {
  for (auto it = changes_.begin(); it != changes_.end();) {
    if (it->at <= t) {
      auto w = windows_.find(it->h);
      if (w != windows_.end()) it->edit(w->second);
      it = changes_.erase(it);
    } else {
      ++it;
    }
  }
  // Comes after the edits so that one which sets a window back to Normal releases its waiting show
  // requests in the same pass, in the order they were made.
  for (auto it = pending_shows_.begin(); it != pending_shows_.end();) {
    FakeWindow& w = windows_.at(it->first);
    if (w.answer != Answer::Normal) {
      ++it;
      continue;
    }
    for (int command : it->second) apply_show(w, command);
    it = pending_shows_.erase(it);
  }
}

bool FakeDesktop::alive(WindowHandle h, double t) const {
  for (;;) {
    auto it = windows_.find(h);
    if (it == windows_.end()) return false;
    const FakeWindow& w = it->second;
    // The life span is half open: with appear_at 2 and close_at 5, a window exists at 2 and is
    // gone at 5. The test is repeated up the parent chain, so closing a parent takes its
    // descendants with it.
    if (t < w.appear_at || t >= w.close_at) return false;
    if (w.parent == 0) return true;
    h = w.parent;
  }
}

WindowHandle FakeDesktop::top_of(WindowHandle h) const {
  for (;;) {
    auto it = windows_.find(h);
    if (it == windows_.end() || it->second.parent == 0) return h;
    h = it->second.parent;
  }
}

std::vector<WindowHandle> FakeDesktop::enum_windows(WindowHandle parent) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  std::vector<WindowHandle> out;
  if (parent != 0 && !alive(parent, t)) return out;
  // Depth first, each child followed by its own descendants; parent 0 lists top level only.
  std::function<void(WindowHandle)> walk = [&](WindowHandle p) {
    auto it = children_.find(p);
    if (it == children_.end()) return;
    for (WindowHandle h : it->second) {
      const FakeWindow& w = windows_.at(h);
      // Skipping a window skips its whole subtree as well. Hidden windows are still listed, since
      // visibility is not tested.
      if (t < w.appear_at || t >= w.close_at) continue;
      out.push_back(h);
      if (p != 0) walk(h);
    }
  };
  walk(parent);
  return out;
}

QString FakeDesktop::window_class(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t) ? windows_.at(h).cls.left(255) : QString();
}

QString FakeDesktop::window_title(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t) ? windows_.at(h).text.left(511) : QString();
}

std::uint32_t FakeDesktop::window_style(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t) ? windows_.at(h).style : 0;
}

bool FakeDesktop::is_window(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t);
}

bool FakeDesktop::is_window_visible(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  // As in Windows, a window shows only when it and all its ancestors do.
  if (!alive(h, t)) return false;
  // alive has just walked this same chain, so at() finds each parent.
  for (WindowHandle p = h; p != 0; p = windows_.at(p).parent)
    if (!windows_.at(p).visible) return false;
  return true;
}

bool FakeDesktop::is_window_enabled(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t) && windows_.at(h).enabled;
}

// Runs under the caller's lock, for a window known to be alive and answering. Only posted OK
// actions start the closing; a sent click returns 0 and changes nothing.
std::uintptr_t FakeDesktop::deliver(WindowHandle h, unsigned msg, std::uintptr_t wparam, bool posted) {
  FakeWindow& w = windows_.at(h);
  const double t = clock_.now();
  const auto confirm = [&](WindowHandle top) {
    FakeWindow& tw = windows_.at(top);
    // The closing time can only get earlier. With a delay of 0.5, a click at 10 sets 10.5; a
    // second click at 10.2 would give 10.7 and is ignored.
    if (tw.close_after_confirm && tw.close_at > t + *tw.close_after_confirm) tw.close_at = t + *tw.close_after_confirm;
  };
  switch (msg) {
    case MESSAGE_GET_TEXT_LENGTH: return static_cast<std::uintptr_t>(w.text.size());
    case MESSAGE_BUTTON_CLICK:
      if (posted && w.enabled) confirm(top_of(h));
      return 0;
    case MESSAGE_COMMAND:
      if (posted && wparam == COMMAND_OK && w.parent == 0) confirm(h);
      return 0;
    default: return 0;
  }
}

std::uintptr_t FakeDesktop::send_message(WindowHandle h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  Answer answer = Answer::Normal;
  {
    const double t = clock_.now();
    std::lock_guard lock(mutex_);
    apply_due(t);
    // Logged before the alive test, so messages to windows that are gone are recorded too.
    messages_.push_back({t, h, msg, wparam, lparam, false, {}});
    if (!alive(h, t)) return 0;
    answer = windows_.at(h).answer;
    if (answer == Answer::Normal) return deliver(h, msg, wparam, false);
  }
  // A slow window costs the sender the full limit in virtual time, spent after the lock is
  // released; a hung one returns 0 without moving the clock.
  if (answer == Answer::Slow) clock_.sleep(SEND_LIMIT);
  return 0;
}

void FakeDesktop::set_window_text(WindowHandle h, const QString& text) {
  Answer answer = Answer::Normal;
  {
    const double t = clock_.now();
    std::lock_guard lock(mutex_);
    apply_due(t);
    // The text travels in the record's own field, and lparam stays 0 instead of holding a pointer.
    messages_.push_back({t, h, MESSAGE_SET_TEXT, 0, 0, false, text});
    if (!alive(h, t)) return;
    FakeWindow& w = windows_.at(h);
    answer = w.answer;
    if (answer == Answer::Normal) {
      w.text = text;
      return;
    }
  }
  if (answer == Answer::Slow) clock_.sleep(SEND_LIMIT);
}

bool FakeDesktop::post_message(WindowHandle h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  messages_.push_back({t, h, msg, wparam, lparam, true, {}});
  if (!alive(h, t)) return false;
  // Posting succeeds even when the window does not answer, but the message is then only logged and
  // is not delivered later.
  if (windows_.at(h).answer == Answer::Normal) deliver(h, msg, wparam, true);
  return true;
}

WindowHandle FakeDesktop::foreground_window() {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(foreground_, t) ? foreground_ : 0;
}

ProcessId FakeDesktop::window_process_id(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  if (!alive(h, t)) return 0;
  const FakeWindow& w = windows_.at(h);
  // A control without a process id of its own reports that of its top-level window.
  return w.pid ? w.pid : windows_.at(top_of(h)).pid;
}

std::optional<std::uint64_t> FakeDesktop::process_creation_time(ProcessId pid) {
  std::lock_guard lock(mutex_);
  auto it = processes_.find(pid);
  if (it == processes_.end() || !it->second.openable) return std::nullopt;
  return it->second.created;
}

QString FakeDesktop::process_image_path(ProcessId pid) {
  std::lock_guard lock(mutex_);
  auto it = processes_.find(pid);
  if (it == processes_.end()) return {};
  // Counts queries for processes that cannot be opened as well; unknown ids have no record to
  // count in.
  ++it->second.queries;
  return it->second.openable ? it->second.image : QString();
}

bool FakeDesktop::is_zoomed(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t) && windows_.at(h).zoomed;
}

bool FakeDesktop::is_iconic(WindowHandle h) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  return alive(h, t) && windows_.at(h).iconic;
}

void FakeDesktop::show_window(WindowHandle h, int command) {
  const double t = clock_.now();
  std::lock_guard lock(mutex_);
  apply_due(t);
  if (!alive(h, t)) return;
  // Counts requests when made, including those left waiting.
  ++shows_[h];
  // A window that does not answer takes the request once it answers again.
  if (windows_.at(h).answer != Answer::Normal) pending_shows_[h].push_back(command);
  else apply_show(windows_.at(h), command);
}

void FakeDesktop::apply_show(FakeWindow& w, int command) {
  if (command == SHOW_MAXIMIZED) {
    w.zoomed = true;
    w.iconic = false;
  } else if (command == SHOW_MINIMIZED) {
    // zoomed is left as it was, so a maximised window that is minimised reports both states. Other
    // commands change nothing.
    w.iconic = true;
  }
}

}  // namespace kelmarin::platform::fake
