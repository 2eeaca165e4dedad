// The list's drag decisions, drop orders and menu entries on hand-made rows: no window.
#include "app/constants.h"
#include "data/records.h"
#include "ui/main/connection_model.h"
#include "ui/main/context_entries.h"
#include "ui/main/drop_order.h"
#include "ui/main/drop_target.h"

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// Ties a row's index to its place on screen: row i covers y from i * 20 to i * 20 + 19. The
// expected pixel values below are worked out from an index this way, so they follow along when
// rows are added to the sample.
constexpr int kRowH = 20;

// Rows as the rebuild makes them, each on screen at 20 px per row in insertion order.
struct Rows {
  ListRows r;
  // A row counts as open unless it is listed here, so a fresh Rows has everything expanded.
  QSet<int> closed;
  QSet<int> hidden;  // scrolled out of view

  // Appends one row and links it into the tree. The parent is looked up at once, so it has to be
  // added before its children for the link to reach it. An empty parent id makes a root.
  int add(const QString& id, RowKind kind, const QString& parent = {}, const FolderPath& folder = {},
          const QString& cid = {}, const std::optional<QString>& lid = std::nullopt) {
    ListRow row;
    row.kind = kind;
    row.parent = parent.isEmpty() ? -1 : r.by_id.value(parent);
    RowTexts& t = row.edit();
    t.id = id;
    t.folder = folder;
    t.cid = cid;
    t.lid = lid;
    t.text = id;
    // Taken before the push_back below, so it is the index the new row will get. The parent's
    // child list and by_id both store it.
    const int i = static_cast<int>(r.rows.size());
    if (row.parent >= 0) r.rows[static_cast<size_t>(row.parent)].children.push_back(i);
    else r.roots.push_back(i);
    r.by_id.insert(id, i);
    r.rows.push_back(row);
    return i;
  }
  // Both an empty id and an unknown one give -1, which is how the tests say that the pointer is
  // over no row.
  int at(const QString& id) const { return id.isEmpty() ? -1 : r.by_id.value(id, -1); }
  // The callbacks capture this and read closed and hidden when they are called, so a view must not
  // outlive its Rows. Closing a row does not take away the boxes of the rows inside it; the code
  // under test has to ask the open callback itself.
  DropView view() const {
    return {r, [this](int row) { return !closed.contains(row); },
            [this](int row) -> std::optional<QRect> {
              if (hidden.contains(row)) return std::nullopt;
              return QRect(0, row * kRowH, 400, kRowH);
            }};
  }
};

// Path parts are joined by the character 0x1F. In a literal, a hex escape swallows every hex digit
// that follows, so a name starting with 0-9 or A-F could not be written directly after \x1F; S, N
// and T can.
const QString A_S = QStringLiteral("A\x1FS");

// Favorites (c1 with a login), Recent (c2), folders A (x, y with a login, z, subfolder S
// with w), B (x again, and a folder name holding "|L|" with q) and Other (o).
Rows sample() {
  // Rows are added depth first, each subtree in one run, so that the highest index inside a folder
  // is also its lowest row on screen. Folder A is row 5 and w, its last descendant, is row 11.
  Rows s;
  s.add("G|FAV", RowKind::FavGroup);
  s.add("V|c1", RowKind::Favorite, "G|FAV", {}, "c1");
  s.add("V|c1|L|a", RowKind::Profile, "V|c1", {}, "c1", "a");
  s.add("G|REC", RowKind::RecentGroup);
  s.add("R|c2|a", RowKind::Recent, "G|REC", {}, "c2", "a");
  s.add("F|A", RowKind::Folder, {}, {"A"});
  s.add("C|A|x", RowKind::Connection, "F|A", {"A"}, "x");
  s.add("C|A|y", RowKind::Connection, "F|A", {"A"}, "y");
  s.add("C|A|y|L|p", RowKind::Profile, "C|A|y", {"A"}, "y", "p");
  s.add("C|A|z", RowKind::Connection, "F|A", {"A"}, "z");
  s.add("F|" + A_S, RowKind::Folder, "F|A", {"A", "S"});
  s.add("C|" + A_S + "|w", RowKind::Connection, "F|" + A_S, {"A", "S"}, "w");
  s.add("F|B", RowKind::Folder, {}, {"B"});
  s.add("C|B|x", RowKind::Connection, "F|B", {"B"}, "x");
  s.add("F|B\x1FN|L|1", RowKind::Folder, "F|B", {"B", "N|L|1"});
  s.add("C|B\x1FN|L|1|q", RowKind::Connection, "F|B\x1FN|L|1", {"B", "N|L|1"}, "q");
  s.add("C|B\x1FN|L|1|r", RowKind::Connection, "F|B\x1FN|L|1", {"B", "N|L|1"}, "r");
  s.add("F|::other::", RowKind::Folder, {}, {NO_FOLDER});
  s.add("C|::other::|o", RowKind::Connection, "F|::other::", {NO_FOLDER}, "o");
  return s;
}

