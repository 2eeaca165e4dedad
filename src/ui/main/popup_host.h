#pragma once
// The menus of the main window: at most one is open; it closes when the user does
// anything else (a press or a wheel turn outside it, Escape anywhere, the program losing
// the focus, the window moving, being resized or hidden); and a toggle button that closed
// its own menu with a press does not open it again on the same click.
#include "ui/dialogs/popup_menu.h"

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelmarin {

namespace platform {
class Clock;
}

class PopupHost : public QObject {
  Q_OBJECT
 public:
  static constexpr double REOPEN_GUARD_S = 0.3;
  static constexpr int FOCUS_CHECK_MS = 120;

  explicit PopupHost(QWidget* master);
  ~PopupHost() override;

  // Opens a menu at the screen position `pos`, closing the open one first.
  void show_popup(const std::vector<PopupEntry>& items, const QPoint& pos, const QString& kind = {});
  // Closes the open menu, if any.
  void close_popup();
  // The window is rebuilding: the open menu goes without a close being recorded.
  void discard_popup();

  // The opener of a menu with a toggle button: does nothing just after that menu closed,
  // closes it when it is open, else builds the entries and opens it.
  void toggle_popup(const QString& kind, const std::function<std::vector<PopupEntry>()>& items, const QPoint& pos);
  // A press on `button` (or a part of it) leaves the open menu of `kind` to the button.
  void register_toggle(const QString& kind, QWidget* button);

  // True when a menu of `kind` closed less than 0.3 s ago.
  bool recently_closed(const QString& kind) const;

  PopupMenu* popup() const { return popup_; }
  // Kind and time (seconds) of the last close; nullopt before the first.
  const std::optional<std::pair<QString, double>>& popup_closed() const { return popup_closed_; }
  // Whether the window-wide closing rules are in place (from the first menu on).
  bool popup_bindings() const { return bindings_; }

  // Tests give a clock of their own (nullptr: the system's).
  void set_clock(platform::Clock* clock) { clock_ = clock; }

  void _on_global_press(QWidget* pressed);
  void _on_global_wheel(QWidget* target);
  void _check_app_focus();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void install_bindings();
  void on_closed(PopupMenu* menu, const QString& kind);
  double now() const;

  QPointer<QWidget> master_;
  QPointer<PopupMenu> popup_;
  std::optional<std::pair<QString, double>> popup_closed_;
  QMap<QString, QPointer<QWidget>> toggles_;
  platform::Clock* clock_ = nullptr;
  bool bindings_ = false;
};

}  // namespace kelmarin
