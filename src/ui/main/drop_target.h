#pragma once
// What a drag on the connection list would do if released now: the row a press may drag,
// the target under the pointer (a favourite pinned or unpinned, a connection or a folder
// put before or after a sibling) and where the drop line goes. Works on the row records
// and on what the view reports (open rows, row boxes), never on widgets, so the whole
// decision can be checked without a window.
#include "ui/main/list_rows.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

struct DragSource {
  enum class Kind { Folder, Conn };
  Kind kind = Kind::Conn;
  QString iid;                       // the pressed row
  FolderPath path;                   // folders: the folder dragged
  QString cid;                       // connections
  bool fav = false;                  // the row stands in the Favorites group
  std::optional<FolderPath> folder;  // connection rows: the folder the row stands in
};

struct DropTarget {
  enum class Type { FavAdd, FavRemove, ConnMove, FolderMove };
  Type type = Type::FavAdd;
  QString ref;         // moves: the row the dragged item goes before or after
  bool after = false;  // moves: after the reference rather than before it
  bool operator==(const DropTarget&) const = default;
};

// The list as the drag sees it: the rows of the last rebuild and the view's live state.
struct DropView {
  const ListRows& rows;
  std::function<bool(int row)> is_open;              // the row is expanded in the view
  std::function<std::optional<QRect>(int row)> box;  // on-screen box, none when out of view
};

// The drag a press on `iid` arms, or none (groups, profile rows, the Other folder, any
// row that is not in the list).
std::optional<DragSource> drag_source(const ListRows& rows, const QString& iid);

// The target with the pointer at height `y` over row `under` (-1: no row there).
std::optional<DropTarget> drop_target(const DropView& view, const DragSource& src, int under, int y, bool searching);

// The drop line for a move target, in the view's coordinates: at the indentation of the
// reference row, above it or below its last visible descendant; none for other targets
// or when that row is out of view. `indent` is the list's indentation per level.
std::optional<QRect> drop_line_box(const DropView& view, const DropTarget& target, int indent, int list_width);

// The text key of the hint the ghost shows under the row's text; empty for none.
QString ghost_hint_key(const std::optional<DropTarget>& target);

bool in_favorites(const ListRows& rows, int row);
// The deepest last descendant that is shown: the row itself when it is closed or childless.
int last_visible(const DropView& view, int row);
// The number of rows above `row` up to the top.
int row_depth(const ListRows& rows, int row);

}  // namespace kelmarin
