// The list card's logic without a window: row height, indent and strip box; the user's own
// order of folders and members; which rows stay open across rebuilds.
#include "app/constants.h"
#include "app/texts.h"
#include "test_support.h"
#include "ui/main/connection_model.h"
#include "ui/main/list_rows.h"
#include "ui/main/list_style.h"
#include "ui/main/manual_order.h"
#include "ui/main/open_state.h"
#include "ui/main/profile_logins.h"
#include "ui/look/theme.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelmarin;

// Lies in the global namespace like QString itself, where GoogleTest finds it by
// argument-dependent lookup when it prints a failed comparison.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

Json J(const char* text) { return Json::parse(text); }

// Density changes the height only: at line spacing 18, compact gives 26 instead of 33 while the
// indent stays 19. A spacing of 0 or below is treated like 18.
TEST(ListStyle, RowHeightAndIndentFromLineSpacing) {
  struct Case {
    int line;
    const char* density;
    int row, indent;
  } cases[] = {
      {18, "comfortable", 33, 19}, {18, "compact", 26, 19}, {20, "comfortable", 37, 22},
      {20, "compact", 29, 22},     {18, "", 33, 19},        {18, "Compact", 33, 19},  // only "compact" is compact
      {0, "compact", 26, 19},      {-1, "x", 33, 19},                                 // unmeasured: 18
  };
  for (const Case& c : cases) {
    const ListMetrics m = list_metrics(c.line, QString::fromUtf8(c.density));
    EXPECT_EQ(m.row_height, c.row) << c.line << " " << c.density;
    EXPECT_EQ(m.indent, c.indent) << c.line;
  }
}

// The strip is 3 wide at x 1. The cases fit half the row height with a minimum of 12: a row of 33
// gives 16 and y = 40 + (33 - 16) div 2 = 48, while a row of 20 gives 12 rather than 10 and y =
// 44.
TEST(ListStyle, StripBoxCentredBesideTheRow) {
  EXPECT_EQ(strip_box(QRect(0, 40, 500, 33)), QRect(1, 48, 3, 16));
  EXPECT_EQ(strip_box(QRect(0, 40, 500, 20)), QRect(1, 44, 3, 12));
  EXPECT_EQ(strip_box(QRect(0, 40, 500, 9)), QRect(1, 38, 3, 12));  // (9 - 12) div 2 rounds down
  EXPECT_EQ(strip_box(std::nullopt), std::nullopt);
}

TEST(ListStyle, TintsByTagAndSelectionColour) {
  // Colours are resolved for the mode in force at the call, so the mode is set before each
  // resolve. The dark result must keep its values after the switch to light.
  set_appearance_mode(QStringLiteral("dark"));
  const ListColors dark = resolve_list_colors();
  set_appearance_mode(QStringLiteral("light"));
  const ListColors light = resolve_list_colors();
  EXPECT_EQ(light.selection, QColor(BRAND("select").light));
  EXPECT_EQ(dark.selection, QColor(BRAND("select").dark));
  EXPECT_EQ(tint_of_tag(light, "col_blue"), QColor(row_tint("blue")->light));
  EXPECT_EQ(tint_of_tag(dark, "col_blue"), QColor(row_tint("blue")->dark));
  // A col_ tag whose colour has no tint and a tag without that prefix both give no colour, so the
  // caller must expect an empty result.
  EXPECT_EQ(tint_of_tag(light, "col_pink"), std::nullopt);
  EXPECT_EQ(tint_of_tag(light, "conn"), std::nullopt);
  // The mode outlives this test, so it is left in a fixed state for whatever runs next.
  set_appearance_mode(QStringLiteral("dark"));
}

// ---- manual order ----

