// What the list's selection hands to an export and to the team packages, on the real tree
// of the window: folder rows, connection, favourite and login rows, group headers, the
// folder of unfiled connections and a connection listed in two folders.
#include "shell_fixture.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_list.h"

#include <QTest>
#include <QTreeView>

using namespace kelmarin;

namespace {

// Each case clicks a row of the window's own list and compares two results: the folder label and
// the export choice, made of connection ids and a base path. open_tree() first saves a landscape
// file and a configuration, then opens the window on them and expands the rows. row_of() looks up
// row ids in the list, and select() turns an id into a mouse click. The table of cases can only be
// built after open_tree(), because row_of() reads the rows of the running list.
const QString kOtherKey = NO_FOLDER;

// Dev / Finance {fin}; Customers / ACME {acme, fin}; fin is a favourite with two logins;
// "lone" is in no folder. Own connection c-own in "Mine".
QString write_tree(const QString& dir) {
  const QString xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape>
<Workspaces>
<Workspace uuid="w1" name="Dev"><Node uuid="n1" name="Finance"><Item uuid="i1" serviceid="fin"/></Node></Workspace>
<Workspace uuid="w2" name="Customers"><Node uuid="n2" name="ACME">
<Item uuid="i2" serviceid="acme"/><Item uuid="i3" serviceid="fin"/></Node></Workspace>
</Workspaces>
<Services>
<Service type="SAPGUI" uuid="fin" name="Finance PRD" systemid="FIN" server="h-fin:3200"/>
<Service type="SAPGUI" uuid="acme" name="ACME PRD" systemid="ACM" server="h-acme:3200"/>
<Service type="SAPGUI" uuid="lone" name="Lone" systemid="LON" server="h-lone:3200"/>
</Services>
</Landscape>
)";
  return test::write_landscape(dir, xml);
}

struct SelectionTest : test::ShellTest {
  void open_tree() {
    {
      ConfigStore s(path);
      s.set_setting("landscape_path", write_tree(dir).toStdString());
      s.connections() = Json::parse(R"({"c-own": {"name": "Own", "sid": "OWN", "folder": "Mine", "host": "h-own"}})");
      s.profiles() = Json::parse(R"({"fin": {"favorite": true, "logins": [
        {"id": "l1", "client": "100", "user": "ANNA"}, {"id": "l2", "client": "200", "user": "BEN"}]}})");
      s.save();
    }
    open();
    real = use_real_list();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    start();
    // A row under a closed folder has no visual rectangle, so select() could not click it:
    // everything with children is opened first.
    for (const ListRow& r : real->rows().rows)
      if (!r.children.empty()) real->tree()->expand(real->tree_model().index_of(r.id()));
  }
  // The first row of `kind` (for `cid` when given).
  QString row_of(RowKind kind, const QString& cid = {}, const std::optional<QString>& lid = std::nullopt) const {
    // An empty `cid` matches any connection and an unset `lid` any login; when no row fits, the
    // empty id returned makes select() clear the selection.
    for (const ListRow& r : real->rows().rows)
      if (r.kind == kind && (cid.isEmpty() || r.cid() == cid) && (!lid || r.lid() == lid)) return r.id();
    return {};
  }
  void select(const QString& row_id) {
    if (row_id.isEmpty()) {
      real->tree()->selectionModel()->clear();
      return;
    }
    const QModelIndex at = real->tree_model().index_of(row_id);
    ASSERT_TRUE(at.isValid()) << row_id.toStdString();
    // visualRect() is in viewport coordinates, so the row has to be scrolled into view before its
    // centre is taken.
    real->tree()->scrollTo(at);
    QTest::mouseClick(real->tree()->viewport(), Qt::LeftButton, {}, real->tree()->visualRect(at).center());
    ASSERT_EQ(real->selected_row() ? real->selected_row()->id() : QString(), row_id);
  }

  ConnectionList* real = nullptr;
};

TEST_F(SelectionTest, FolderLabelAndExportOfEachKindOfRow) {
  open_tree();
  const QString all_rows = "fin acme c-own lone";
  // The label and base of a connection follow its first folder, not the row clicked: fin under
  // Customers / ACME still gives Dev / Finance. The literals are split after \x1F because a hex
  // escape takes in each hex digit that follows, such as the F of Finance or the A of ACME.
  const struct {
    const char* what;
    QString row;
    std::optional<QString> label;
    QString cids;
    QString base;
  } cases[] = {
      {"nothing selected", {}, std::nullopt, all_rows, ""},
      {"favourites header", row_of(RowKind::FavGroup), std::nullopt, all_rows, ""},
      {"top folder", "F|Dev", "Dev", "fin", "Dev"},
      {"inner folder", "F|Dev\x1F" "Finance", "Dev / Finance", "fin", "Dev/Finance"},
      {"folder shared with another", "F|Customers", "Customers", "acme fin", "Customers"},
      {"connection row in its second folder", "C|Customers\x1F" "ACME|fin", "Dev / Finance", "fin", "Dev/Finance"},
      {"favourite row", row_of(RowKind::Favorite, "fin"), "Dev / Finance", "fin", "Dev/Finance"},
      {"login row", row_of(RowKind::Profile, "fin", "l2"), "Dev / Finance", "fin", "Dev/Finance"},
      {"own connection", row_of(RowKind::Connection, "c-own"), "Mine", "c-own", "Mine"},
      {"folder of unfiled connections", "F|" + kOtherKey, std::nullopt, "lone", kOtherKey},
      {"unfiled connection", row_of(RowKind::Connection, "lone"), std::nullopt, "lone", kOtherKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.row);
    // Unfiled rows have no label, yet their export base is still kOtherKey.
    EXPECT_EQ(real->selected_folder_label(), c.label);
    const ExportChoice choice = export_choice(real->model(), real->selected_row());
    EXPECT_EQ(choice.cids.join(' '), c.cids);
    EXPECT_EQ(choice.base.join('/'), c.base);
  }
}

}  // namespace