// Turns a decision into text so that the table can hold it as one string and a failure prints
// readably. The ref of a favourites target is left out and so is not checked.
std::string describe(const std::optional<DropTarget>& t) {
  if (!t) return "none";
  switch (t->type) {
    case DropTarget::Type::FavAdd: return "fav_add";
    case DropTarget::Type::FavRemove: return "fav_remove";
    case DropTarget::Type::ConnMove: return "conn_move " + t->ref.toStdString() + (t->after ? " after" : " before");
    case DropTarget::Type::FolderMove: return "folder_move " + t->ref.toStdString() + (t->after ? " after" : " before");
  }
  return "?";
}

}  // namespace

TEST(DragSource, OnlyFoldersOtherThanOtherAndConnectionRowsDrag) {
  const Rows s = sample();
  // These must yield no source at all: no row, the two group headers, login rows, the Other folder
  // and an id that is not in the list.
  for (const char* id : {"", "G|FAV", "G|REC", "V|c1|L|a", "C|A|y|L|p", "F|::other::", "F|gone"})
    EXPECT_FALSE(drag_source(s.r, id)) << id;

  // A folder source carries its full path in path, while a connection source carries the folder it
  // stands in in folder.
  const std::optional<DragSource> folder = drag_source(s.r, "F|" + A_S);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->kind, DragSource::Kind::Folder);
  EXPECT_EQ(folder->path, QStringList({"A", "S"}));

  const std::optional<DragSource> conn = drag_source(s.r, "C|A|y");
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->cid, "y");
  EXPECT_EQ(conn->folder, QStringList({"A"}));
  EXPECT_FALSE(conn->fav);

  const std::optional<DragSource> fav = drag_source(s.r, "V|c1");
  // A row under Favorites sets the fav flag and has no folder, so dragging it can add or remove a
  // favourite but names no folder list to reorder.
  ASSERT_TRUE(fav && fav->fav && !fav->folder);
  const std::optional<DragSource> recent = drag_source(s.r, "R|c2|a");
  // A recent row has neither the flag nor a folder. This is why the table below lets it go to
  // Favorites and nowhere else.
  ASSERT_TRUE(recent && !recent->fav && !recent->folder);

  // A connection whose folder name holds "|L|" is a connection row, not a profile row.
  const std::optional<DragSource> odd = drag_source(s.r, "C|B\x1FN|L|1|q");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->folder, QStringList({"B", "N|L|1"}));
}