// A model with the given folders (paths written "A/B") in registration order and members.
ConnectionModel folders(const std::vector<std::pair<const char*, QStringList>>& spec) {
  ConnectionModel m;
  for (const auto& [path, ids] : spec) {
    const FolderPath p = QString::fromUtf8(path).split(QLatin1Char('/'));
    // Only the listed paths are registered: "Z/deep" does not bring a folder Z with it, which the
    // orphan test relies on.
    m.folder_order.push_back(p);
    FolderMembers& fm = m.folder_items[p];
    for (const QString& id : ids) fm.add(id);
  }
  return m;
}

QStringList order_of(const ConnectionModel& m) {
  QStringList out;
  for (const FolderPath& p : m.folder_order) out << p.join(QLatin1Char('/'));
  return out;
}

TEST(ManualOrder, FoldersAndMembersTable) {
  const QString other = NO_FOLDER;
  struct Case {
    const char* what;
    // Maps a parent path to its child names in order, with "" for the top level. With ["C", "A"]
    // the result is C, then A with its sub-folder A/x directly behind it, then the unsaved B, then
    // Other.
    const char* folder_sort;
    // Maps a folder to its member ids in order. With ["a2", "a3", "a2"] the later place of a2
    // counts, giving a3, a2 and then the unsaved a1.
    const char* conn_sort;
    QStringList order;
    QStringList a_members;
    QStringList other_members;
  } cases[] = {
      {"saved top level", R"({"": ["C", "A"]})", "{}", {"C", "A", "A/x", "B", other}, {"a1", "a2", "a3"}, {"o1", "o2"}},
      {"stale name among the saved",
       R"({"": ["Gone", "C", "A"]})",
       "{}",
       {"C", "A", "A/x", "B", other},
       {"a1", "a2", "a3"},
       {"o1", "o2"}},
      {"renamed: B is saved as Old",
       R"({"": ["C", "Old", "A"]})",
       "{}",
       {"C", "A", "A/x", "B", other},
       {"a1", "a2", "a3"},
       {"o1", "o2"}},
      {"Other stays last",
       R"({"": ["::other::", "B"]})",
       "{}",
       {"B", "A", "A/x", "C", other},
       {"a1", "a2", "a3"},
       {"o1", "o2"}},
      {"no saved order: pre-order", "{}", "{}", {"A", "A/x", "B", "C", other}, {"a1", "a2", "a3"}, {"o1", "o2"}},
      {"folder_sort no object", R"(["C"])", "{}", {"A", "A/x", "B", "C", other}, {"a1", "a2", "a3"}, {"o1", "o2"}},
      {"member no array", R"({"": "C"})", "{}", {"A", "A/x", "B", "C", other}, {"a1", "a2", "a3"}, {"o1", "o2"}},
      {"entry no text",
       R"({"": [1, "C", null]})",
       "{}",
       {"C", "A", "A/x", "B", other},
       {"a1", "a2", "a3"},
       {"o1", "o2"}},
      {"members: saved first, new after",
       "{}",
       R"({"A": ["a3", "gone", "a1"]})",
       {"A", "A/x", "B", "C", other},
       {"a3", "a1", "a2"},
       {"o1", "o2"}},
      {"members of Other under ::other::",
       "{}",
       R"({"::other::": ["o2"], "A": []})",
       {"A", "A/x", "B", "C", other},
       {"a1", "a2", "a3"},
       {"o2", "o1"}},
      {"conn_sort no object", "{}", R"(["a3"])", {"A", "A/x", "B", "C", other}, {"a1", "a2", "a3"}, {"o1", "o2"}},
      // Saved entries always before unsaved ones, also when one is listed twice.
      {"repeated id takes its later place",
       "{}",
       R"({"A": ["a2", "a3", "a2"]})",
       {"A", "A/x", "B", "C", other},
       {"a3", "a2", "a1"},
       {"o1", "o2"}},
  };
  for (const Case& c : cases) {
    // Registration order is not pre-order: A/x came after B.
    ConnectionModel m =
        folders({{"A", {"a1", "a2", "a3"}}, {"B", {}}, {"A/x", {"a2"}}, {"C", {"c1"}}, {"::other::", {"o1", "o2"}}});
    const std::vector<FolderPath> before = m.folder_order;
    apply_manual_order(m, J(c.folder_sort), J(c.conn_sort));
    EXPECT_EQ(order_of(m), c.order) << c.what;
    EXPECT_EQ(m.folder_items[{"A"}].ids, c.a_members) << c.what;
    EXPECT_EQ(m.folder_items[no_folder_path()].ids, c.other_members) << c.what;

    // A rearrangement only, and a second application changes nothing.
    std::vector<FolderPath> a = before, b = m.folder_order;
    // Sorting both sides takes the order out of the comparison, so only a lost, added or doubled
    // folder makes it fail.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << c.what;
    ConnectionModel again = m;
    apply_manual_order(again, J(c.folder_sort), J(c.conn_sort));
    EXPECT_EQ(order_of(again), order_of(m)) << c.what;
    EXPECT_EQ(again.folder_items[{"A"}].ids, m.folder_items[{"A"}].ids) << c.what;
  }
}

