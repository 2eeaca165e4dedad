/*
 * Works out what a drag would do at the pointer, keeping no state between calls. drag_source turns
 * the pressed row into a DragSource; drop_target passes it, with the row under the pointer, to
 * conn_target or folder_target; the resulting DropTarget then feeds drop_line_box and
 * ghost_hint_key. Rows are addressed by their index in rows.rows, parents and children included,
 * and the climbs towards the top end at a negative parent.
 */
#include "ui/main/drop_target.h"

#include "app/constants.h"
#include "data/records.h"

#include <algorithm>

namespace kelmarin {

namespace {

// Gives null for an index outside the list, which lets the loops below use it as their end test.
const ListRow* at(const ListRows& rows, int i) {
  return i >= 0 && static_cast<size_t>(i) < rows.rows.size() ? &rows.rows[static_cast<size_t>(i)] : nullptr;
}

int index_of(const ListRows& rows, const QString& id) { return rows.by_id.value(id); }

FolderPath parent_path(const FolderPath& path) { return path.mid(0, path.size() - 1); }

// Before or after the reference: after when the pointer is over something inside it,
// else by the half of its box the pointer is in (the exact middle counts as before).
bool drop_after(const DropView& view, int ref, int under, int y) {
  if (ref != under) return true;
  const std::optional<QRect> b = view.box(ref);
  // Dividing by 2.0 keeps the half pixel of odd heights: with top 100 and height 25 the middle is
  // 112.5, so y 112 means before and 113 after. A row without a box counts as before.
  return b && y > b->top() + b->height() / 2.0;
}

// Favourites are settled before the search test, so pinning and unpinning work during a search
// while reordering does not. A dragged favourite gives nothing over its own group and is unpinned
// anywhere else, even over no row.
std::optional<DropTarget> conn_target(const DropView& view, const DragSource& src, int under, int y, bool searching) {
  const ListRows& rows = view.rows;
  if (under >= 0 && in_favorites(rows, under)) {
    if (src.fav) return std::nullopt;
    return DropTarget{DropTarget::Type::FavAdd, {}, false};
  }
  if (src.fav) return DropTarget{DropTarget::Type::FavRemove, {}, false};
  if (searching || !src.folder || under < 0) return std::nullopt;
  int ref = under;
  // Profile rows are told by their record: a folder or landscape name may hold "|L|".
  if (at(rows, ref)->kind == RowKind::Profile) ref = at(rows, ref)->parent;
  const ListRow* r = at(rows, ref);
  // A connection is only reordered within the folder it stands in; its own row and rows of other
  // folders are no target.
  if (!r || r->kind != RowKind::Connection || r->id() == src.iid || r->folder() != *src.folder) return std::nullopt;
  return DropTarget{DropTarget::Type::ConnMove, r->id(), drop_after(view, ref, under, y)};
}

std::optional<DropTarget> folder_target(const DropView& view, const DragSource& src, int under, int y, bool searching) {
  if (searching || under < 0) return std::nullopt;
  const FolderPath parent = parent_path(src.path);
  // Climbs from the pointer to the nearest folder that shares the dragged folder's parent.
  // Dragging [A] over a connection in [B, C] passes C, whose parent is [B], and stops at B; since
  // B is not the row under the pointer, the drop goes after it.
  for (int i = under; i >= 0; i = at(view.rows, i)->parent) {
    const ListRow* r = at(view.rows, i);
    if (r->kind != RowKind::Folder || r->folder().isEmpty() || r->folder() == no_folder_path()) continue;
    if (parent_path(r->folder()) != parent) continue;
    if (r->id() == src.iid) return std::nullopt;
    return DropTarget{DropTarget::Type::FolderMove, r->id(), drop_after(view, i, under, y)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<DragSource> drag_source(const ListRows& rows, const QString& iid) {
  const ListRow* r = iid.isEmpty() ? nullptr : rows.find(iid);
  if (!r) return std::nullopt;
  switch (r->kind) {
    case RowKind::FavGroup:
    case RowKind::RecentGroup:
    case RowKind::Profile: return std::nullopt;
    case RowKind::Folder:
      if (r->folder() == no_folder_path()) return std::nullopt;
      return DragSource{DragSource::Kind::Folder, r->id(), r->folder(), {}, false, std::nullopt};
    case RowKind::Connection: return DragSource{DragSource::Kind::Conn, r->id(), {}, r->cid(), false, r->folder()};
    case RowKind::Favorite: return DragSource{DragSource::Kind::Conn, r->id(), {}, r->cid(), true, std::nullopt};
    // Without a folder, conn_target offers this row no reordering, only pinning.
    case RowKind::Recent: return DragSource{DragSource::Kind::Conn, r->id(), {}, r->cid(), false, std::nullopt};
  }
  return std::nullopt;
}

std::optional<DropTarget> drop_target(const DropView& view, const DragSource& src, int under, int y, bool searching) {
  // After this an index is either valid or -1, so the two target functions may dereference the row
  // under the pointer once they have ruled out negatives.
  if (!at(view.rows, under)) under = -1;
  return src.kind == DragSource::Kind::Folder ? folder_target(view, src, under, y, searching)
                                              : conn_target(view, src, under, y, searching);
}

bool in_favorites(const ListRows& rows, int row) {
  for (const ListRow* r = at(rows, row); r; r = at(rows, r->parent))
    if (r->kind == RowKind::FavGroup) return true;
  return false;
}

int last_visible(const DropView& view, int row) {
  for (const ListRow* r = at(view.rows, row); r && !r->children.empty() && view.is_open(row); r = at(view.rows, row))
    row = r->children.back();
  return row;
}

int row_depth(const ListRows& rows, int row) {
  int depth = 0;
  for (const ListRow* r = at(rows, row); r && r->parent >= 0; r = at(rows, r->parent)) ++depth;
  return depth;
}

std::optional<QRect> drop_line_box(const DropView& view, const DropTarget& target, int indent, int list_width) {
  if (target.type != DropTarget::Type::ConnMove && target.type != DropTarget::Type::FolderMove) return std::nullopt;
  const int ref = index_of(view.rows, target.ref);
  if (ref < 0) return std::nullopt;
  const int anchor = target.after ? last_visible(view, ref) : ref;
  const std::optional<QRect> b = view.box(anchor);
  if (!b) return std::nullopt;
  // The 2 px line straddles the row's edge: a box at y 100 with height 24 gives 99 for before and
  // 123 for after. At the very top, -1 is raised to 0 below.
  const int y = b->y() + (target.after ? b->height() : 0) - 1;
  // The depth is that of the reference, not of the anchor, so the line shows the level the item
  // lands on. Depth 2 with indent 20 gives x 46, and a 300 px list leaves a width of 246.
  const int x = 6 + row_depth(view.rows, ref) * (indent > 0 ? indent : 20);
  return QRect(x, std::max(0, y), std::max(40, list_width - x - 8), 2);
}

QString ghost_hint_key(const std::optional<DropTarget>& target) {
  if (!target) return {};
  if (target->type == DropTarget::Type::FavAdd) return QStringLiteral("dnd_fav_add");
  if (target->type == DropTarget::Type::FavRemove) return QStringLiteral("dnd_fav_remove");
  return {};
}

}  // namespace kelmarin