// Runs each source through drag_source and then drop_target, so the table covers the two working
// together.
TEST(DropTarget, DecisionTable) {
  const Rows s = sample();
  // These give a pointer y 5, 10 and 15 px below the top of a row. For C|A|x, row 6 with its top
  // at 120, that is 125, 130 and 135.
  auto upper = [&](const QString& id) { return s.at(id) * kRowH + 5; };
  auto middle = [&](const QString& id) { return s.at(id) * kRowH + kRowH / 2; };
  auto lower = [&](const QString& id) { return s.at(id) * kRowH + 15; };
  // An empty under means the pointer is below or beside the rows. A y of 0 stands where the answer
  // must not depend on the height, either because there is no target or because the row under the
  // pointer already settles it.
  struct Case {
    QString src, under;
    int y;
    bool searching;
    std::string want;
  };
  // The exact middle still counts as before: over C|A|x, y 130 gives before and 131 gives after.
  // Over a row inside the reference the answer is after whatever the height: F|B over C|A|y|L|p at
  // y 0 lands after F|A, though 0 lies far above F|A's box at 100. A search turns off reordering
  // but not the favourites drops.
  const Case cases[] = {
      // Into and out of Favorites, searching or not.
      {"C|A|x", "G|FAV", 0, false, "fav_add"},
      {"C|A|x", "V|c1|L|a", 0, true, "fav_add"},
      {"R|c2|a", "V|c1", 0, false, "fav_add"},
      {"V|c1", "V|c1|L|a", 0, false, "none"},
      {"V|c1", "G|FAV", 0, true, "none"},
      {"V|c1", "F|A", 0, false, "fav_remove"},
      {"V|c1", "G|REC", 0, false, "fav_remove"},
      {"V|c1", "", 0, true, "fav_remove"},
      {"R|c2|a", "C|A|x", 0, false, "none"},
      {"R|c2|a", "", 0, false, "none"},
      // Connections among the connections of their folder.
      {"C|A|z", "C|A|x", upper("C|A|x"), false, "conn_move C|A|x before"},
      {"C|A|z", "C|A|x", middle("C|A|x"), false, "conn_move C|A|x before"},
      {"C|A|z", "C|A|x", middle("C|A|x") + 1, false, "conn_move C|A|x after"},
      {"C|A|x", "C|A|y|L|p", upper("C|A|y|L|p"), false, "conn_move C|A|y after"},
      {"C|A|z", "C|A|x", upper("C|A|x"), true, "none"},
      {"C|A|x", "C|A|x", upper("C|A|x"), false, "none"},
      {"C|A|y", "C|A|y|L|p", upper("C|A|y|L|p"), false, "none"},
      {"C|A|x", "F|A", upper("F|A"), false, "none"},
      {"C|A|x", "C|B|x", upper("C|B|x"), false, "none"},
      {"C|A|x", "C|" + A_S + "|w", 0, false, "none"},
      {"C|A|x", "G|REC", 0, false, "none"},
      {"C|A|x", "", 0, false, "none"},
      {"C|::other::|o", "C|::other::|o", 0, false, "none"},
      {"C|B\x1FN|L|1|r", "C|B\x1FN|L|1|q", upper("C|B\x1FN|L|1|q"), false, "conn_move C|B\x1FN|L|1|q before"},
      // Folders among their siblings, also over anything inside a sibling.
      {"F|B", "F|A", upper("F|A"), false, "folder_move F|A before"},
      {"F|B", "F|A", lower("F|A"), false, "folder_move F|A after"},
      {"F|B", "C|A|y|L|p", 0, false, "folder_move F|A after"},
      {"F|B", "C|" + A_S + "|w", 0, false, "folder_move F|A after"},
      {"F|A", "C|B\x1FN|L|1|q", 0, false, "folder_move F|B after"},
      {"F|B", "F|A", upper("F|A"), true, "none"},
      {"F|A", "F|A", upper("F|A"), false, "none"},
      {"F|A", "C|A|x", 0, false, "none"},
      {"F|A", "F|" + A_S, 0, false, "none"},
      {"F|A", "F|::other::", 0, false, "none"},
      {"F|A", "C|::other::|o", 0, false, "none"},
      {"F|A", "V|c1", 0, false, "none"},
      {"F|A", "", 0, false, "none"},
      {"F|" + A_S, "F|B", 0, false, "none"},
  };
  for (const Case& c : cases) {
    const std::optional<DragSource> src = drag_source(s.r, c.src);
    // Stops the test at a source that does not drag, because the next line dereferences it. A
    // wrong decision only fails its own case and the loop goes on.
    ASSERT_TRUE(src) << c.src.toStdString();
    EXPECT_EQ(describe(drop_target(s.view(), *src, s.at(c.under), c.y, c.searching)), c.want)
        << c.src.toStdString() << " over " << c.under.toStdString() << " at " << c.y
        << (c.searching ? " searching" : "");
  }
}

TEST(DropTarget, AReferenceOutOfViewMovesBeforeItUnlessThePointerIsInside) {
  Rows s = sample();
  s.hidden.insert(s.at("C|A|x"));
  const std::optional<DragSource> z = drag_source(s.r, "C|A|z");
  // Without a box there is no middle to compare with, so even y 999 gives before. When the pointer
  // is on a row inside the reference, the answer is after without needing the box.
  EXPECT_EQ(describe(drop_target(s.view(), *z, s.at("C|A|x"), 999, false)), "conn_move C|A|x before");
}