// Z/deep is registered without its parent Z, so a walk down from the top level cannot reach it. It
// must still appear in the result, behind A, although it was registered first.
TEST(ManualOrder, OrphanPathsKeepTheirPlaceAfterTheWalk) {
  ConnectionModel m = folders({{"Z/deep", {}}, {"A", {}}});
  apply_manual_order(m, J(R"({"": ["A"]})"), J("{}"));
  EXPECT_EQ(order_of(m), QStringList({"A", "Z/deep"}));
}

// ---- open state ----

LandscapeRead shop_landscape() {
  LandscapeRead r;
  const char* ids[][2] = {{"p", "Prod"}, {"q", "QAS"}, {"d", "Dev"}};
  for (const auto& s : ids) {
    LandscapeService ls;
    ls.id = s[0];
    ls.name = s[1];
    // The size before the append is the position the service is about to take: p, q and d get 0, 1
    // and 2. Swapping this line with the next would shift each index by one.
    r.service_index.insert(ls.id, r.services.size());
    r.services << ls;
  }
  // One folder with members and a sub-folder, one nested folder and one without children, so that
  // the capture rules each have a case.
  r.folder_order = {{"Cust"}, {"Cust", "Sub"}, {"Empty"}};
  r.folder_items = {{{"Cust"}, {"p", "q"}}, {{"Cust", "Sub"}, {"d"}}, {{"Empty"}, {}}};
  return r;
}

// The order of the members matters: model is built from ls and index from profiles, and members
// are initialised in the order of their declaration.
struct Shop {
  LandscapeRead ls = shop_landscape();
  ConnectionModel model = build_connection_model(&ls, Json::object());
  // p: favourite with two profiles; q: one profile (no profile rows); d: none.
  Json profiles = J(R"({
    "p": {"favorite": true, "logins": [{"id": "l1", "client": "100"}, {"id": "l2", "client": "200"}]},
    "q": {"logins": [{"id": "q1", "client": "300"}]}})");
  ProfileIndex index{profiles};
  Json colours = Json::object();

  // Builds the rows anew from unchanged data with the given ids open, so a test can carry a
  // captured state across a rebuild.
  ListRows rows(const QSet<QString>& open) const {
    return build_list_rows({model, profiles, index, colours, open, {}});
  }
};

QSet<QString> open_rows(const ListRows& r) {
  QSet<QString> out;
  for (const ListRow& row : r.rows)
    if (row.open) out.insert(row.id());
  return out;
}

