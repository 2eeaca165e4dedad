#pragma once
// The program's one menu control: a borderless window above all others, drawn like a
// Windows 11 context menu, that runs the command of the row the user chooses. It closes
// on a choice, on Escape, when the focus leaves it, and on a new mouse press outside it
// (also on another program's window, where the system lets us see the buttons).
#include "ui/look/buttons.h"
#include "ui/look/kit.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kelmarin {

// One entry of a menu. With `header` set it is a caption line and nothing else is read.
struct PopupItem {
  QString label;
  std::function<void()> command;  // empty: choosing the row only closes the menu
  bool enabled = true;
  std::optional<bool> checked;  // nullopt: no check column
  QString accel;                // key name shown at the right, e.g. "F5"
  QString swatch;               // "#rrggbb" or "transparent": a colour square at the left
  std::optional<QString> header;
};
// nullopt is a separator.
using PopupEntry = std::optional<PopupItem>;

// The text of a row: the label with its check column or, on a swatch row, the room for
// the square and a check mark after the label.
QString popup_row_text(const PopupItem& item);

// Top-left corner of a menu of `size` asked for at `requested`: kept 4 px inside the
// right and bottom edges of `screen`, and never left of or above it.
QPoint popup_position(const QPoint& requested, const QSize& size, const QRect& screen);

// The screen area a menu asked for at `requested` must stay in: the screen holding that
// point, else the one of `fallback`, else the primary one.
QRect popup_screen_area(const QPoint& requested, const QWidget* fallback);

// A row of a menu: the kit's subtle button, reported to screen readers as a menu item.
class PopupRow : public PushButton {
  Q_OBJECT
 public:
  PopupRow(QWidget* parent, const PopupItem& item, int min_width);
  std::optional<bool> checked() const { return checked_; }
  QString label() const { return label_; }
  QString accel() const { return accel_text_; }
  QWidget* swatch() const { return swatch_; }
  QWidget* accel_label() const { return accel_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<bool> checked_;
  QString label_;
  QString accel_text_;
  QWidget* swatch_ = nullptr;
  QWidget* accel_ = nullptr;
};

class PopupMenu : public QWidget {
  Q_OBJECT
 public:
  static constexpr int FOCUS_MS = 30;
  static constexpr int FOCUS_CHECK_MS = 60;
  static constexpr int POLL_START_MS = 150;
  static constexpr int POLL_MS = 60;
  static constexpr int COMMAND_MS = 10;

  // Builds the menu and shows it with its top-left corner at the screen position `pos`.
  PopupMenu(QWidget* master, const std::vector<PopupEntry>& items, const QPoint& pos, int min_width = 240);
  ~PopupMenu() override;

  // Which menu this is ("main", "profile", ...); reported when it closes.
  QString kind;

  // True for the menu window itself and every widget in it.
  bool contains(const QWidget* w) const;
  // Closes the menu; only the first call acts.
  void close_menu();
  // Closes it without telling anyone (the window it belongs to is being rebuilt).
  void discard();
  bool is_closed() const { return closed_; }

  // Chooses an entry: the menu closes, then `command` runs a moment later on the master.
  void _run(const std::function<void()>& command);
  void _take_focus();
  void _check_focus();
  void _poll_mouse();

  // Rows in order (headers and separators are not rows), and the one the keyboard marks.
  const std::vector<PopupRow*>& rows() const { return rows_; }
  PopupRow* highlighted() const;

 signals:
  // Once, when it closes (not when discarded).
  void closed(const QString& kind);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void seek(int from, int step);
  void highlight(int index);

  QPointer<QWidget> master_;
  QMetaObject::Connection focus_watch_;
  std::vector<PopupRow*> rows_;
  std::vector<std::function<void()>> commands_;
  int highlighted_ = -1;
  bool closed_ = false;
  bool mouse_prev_ = true;  // a button still held from the press that opened it is no new press
};

}  // namespace kelmarin
