#pragma once
// What the main window offers the subsystems it owns (list, details, connect, packages,
// team, VPN, shortcuts, updates, tour, menus): one status line, one save, one way back from
// worker threads, one clipboard, the data store and the window that owns boxes and
// dialogs. Subsystems keep a reference to it and never reach into the window's widgets.
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kelmarin {

class ConfigStore;
class PopupHost;
class UiQueue;
struct ShellParts;

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // The main window: owner of message boxes, dialogs and timers (after()).
  virtual QWidget* main_window() = 0;
  // The data file for the life of the window. UI thread only, apart from get_setting.
  virtual ConfigStore& store() = 0;
  // The other subsystems, for the few calls that cross over (an import reloads the list).
  virtual ShellParts& parts() = 0;
  // The window's one open menu: every menu opens through it.
  virtual PopupHost& popups() = 0;

  // Shows an already translated message until the next one; `error` shows it in the
  // danger colour. UI thread.
  virtual void set_status(const QString& text, bool error = false) = 0;
  // Saves the data file. False after a failure, which has been reported in the status
  // line; the changes stay in memory for the next save. Never throws. UI thread.
  virtual bool persist() = 0;
  // Runs `call` on the UI thread within about 150 ms, after the calls posted before it;
  // an exception from it is reported in the status line. Any thread.
  virtual void post(std::function<void()> call) = 0;
  // The queue behind post(), for a worker that may outlive the window: posting to it after
  // the window has gone does nothing harmful (the call is simply never run).
  virtual std::shared_ptr<UiQueue> queue() = 0;
  // Copies `text` and reports it with `what` (already translated display name). A secret
  // is cleared from the clipboard again after CLIPBOARD_CLEAR_SEC and at close, and kept
  // out of the clipboard history. Empty text is reported, the clipboard left alone.
  virtual void copy(const QString& text, const QString& what, bool secret = false) = 0;
  // Puts the update bar in its row below the status line. UI thread. (Doubles that never
  // show a bar need not implement these two.)
  virtual void place_update_bar(QWidget* bar) { (void)bar; }
  // The window's normal closing step (geometry and data saved, then the program ends).
  virtual void close_window() {}
};

}  // namespace kelmarin
