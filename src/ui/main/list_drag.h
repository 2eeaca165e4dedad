#pragma once
// Dragging in the connection list: folders and connections reordered among their
// siblings, connections pinned to or unpinned from Favorites. The tracking is our own
// (no QDrag): a press arms a drag, 6 px of movement start it, each movement scrolls near
// the edges, finds the target and shows it (a ghost beside the pointer, the Favorites row
// highlighted, a line between rows), and the release applies the last target. The state
// holds row ids and the source record only: the list may be rebuilt during a drag.
#include "ui/main/drop_target.h"
#include "ui/main/floating_window.h"
#include "ui/main/shell_part.h"

#include <QFont>
#include <QPointer>

#include <optional>

namespace kelmarin {

class ConnectionTree;
struct ListEvent;

// The floating label beside the pointer: never takes the mouse or the focus. Its face (its
// text in a 1-px border) is painted into the window's kept picture only when its text,
// colours or pixel ratio change: every drag shows it anew, and laying out and drawing the
// text at each showing would evict what the drag's next movements need.
class DragGhost : public FloatingWindow {
 public:
  explicit DragGhost(QWidget* master, const QString& text);
  void set_text(const QString& text);
  QString text() const { return text_; }
  // Takes the colours of the appearance now in force: a kept ghost outlives a switch of the
  // system's light or dark mode, which rebuilds no window.
  void apply_colors();
  QSize sizeHint() const;

 protected:
  void paint(QPainter& p) override;

 private:
  // The text's alignment, as a plain-text label shows it: a right-to-left text starts at
  // the right.
  int text_flags() const;

  QString text_;
  QFont font_;
  QColor edge_, surface_, ink_;
};

class ListDrag : public ShellPart {
 public:
  static constexpr int START_PX = 6;
  static constexpr int EDGE_PX = 18;

  struct State {
    DragSource src;
    QPoint press;
    bool active = false;
    std::optional<DropTarget> target;
  };

  using ShellPart::ShellPart;
  ~ListDrag() override;

  // The list's handlers; true when the event is consumed.
  bool press(const ListEvent& e);
  bool motion(const ListEvent& e);
  bool release(const ListEvent& e);
  // Ends a drag without applying it (Escape, a new press).
  void end();

  // Carries out a drop: pins or unpins, or stores the new order, saves and rebuilds.
  void apply(const DragSource& src, const DropTarget& target);

  const std::optional<State>& state() const { return dnd_; }
  // The ghost window, kept from one drag to the next and hidden in between; none before
  // the first drag.
  DragGhost* ghost() const { return ghost_; }

 private:
  ConnectionTree* tree() const;
  DropView drop_view() const;
  void show(const std::optional<DropTarget>& target, const ListEvent& e);
  void set_fav_highlight(bool on);

  std::optional<State> dnd_;
  QPointer<DragGhost> ghost_;
  QString ghost_text_;
  // A drag ended before its release (Escape, the window left): that release still belongs
  // to the drag and must not select the row it lands on.
  bool ended_unreleased_ = false;
};

}  // namespace kelmarin
