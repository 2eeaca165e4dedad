// The list's item model over the row records, on a plain QTreeView.
#include "app/texts.h"
#include "ui/main/connection_model.h"
#include "ui/main/connection_tree_model.h"
#include "ui/main/list_rows.h"
#include "ui/main/profile_logins.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// Supplies a small landscape and its profiles, from which build_list_rows makes the row records
// that ConnectionTreeModel presents to a view. The tests replace all rows through set_rows and
// then check structure, roles, icons and expansion. Connection "a" is in both folder F and its
// sub-folder G and is also a favourite, so one connection yields several rows with different ids.
// The open set and the search text decide which rows are marked open, but the view has to apply
// those marks itself.
struct Data {
  LandscapeRead ls;
  ConnectionModel model;
  Json profiles = Json::parse(R"({
    "a": {"favorite": true, "color": "green", "logins": [{"id": "l1", "client": "100"}, {"id": "l2", "client": "200"}]},
    "b": {"logins": [{"id": "m1", "client": "300", "user": "U", "last_ts": "2024-01-01T00:00:00"}]}
  })");
  // Built from profiles, so it must stay declared after it: members are initialised in declaration
  // order.
  ProfileIndex index{profiles};
  QSet<QString> open;

  Data() {
    for (const char* id : {"a", "b", "c"}) {
      LandscapeService s;
      s.id = id;
      s.name = QStringLiteral("Sys ") + id;
      s.sid = QString(id).toUpper();
      ls.services << s;
    }
    ls.folder_order = {{"F"}, {"F", "G"}};
    ls.folder_items.insert({"F"}, {"a", "b"});
    ls.folder_items.insert({"F", "G"}, {"c", "a"});
    // Built in the body because the services and folders have to be filled in first.
    model = build_connection_model(&ls, Json::object());
  }
  ListRows rows(const QString& search = {}) {
    return build_list_rows({model, profiles, index, Json::object(), open, search_tokens(search)});
  }
};

class TreeModel : public ::testing::Test {
 protected:
  // Column headings are compared as English text, so the language is fixed.
  void SetUp() override { set_ui_language(QStringLiteral("en")); }
};

TEST_F(TreeModel, OneResetPerRebuildAndAConsistentTree) {
  Data d;
  ConnectionTreeModel m;
  // Attached before the first rows arrive, it checks the model on every change and aborts at the
  // first inconsistency.
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&m, &QAbstractItemModel::rowsInserted);
  m.set_rows(d.rows());
  m.set_rows(d.rows("sys"));
  m.set_rows(d.rows("nothing"));
  m.set_rows(d.rows());
  EXPECT_EQ(resets.count(), 4);
  // Rows are swapped only by resets; a view is never told of single insertions.
  EXPECT_EQ(inserts.count(), 0);

  // Groups, then folders; a connection's profile rows under it.
  ASSERT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.index(0, 0).data(ConnectionTreeModel::RowIdRole), "G|FAV");
  EXPECT_EQ(m.index(1, 0).data(ConnectionTreeModel::RowIdRole), "G|REC");
  const QModelIndex f = m.index(2, 0);
  EXPECT_EQ(f.data().toString(), "F");
  EXPECT_EQ(f.data(ConnectionTreeModel::KindRole).toInt(), int(RowKind::Folder));
  EXPECT_EQ(f.data(ConnectionTreeModel::FolderPathRole).toStringList(), QStringList({"F"}));
  EXPECT_TRUE(f.data(ConnectionTreeModel::ConnIdRole).toString().isEmpty());
  ASSERT_EQ(m.rowCount(f), 3);  // a, b, then the sub-folder
  const QModelIndex a = m.index(0, 0, f);
  EXPECT_EQ(m.parent(a), f);
  EXPECT_EQ(a.data(ConnectionTreeModel::ConnIdRole), "a");
  // A connection row carries no login id at all, not an empty one; that is how it differs from its
  // profile rows.
  EXPECT_FALSE(a.data(ConnectionTreeModel::LoginIdRole).isValid());
  EXPECT_EQ(a.data(ConnectionTreeModel::TagsRole).toStringList(), QStringList({"conn", "fav", "col_green"}));
  EXPECT_EQ(a.data(ConnectionTreeModel::IconNameRole), "system");
  EXPECT_EQ(m.index(0, 1, f).data().toString(), QString(QChar(0x2605)));
  EXPECT_EQ(m.index(0, 2, f).data().toString(), "A");
  // No default login is set, so the first login's client 100 is shown, and "(+1)" counts the other
  // one.
  EXPECT_EQ(m.index(0, 3, f).data().toString(), "100 (+1)");
  ASSERT_EQ(m.rowCount(a), 2);
  EXPECT_EQ(m.index(1, 0, a).data(ConnectionTreeModel::LoginIdRole), "l2");
  EXPECT_EQ(m.rowCount(m.index(0, 1, f)), 0);  // only column 0 has children
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Connection");
  EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "SID");
  EXPECT_EQ(m.index_of("C|F\x1FG|a").data(ConnectionTreeModel::RowIdRole), "C|F\x1FG|a");
}

TEST_F(TreeModel, IconsComeFromTheSourceOncePerName) {
  Data d;
  ConnectionTreeModel m;
  m.set_rows(d.rows());
  // Without an icon source the model gives no decoration.
  EXPECT_FALSE(m.index(0, 0).data(Qt::DecorationRole).isValid());
  QStringList asked;
  m.set_icon_source([&](const QString& name) {
    asked << name;
    QPixmap p(16, 16);
    p.fill(Qt::red);
    return p;
  });
  for (int i = 0; i < 3; ++i) m.index(i, 0).data(Qt::DecorationRole);
  // The second request for the first row must be served from the cache, so "star" is asked for
  // once.
  m.index(0, 0).data(Qt::DecorationRole);
  EXPECT_EQ(asked, QStringList({"star", "clock", "folder"}));
  EXPECT_FALSE(m.index(0, 1).data(Qt::DecorationRole).isValid());
}

TEST_F(TreeModel, OpenRowsExpandRightAfterTheReset) {
  Data d;
  d.open = {"F|F", "C|F|a"};
  ConnectionTreeModel m;
  QTreeView view;
  // The view is attached before the rows come, so it goes through the reset, which collapses
  // everything. Expanding therefore has to follow set_rows each time.
  view.setModel(&m);
  view.resize(600, 400);
  view.show();
  m.set_rows(d.rows());
  for (size_t i = 0; i < m.rows().rows.size(); ++i)
    if (m.rows().rows[i].open) view.expand(m.index_of(static_cast<int>(i)));
  QApplication::processEvents();
  // The favourites group is not in the open set, yet its row is marked open by default.
  EXPECT_TRUE(view.isExpanded(m.index_of("G|FAV")));
  EXPECT_TRUE(view.isExpanded(m.index_of("F|F")));
  EXPECT_TRUE(view.isExpanded(m.index_of("C|F|a")));
  // Open state belongs to the row and not to the connection: "a" is open under F but closed among
  // the favourites.
  EXPECT_FALSE(view.isExpanded(m.index_of("V|a")));
  EXPECT_FALSE(view.isExpanded(m.index_of("F|F\x1FG")));
  // A search opens the folders and the partial match.
  m.set_rows(d.rows("sys a 200"));
  for (size_t i = 0; i < m.rows().rows.size(); ++i)
    if (m.rows().rows[i].open) view.expand(m.index_of(static_cast<int>(i)));
  EXPECT_TRUE(view.isExpanded(m.index_of("V|a")));
  EXPECT_EQ(m.rowCount(m.index_of("V|a")), 1);
}

}  // namespace
