#pragma once
// The connection list's view: a tree with uniform rows and Qt's own keys, its scroll bar
// shown outside it (a stock bar in the card moves with it both ways), the selection strip
// and the drop line laid over its rows, and one dispatcher per event that runs the list's
// handlers in a fixed order; a handler that consumes an event ends the chain and Qt's own
// handling of it. The drop line floats in a window of its own above the viewport: it moves
// with every movement of a drag, and a window moving over the rows makes none of them paint.
// It follows the window when that moves, and the drag ends when the window goes inactive,
// minimised or hidden: a line or ghost left floating would stand over other windows.
#include "ui/main/floating_window.h"
#include "ui/main/list_style.h"

#include <QModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTreeView>

#include <functional>
#include <memory>

class QFrame;

namespace kelmarin {

class ListDelegate;

// What a handler is told: the position in the viewport (none for keys and signals), the row
// and column under it (for keys: the current row), and the keyboard's modifiers.
struct ListEvent {
  QPoint pos;
  QPoint global;
  QModelIndex index;  // column 0 of the row, invalid when none
  int column = -1;    // 0 is the tree column, then star, SID, client, user
  Qt::KeyboardModifiers modifiers;
};
// True: the event is consumed; later handlers and Qt's own handling do not run.
using ListHandler = std::function<bool(const ListEvent&)>;

// The list's handlers. Other parts set theirs; an empty one is passed over.
struct ListBindings {
  ListHandler on_select;            // the selection changed: show the row's connection
  ListHandler place_sel_bar;        // the strip follows the selection at once
  ListHandler place_sel_bar_later;  // after a row opened or closed, or the list was resized
  ListHandler on_double_click;      // connects the row under the pointer
  ListHandler on_tree_enter;        // Return: connects, or opens or closes a folder
  ListHandler on_click;             // left press, before the drag sees it (the star cell)
  ListHandler on_right_click;       // context menu of the row under the pointer
  ListHandler dnd_press;
  ListHandler dnd_motion;
  ListHandler dnd_release;
  ListHandler dnd_end;         // Escape
  ListHandler on_context_key;  // Shift+F10 and the menu key
};

enum class ListTrigger {
  Select,
  Open,
  Close,
  Resize,
  DoubleClick,
  Return,
  LeftPress,
  RightPress,
  LeftMotion,
  LeftRelease,
  Escape,
  WindowLeft,  // the window lost the activation, was minimised or hidden
  ShiftF10,
  MenuKey
};

class ConnectionTree : public QTreeView {
  Q_OBJECT
 public:
  explicit ConnectionTree(QWidget* parent = nullptr);

  ListBindings& bindings() { return bindings_; }
  // Runs the handlers bound to `trigger` in their order; true when one consumed it.
  bool dispatch(ListTrigger trigger, const ListEvent& event);

  // The stock scroll bar in the card that stands for the view's own.
  void set_scroll_bar(QScrollBar* bar);
  QScrollBar* scroll_bar() const { return bar_; }

  // Colours, fonts, row height and indent; kept until the next call.
  void set_look(const ListColors& colors, const ListMetrics& metrics, const QFont& row_font);
  const ListColors& colors() const { return colors_; }
  ListDelegate* delegate() const { return delegate_; }

  QFrame* sel_bar() const { return sel_bar_; }
  FloatingWindow* dnd_line() const { return dnd_line_.get(); }
  // Shows the drop line at `box` of the viewport, cut to the viewport; none hides it.
  void place_dnd_line(const std::optional<QRect>& box);
  // Where the drop line stands in the viewport, none while it is hidden.
  std::optional<QRect> dnd_line_box() const;
  // The box of a row in the viewport (all columns), none when it is not on screen.
  std::optional<QRect> row_box(const QModelIndex& index) const;
  // The row at height `y` of the viewport whatever the horizontal position (invalid above,
  // below or between the rows).
  QModelIndex row_at_height(int y) const;
  // Moves the strip beside the first selected row, or hides it.
  void place_sel_bar();

  // Only the tree column takes up a change of the list's width, down to its minimum.
  void fit_tree_column();

  void setModel(QAbstractItemModel* model) override;
  // A rebuild resets the model, which drops the selection without a signal.
  void reset() override;

 protected:
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ListEvent event_at(const QPoint& pos, const QPoint& global, Qt::KeyboardModifiers mods) const;
  ListEvent key_event(Qt::KeyboardModifiers mods) const;
  void sync_bar();

  ListBindings bindings_;
  ListDelegate* delegate_;
  QFrame* sel_bar_;
  std::unique_ptr<FloatingWindow> dnd_line_;
  QRect dnd_box_;
  // The window the floating line follows, watched from the line's first showing.
  QPointer<QWidget> watched_window_;
  QPointer<QScrollBar> bar_;
  ListColors colors_;
  bool syncing_ = false;
  // When a context key last opened a menu: Windows may follow the key with a keyboard
  // context-menu event of its own, which must not open a second one.
  QElapsedTimer context_key_;
  bool context_by_event_ = false;
  // Whether a context key or event opens a menu now; the other of one keystroke does not.
  bool take_context_key(bool by_event);
  QMetaObject::Connection select_link_;
  // The part of the rows being painted, during a paint only.
  const QRegion* painting_ = nullptr;
};

}  // namespace kelmarin
