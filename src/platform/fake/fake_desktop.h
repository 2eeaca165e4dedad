#pragma once
// A scripted desktop for tests: windows that appear and close at given virtual times,
// belong to fake processes with image names, answer messages (or are slow, or hung) and
// record every message they receive. A window that does not answer leaves show requests
// pending until it answers again.
#include "platform/desktop.h"
#include "platform/fake/fake_clock.h"

#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

namespace kelmarin::platform::fake {

enum class Answer {
  Normal,  // answers at once
  Slow,    // never answers: a send waits out its 3-second limit
  Hung,    // considered hung: a send returns 0 at once
};

struct FakeWindow {
  WindowHandle parent = 0;  // 0: a top-level window
  ProcessId pid = 0;        // children take their top-level window's process when 0
  QString cls{};
  QString text{};  // title of a top-level window, text of a control
  std::uint32_t style = 0;
  bool visible = true;
  bool enabled = true;
  double appear_at = 0;  // virtual seconds
  double close_at = std::numeric_limits<double>::infinity();
  Answer answer = Answer::Normal;
  // Top-level windows: closes this long after its OK action (a click on an enabled button
  // of it, or MESSAGE_COMMAND with COMMAND_OK to it); none: stays open.
  std::optional<double> close_after_confirm{};
  bool zoomed = false;
  bool iconic = false;
};

struct FakeMessage {
  double at = 0;
  WindowHandle target = 0;
  unsigned msg = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
  bool posted = false;
  QString text{};  // MESSAGE_SET_TEXT
};

class FakeDesktop final : public Desktop {
 public:
  explicit FakeDesktop(FakeClock& clock);

  // A process with its executable path; openable false: it cannot be queried.
  ProcessId add_process(const QString& image_path, bool openable = true);
  // Gives an id of an ended process to a new process (as Windows does).
  void reuse_process_id(ProcessId pid, const QString& image_path);
  WindowHandle add_window(const FakeWindow& w);
  void close_window(WindowHandle h);  // now
  void set_foreground(WindowHandle h);
  // Edits a window at a virtual time, as its program or the user would (a new title, a
  // restored size, ...).
  void change_at(WindowHandle h, double at, std::function<void(FakeWindow&)> edit);

  FakeWindow window(WindowHandle h) const;
  std::vector<FakeMessage> messages() const;
  int image_queries(ProcessId pid) const;
  int show_commands(WindowHandle h) const;

  std::vector<WindowHandle> enum_windows(WindowHandle parent) override;
  QString window_class(WindowHandle h) override;
  QString window_title(WindowHandle h) override;
  std::uint32_t window_style(WindowHandle h) override;
  bool is_window(WindowHandle h) override;
  bool is_window_visible(WindowHandle h) override;
  bool is_window_enabled(WindowHandle h) override;
  std::uintptr_t send_message(WindowHandle h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  void set_window_text(WindowHandle h, const QString& text) override;
  bool post_message(WindowHandle h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  WindowHandle foreground_window() override;
  ProcessId window_process_id(WindowHandle h) override;
  std::optional<std::uint64_t> process_creation_time(ProcessId pid) override;
  QString process_image_path(ProcessId pid) override;
  bool is_zoomed(WindowHandle h) override;
  bool is_iconic(WindowHandle h) override;
  void show_window(WindowHandle h, int command) override;

 private:
  struct Process {
    QString image;
    bool openable = true;
    std::uint64_t created = 0;
    int queries = 0;
  };
  struct Change {
    double at;
    WindowHandle h;
    std::function<void(FakeWindow&)> edit;
  };
  bool alive(WindowHandle h, double t) const;  // under the lock
  void apply_due(double t);                    // under the lock
  WindowHandle top_of(WindowHandle h) const;
  std::uintptr_t deliver(WindowHandle h, unsigned msg, std::uintptr_t wparam, bool posted);
  static void apply_show(FakeWindow& w, int command);

  FakeClock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<WindowHandle, std::vector<WindowHandle>> children_;  // 0: top level
  std::unordered_map<WindowHandle, FakeWindow> windows_;
  std::map<ProcessId, Process> processes_;
  std::map<WindowHandle, int> shows_;
  std::map<WindowHandle, std::vector<int>> pending_shows_;  // of windows that do not answer
  std::vector<FakeMessage> messages_;
  std::vector<Change> changes_;
  WindowHandle next_handle_ = 0x10010;
  ProcessId next_pid_ = 4000;
  std::uint64_t next_created_ = 1000;
  WindowHandle foreground_ = 0;
};

}  // namespace kelmarin::platform::fake