// Expected x is 6 plus one indent per level, and the width is the list's width less x and a margin
// of 8: for x at level one, 26 and 400 - 26 - 8 = 366. The line is 2 px high and starts 1 px above
// the row boundary.
TEST(DropLine, AtTheReferenceIndentBelowItsLastVisibleRow) {
  Rows s = sample();
  const int indent = 20;
  // Before x: one px above its box, indented one level.
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::ConnMove, "C|A|x", false}, indent, 400),
            QRect(26, s.at("C|A|x") * kRowH - 1, 400 - 26 - 8, 2));
  // After y, which is open: below its login row, still at y's indentation.
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::ConnMove, "C|A|y", true}, indent, 400),
            QRect(26, (s.at("C|A|y|L|p") + 1) * kRowH - 1, 400 - 26 - 8, 2));
  // After folder A: below the last row of its open subfolder, at the top level's indent.
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::FolderMove, "F|A", true}, indent, 400)->topLeft(),
            QPoint(6, (s.at("C|" + A_S + "|w") + 1) * kRowH - 1));
  // A closed subfolder ends at its own row; the first row's line stays on screen.
  s.closed.insert(s.at("F|" + A_S));
  // The view still has a box for w in row 11, so only the open check can end the walk at the
  // subfolder in row 10. The line moves from y 239 to (10 + 1) * 20 - 1 = 219.
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::FolderMove, "F|A", true}, indent, 400)->y(),
            (s.at("F|" + A_S) + 1) * kRowH - 1);
  // Row 0 would put the line at y -1, so it is held at 0.
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::FolderMove, "G|FAV", false}, indent, 400)->y(), 0);
  // A narrow list keeps 40 px; no indent set counts as 20.
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::ConnMove, "C|A|x", false}, 0, 60)->width(), 40);
  EXPECT_EQ(drop_line_box(s.view(), {DropTarget::Type::ConnMove, "C|A|x", false}, 0, 400)->x(), 26);
  // An anchor out of view, favourite targets and unknown rows: no line.
  s.hidden.insert(s.at("C|A|y|L|p"));
  // The reference y is itself on screen, but the line hangs below its last visible row, the login
  // row, and that is the one hidden here.
  EXPECT_FALSE(drop_line_box(s.view(), {DropTarget::Type::ConnMove, "C|A|y", true}, indent, 400));
  EXPECT_FALSE(drop_line_box(s.view(), {DropTarget::Type::FavAdd, {}, false}, indent, 400));
  EXPECT_FALSE(drop_line_box(s.view(), {DropTarget::Type::ConnMove, "C|gone", false}, indent, 400));

  // Only the favourites targets have a hint text; moves within a list and no target at all give an
  // empty key.
  EXPECT_EQ(ghost_hint_key(DropTarget{DropTarget::Type::FavAdd, {}, false}), "dnd_fav_add");
  EXPECT_EQ(ghost_hint_key(DropTarget{DropTarget::Type::FavRemove, {}, false}), "dnd_fav_remove");
  EXPECT_EQ(ghost_hint_key(DropTarget{DropTarget::Type::ConnMove, "C|A|x", true}), "");
  EXPECT_EQ(ghost_hint_key(std::nullopt), "");
}