TEST(OpenState, CaptureRecordsOnlyOpenRowsWithChildrenOutsideTheGroups) {
  set_ui_language(QStringLiteral("en"));
  const Shop s;
  const ListRows r = s.rows({});
  // One login gives no profile rows, so this connection has nothing to open and its id must be
  // dropped from the capture.
  EXPECT_TRUE(r.find("C|Cust|q")->children.empty());
  // Folder ids join the path names with \x1F. The escape ends before "Sub" only because S is no
  // hex digit; a name starting with A to F would need a split literal. "gone" matches no row and
  // must be dropped too.
  const QSet<QString> expanded = {"G|FAV", "F|Cust\x1FSub", "C|Cust|q", "V|p", "F|Empty", "gone"};
  const QSet<QString> got = capture_open_state(r, expanded);
  // A sub-folder open inside a closed folder is kept; one profile, empty folders, groups are not.
  EXPECT_EQ(got, (QSet<QString>{"F|Cust\x1FSub", "V|p"}));
  const ListRows again = s.rows(got);
  EXPECT_TRUE(again.find("F|Cust\x1FSub")->open);
  // The sub-folder keeps its open mark although its parent is closed, so opening the parent later
  // shows it as the user left it.
  EXPECT_FALSE(again.find("F|Cust")->open);
  // The favourite row and the folder row of one connection open apart.
  EXPECT_TRUE(again.find("V|p")->open);
  EXPECT_FALSE(again.find("C|Cust|p")->open);
}

TEST(OpenState, ExpandAndCollapseAll) {
  set_ui_language(QStringLiteral("en"));
  const Shop s;
  const ListRows r = s.rows({});
  QSet<QString> expanded = open_rows(r);  // the groups, inserted open
  ASSERT_TRUE(expanded.contains("G|FAV"));
  expand_all(r, expanded);
  EXPECT_TRUE(expanded.contains("F|Empty"));  // set open though it has no children
  EXPECT_FALSE(expanded.contains("V|p"));     // connections are left alone
  const QSet<QString> kept = capture_open_state(r, expanded);
  const ListRows after = s.rows(kept);
  EXPECT_TRUE(after.find("F|Cust")->open);
  EXPECT_TRUE(after.find("F|Cust\x1FSub")->open);
  EXPECT_FALSE(after.find("F|Empty")->open);  // no children: back closed
  // The capture leaves groups out, so this id was not in `kept`; the group is open because the
  // build inserts groups open.
  EXPECT_TRUE(after.find("G|FAV")->open);

  QSet<QString> all = open_rows(after);
  // Added by hand, as expand_all() leaves connections closed, to show that collapse_all() does
  // close them.
  all.insert("V|p");
  collapse_all(after, all);
  EXPECT_TRUE(all.contains("G|FAV"));  // groups keep their state
  EXPECT_FALSE(all.contains("V|p"));
  // What collapse_all() leaves is the group's id, and the capture drops groups.
  EXPECT_TRUE(capture_open_state(after, all).isEmpty());

  // A list without rows must pass through all three functions unharmed.
  const ListRows none;
  QSet<QString> empty;
  expand_all(none, empty);
  collapse_all(none, empty);
  EXPECT_TRUE(capture_open_state(none, empty).isEmpty());
}

TEST(OpenState, WalkIsPreOrderOverClosedRowsToo) {
  set_ui_language(QStringLiteral("en"));
  const Shop s;
  const ListRows r = s.rows({});
  QStringList ids;
  // walk_rows() gives positions in r.rows, not ids. Rows under closed parents are included, since
  // nothing but the groups is open here.
  for (int i : walk_rows(r)) ids << r.rows[static_cast<size_t>(i)].id();
  EXPECT_EQ(ids.mid(0, 4), QStringList({"G|FAV", "V|p", "V|p|L|l1", "V|p|L|l2"}));
  // Within a folder the connections come before the sub-folders. p carries its two login rows in
  // both places, q with its single login has none.
  EXPECT_EQ(ids.mid(4, 6),
            QStringList({"F|Cust", "C|Cust|p", "C|Cust|p|L|l1", "C|Cust|p|L|l2", "C|Cust|q", "F|Cust\x1FSub"}));
  // The ids after the first ten are not pinned; the count shows that the walk is as long as the
  // row list.
  EXPECT_EQ(ids.size(), static_cast<qsizetype>(r.rows.size()));
}

}  // namespace
