/*
 * Works out which rows are open from the row table and the set of expanded ids, without touching
 * the view. Rows refer to their children by index, and open rows are known by id.
 */
#include "ui/main/open_state.h"

namespace kelmarin {

namespace {
// Group rows are left out when the state is captured and when everything is collapsed.
bool is_group(const ListRow& r) { return r.kind == RowKind::FavGroup || r.kind == RowKind::RecentGroup; }
}  // namespace

std::vector<int> walk_rows(const ListRows& rows) {
  std::vector<int> out;
  out.reserve(rows.rows.size());
  // An explicit stack: the depth of the folder tree is the landscape's to choose.
  std::vector<int> stack(rows.roots.rbegin(), rows.roots.rend());
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    out.push_back(i);
    const std::vector<int>& kids = rows.rows[static_cast<size_t>(i)].children;
    // Pushed in reverse so that the first child is popped first: children 4, 7 go on as 7, 4, and
    // row 4 with its whole subtree comes before 7.
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return out;
}

QSet<QString> capture_open_state(const ListRows& rows, const QSet<QString>& expanded) {
  QSet<QString> out;
  for (int i : walk_rows(rows)) {
    const ListRow& r = rows.rows[static_cast<size_t>(i)];
    if (!is_group(r) && !r.children.empty() && expanded.contains(r.id())) out.insert(r.id());
  }
  return out;
}

void expand_all(const ListRows& rows, QSet<QString>& expanded) {
  for (const ListRow& r : rows.rows)
    if (r.kind == RowKind::Folder) expanded.insert(r.id());
}

void collapse_all(const ListRows& rows, QSet<QString>& expanded) {
  for (const ListRow& r : rows.rows)
    if (!is_group(r) && !r.children.empty()) expanded.remove(r.id());
}

}  // namespace kelmarin