// A move works as if the item were taken out first and the reference then found in what is left: A
// after C in A B C D leaves B C D, then gives B C A D. A drop that changes nothing still returns
// the list, while an item or reference missing from it returns no value.
TEST(DropOrder, MoveWithin) {
  struct Case {
    QStringList list;
    QString moved, ref;
    bool after;
    std::optional<QStringList> want;
  };
  const Case cases[] = {
      {{"A", "B", "C", "D"}, "D", "B", false, QStringList{"A", "D", "B", "C"}},
      {{"A", "B", "C", "D"}, "A", "C", true, QStringList{"B", "C", "A", "D"}},
      {{"A", "B", "C"}, "B", "A", true, QStringList{"A", "B", "C"}},
      {{"x", "y", "z"}, "z", "x", false, QStringList{"z", "x", "y"}},
      {{"x", "y", "z"}, "x", "z", true, QStringList{"y", "z", "x"}},
      {{"A", "B"}, "C", "A", false, std::nullopt},
      {{"A", "B"}, "A", "C", false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(move_within(c.list, c.moved, c.ref, c.after), c.want) << c.moved.toStdString();
}

TEST(DropOrder, WritesTheWholeListOfOneKeyAndNothingForStaleDrops) {
  ConnectionModel m;
  // Holds folders of all levels in one list, so the siblings of a dragged folder must be picked
  // out by their parent path: A, B, C and Other at the top, S and T under A.
  m.folder_order = {{"A"}, {"A", "S"}, {"A", "T"}, {"B"}, {"C"}, {NO_FOLDER}};
  for (const auto& [path, ids] : std::vector<std::pair<FolderPath, QStringList>>{
           {{"A"}, {"x", "y", "z"}}, {{"B"}, {"x", "u"}}, {{NO_FOLDER}, {"o1", "o2"}}})
    for (const QString& id : ids) m.folder_items[path].add(id);
  // F|B, C|B|x and C|::other::|o2 deliberately have no row here, yet their drops below succeed:
  // whether a source still exists is judged by the model, not by the rows.
  Rows s;
  s.add("F|A", RowKind::Folder, {}, {"A"});
  s.add("C|A|x", RowKind::Connection, "F|A", {"A"}, "x");
  s.add("F|A\x1FS", RowKind::Folder, "F|A", {"A", "S"});
  s.add("F|A\x1FT", RowKind::Folder, "F|A", {"A", "T"});
  s.add("F|C", RowKind::Folder, {}, {"C"});
  s.add("C|B|u", RowKind::Connection, "F|B", {"B"}, "u");
  s.add("C|::other::|o1", RowKind::Connection, "F|::other::", {NO_FOLDER}, "o1");

  // Fills in the source by hand instead of calling drag_source, so a test can drag something that
  // is no longer in the list. An empty cid makes it a folder source, and folder is set only when
  // one is given.
  auto write = [&](const QString& src_id, const FolderPath& path, const QString& cid, const FolderPath& folder,
                   DropTarget::Type type, const QString& ref, bool after) {
    DragSource src;
    src.kind = cid.isEmpty() ? DragSource::Kind::Folder : DragSource::Kind::Conn;
    src.iid = src_id;
    src.path = path;
    src.cid = cid;
    if (!folder.isEmpty()) src.folder = folder;
    return drop_order(m, s.r, src, {type, ref, after});
  };
  using T = DropTarget::Type;
  const std::optional<OrderWrite> top = write("F|B", {"B"}, {}, {}, T::FolderMove, "F|C", true);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->setting, "folder_sort");
  // The key names the parent whose children are ordered, and the top level has the empty key. B
  // after C turns A, B, C into A, C, B.
  EXPECT_EQ(top->key, "");
  EXPECT_EQ(top->values, QStringList({"A", "C", "B"})) << "Other is never among them";

  const std::optional<OrderWrite> sub = write("F|A\x1FT", {"A", "T"}, {}, {}, T::FolderMove, "F|A\x1FS", false);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->key, "A");
  // The values are the folders' own names, not their paths, since the key already names the
  // parent.
  EXPECT_EQ(sub->values, QStringList({"T", "S"}));

  // x stands in A and B: only B's list changes.
  const std::optional<OrderWrite> conn = write("C|B|x", {}, "x", {"B"}, T::ConnMove, "C|B|u", true);
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->setting, "conn_sort");
  EXPECT_EQ(conn->key, "B");
  EXPECT_EQ(conn->values, QStringList({"u", "x"}));

  const std::optional<OrderWrite> other =
      write("C|::other::|o2", {}, "o2", {NO_FOLDER}, T::ConnMove, "C|::other::|o1", false);
  ASSERT_TRUE(other);
  // Other keeps its place among the folders, but the connections inside it can be ordered under
  // its own key.
  EXPECT_EQ(other->key, "::other::");
  EXPECT_EQ(other->values, QStringList({"o2", "o1"}));

  // The source or the reference gone since the drag began (a reload rebuilt the list).
  EXPECT_FALSE(write("C|B|gone", {}, "gone", {"B"}, T::ConnMove, "C|B|u", true));
  EXPECT_FALSE(write("C|B|x", {}, "x", {"B"}, T::ConnMove, "C|B|vanished", true));
  EXPECT_FALSE(write("F|D", {"D"}, {}, {}, T::FolderMove, "F|C", true));
  // A favourites target carries no position, so it never produces an order to write, even with a
  // valid source.
  EXPECT_FALSE(write("F|B", {"B"}, {}, {}, T::FavAdd, {}, false));

  // Only the written key is replaced; the entry for the top level must survive a change to B.
  const Json kept = with_order(Json::parse(R"({"B": ["a"], "": ["old"]})"), *conn);
  EXPECT_EQ(kept, Json::parse(R"({"B": ["u", "x"], "": ["old"]})"));
  // A stored value that is not an object is dropped and a new object is started with just this
  // key.
  EXPECT_EQ(with_order(Json("junk"), *top), Json::parse(R"({"": ["A", "C", "B"]})"));
}

