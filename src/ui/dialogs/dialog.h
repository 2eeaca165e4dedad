#pragma once
// The frame every secondary window shares: a content area opened by an optional heading,
// and a footer with a left and a right group of buttons. A modal dialog blocks the rest of
// the program until it closes; a floating one stays above every window (SAP GUI's too)
// while the main window stays usable. A dialog built without a size takes the size of its
// content and places itself over its master.
#include "ui/look/buttons.h"
#include "ui/look/kit.h"

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QGridLayout;
class QHBoxLayout;

namespace kelmarin {

class ScrollArea;

// Where a self-sized dialog of `size` (its client area) goes over a master whose client
// area is `master_client`: centred across, a third of the free height down (rounding
// towards minus infinity), then kept inside `screen` with the window frame `frame` around
// it. Returns the top-left corner of the frame.
QPoint fit_position(const QSize& size, const QRect& master_client, const QRect& screen, const QMargins& frame);

// The least width of a footer button: `width` when given (not 0), else 8 px per character
// plus 14, at least 96. A longer text still widens the button.
int footer_button_width(const QString& text, int width = 0);

// Raises the top-level window of `win` and gives it the keyboard focus.
void bring_front(QWidget* win);

struct DialogOptions {
  QString size;  // "760x640" in logical pixels; empty: sized to its content
  bool resizable = false;
  QString heading;     // empty: none
  QString subheading;  // shown only under a heading
  bool modal = true;
  bool scroll = false;  // the content area scrolls vertically
};

class Dialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int PAD = 24;  // outer margin of the heading, the content rows and the footer

  using Options = DialogOptions;

  // Builds the window; it appears with open().
  Dialog(QWidget* master, const QString& title, const Options& options = {});
  ~Dialog() override;

  // A footer button, left to right in the order of the calls; `left` puts it into the
  // left group. Accent look when `primary`. See footer_button_width for `width`.
  PushButton* add_button(const QString& text, std::function<void()> command, bool primary = false, int width = 0,
                         bool left = false);
  // The button that Enter presses when the focus is on no button; the base sets none.
  void set_default_button(PushButton* button);
  // The footer's primary button: the text of `key`, named `key`, pressed by Enter; then
  // Cancel ("btn_cancel"), which closes the dialog.
  void add_primary_and_cancel(const QString& key, std::function<void()> command);
  PushButton* default_button() const { return default_button_; }

  // Puts `w` into the content grid with `pad` of free space around it.
  void place(QWidget* w, int row, int column, const QMargins& pad, int column_span = 1, Qt::Alignment align = {});

  // Shows the dialog: a modal one blocks the other windows of the program from now on.
  void open() override;
  // Closes the window for good (it is deleted once the events in hand are done).
  void destroy_window();
  bool closing() const { return closing_; }

  bool natural() const { return natural_; }
  bool floating() const { return !modal_; }

  QWidget* body = nullptr;  // the content area; subclasses fill body_grid from row _row
  QGridLayout* body_grid = nullptr;
  Frame* footer = nullptr;
  QWidget* footer_left = nullptr;
  QWidget* footer_btns = nullptr;
  ScrollArea* scroll_area = nullptr;  // only when scrolling
  int _row = 0;                       // first free row of body_grid below the heading lines

  // Timer steps, public for tests.
  void _fit();
  void _repaint();
  void _float();

 protected:
  // Opens the dialog and waits in a nested event loop until its window is destroyed. The
  // dialog is gone on return: the caller keeps what it needs outside it.
  void open_and_wait();
  // The same for a dialog that hands back `answer`, kept outside it; at once when the
  // dialog is closing already.
  template <class T>
  T wait_for(std::shared_ptr<T> answer) {
    if (!closing()) open_and_wait();
    return *answer;
  }

  // Escape anywhere in the dialog, and the title bar's close box. Both close the dialog
  // unless a subclass decides otherwise.
  virtual void on_escape();
  virtual void on_close_box();

  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override;

 private:
  void keep_rows_at_top();
  void order_tabs();

  QPointer<QWidget> master_;
  PushButton* default_button_ = nullptr;
  QHBoxLayout* left_row_ = nullptr;
  QHBoxLayout* right_row_ = nullptr;
  QSize fitted_;  // the size placed at open, to tell whether the content changed since
  bool natural_ = false;
  bool modal_ = true;
  bool closing_ = false;
  bool in_close_event_ = false;
  bool tabs_ordered_ = false;
  bool opened_ = false;
};

}  // namespace kelmarin