TEST(ContextEntries, OneTableForEveryKindOfRow) {
  auto keys = [](const std::optional<std::vector<MenuLine>>& lines) {
    QStringList out;
    if (!lines) return QStringList{"<none>"};
    for (const MenuLine& l : *lines) out << (l ? l->key : "-");
    return out;
  };
  // The tests below index into this list, separators included: 0 is the connect entry and 2 the
  // favourites entry.
  const QStringList conn{"ctx_connect",   "-", "ctx_fav_add", "ctx_add_profile", "ctx_color", "-", "ctx_copy_sid",
                         "ctx_copy_name", "-", "ctx_export"};
  QStringList own = conn;
  own << "-"
      << "ctx_edit"
      << "ctx_delete";
  const QStringList folder{"ctx_toggle_folder", "ctx_folder_color", "ctx_new_in_folder", "-",
                           "ctx_export_folder", "ctx_team_folder"};
  // The first option swaps adding a favourite for removing it. The second appends the edit and
  // delete block, so the 10 lines grow to 13. Neither depends on which of the four kinds the row
  // is.
  for (RowKind kind : {RowKind::Connection, RowKind::Favorite, RowKind::Profile, RowKind::Recent}) {
    ListRow r;
    r.kind = kind;
    r.edit().cid = "c";
    const bool with_login = kind == RowKind::Profile || kind == RowKind::Recent;
    if (with_login) r.edit().lid = "l1";
    QStringList want = conn;
    QStringList want_own = own;
    if (with_login) want[0] = want_own[0] = "ctx_connect_profile";
    EXPECT_EQ(keys(context_entries(r, {false, false})), want) << int(kind);
    EXPECT_EQ(keys(context_entries(r, {false, true})), want_own) << int(kind);
    EXPECT_EQ(keys(context_entries(r, {true, true}))[2], "ctx_fav_remove");
  }
  ListRow empty_login;
  empty_login.kind = RowKind::Profile;
  // The login id is present but empty. The entry for connecting with a login needs a non-empty id,
  // so neither the Profile kind nor a set value is enough.
  empty_login.edit().lid = "";
  EXPECT_EQ(keys(context_entries(empty_login, {}))[0], "ctx_connect");

  ListRow f;
  f.kind = RowKind::Folder;
  f.edit().folder = {"A", "B"};
  EXPECT_EQ(keys(context_entries(f, {})), folder);
  // Other cannot take new connections from this menu, nor be exported or used as a team folder;
  // opening, closing and colouring remain.
  f.edit().folder = {NO_FOLDER};
  EXPECT_EQ(keys(context_entries(f, {})), QStringList({"ctx_toggle_folder", "ctx_folder_color"}));
  for (RowKind g : {RowKind::FavGroup, RowKind::RecentGroup}) {
    ListRow r;
    r.kind = g;
    // Group headers have no menu at all, which is different from a menu with no lines.
    EXPECT_FALSE(context_entries(r, {}));
  }

  const std::vector<MenuLine> main = main_menu_entries();
  // Checked with ASSERT because the lines below index into the vector. Positions count separators,
  // and 0, 2 and 3 must be real entries to be dereferenced.
  ASSERT_EQ(main.size(), 8u);
  EXPECT_EQ(keys(main), QStringList({"m_refresh", "-", "m_help", "m_shortcuts", "m_tour", "m_about", "-", "m_exit"}));
  EXPECT_EQ(main[0]->accel, "F5");
  EXPECT_EQ(main[2]->accel, "F1");
  EXPECT_EQ(main[3]->accel, "");
}
