// The folder lookups of exports and team packages on a model merged from a landscape and
// own connections: the folders of a connection, the connections under a folder and the
// folder text relative to an exported folder.
#include "app/constants.h"
#include "app/texts.h"
#include "data/records.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_model.h"

#include <gtest/gtest.h>

using namespace kelmarin;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const FolderPath kOther{NO_FOLDER};

// Landscape: Customers/ACME {a}, Customers/ACME/PRD {b, x}, Customers 2 {c}, A/PRD {d},
// B/PRD {e, x}, Empty {}, Other {u}. Own: c-1 in "Customers / ACME / PRD".
ConnectionModel sample() {
  LandscapeRead r;
  for (const char* id : {"a", "b", "c", "d", "e", "x", "u"}) {
    LandscapeService s;
    s.id = QString::fromLatin1(id);
    s.name = s.id.toUpper();
    s.sid = QStringLiteral("S") + s.id.toUpper();
    r.service_index.insert(s.id, r.services.size());
    r.services << s;
  }
  const std::vector<std::pair<FolderPath, QStringList>> folders = {
      {{"Customers"}, {}},          {{"Customers", "ACME"}, {"a"}}, {{"Customers", "ACME", "PRD"}, {"b", "x"}},
      {{"Customers 2"}, {"c"}},     {{"A"}, {}},                    {{"A", "PRD"}, {"d"}},
      {{"B"}, {}},                  {{"B", "PRD"}, {"e", "x"}},     {{"Empty"}, {}},
      {kOther, {"u"}},
  };
  for (const auto& [path, ids] : folders) {
    r.folder_order << path;
    r.folder_items.insert(path, ids);
  }
  const Json own = Json::parse(R"({"c-1": {"name": "Own", "sid": "OWN", "folder": "Customers / ACME / PRD"}})");
  return build_connection_model(&r, own);
}

class ConnPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_ui_language(QStringLiteral("en")); }
};

TEST_F(ConnPathsTest, ConnPathsFollowTheFoldersOfTheModel) {
  const ConnectionModel m = sample();
  EXPECT_EQ(conn_paths(m, "x"), (std::vector<FolderPath>{{"Customers", "ACME", "PRD"}, {"B", "PRD"}}));
  EXPECT_EQ(conn_paths(m, "u"), std::vector<FolderPath>{kOther});
  EXPECT_EQ(conn_paths(m, "c-1"), (std::vector<FolderPath>{{"Customers", "ACME", "PRD"}}));
  EXPECT_TRUE(conn_paths(m, "missing").empty());

  // The index gathered once gives the same for every connection.
  const ConnPaths index(m);
  for (const ConnectionEntry& e : m.entries) EXPECT_EQ(index.of(e.id), conn_paths(m, e.id)) << e.id.toStdString();
  EXPECT_TRUE(index.of("missing").empty());
}

TEST_F(ConnPathsTest, ConnsUnderComparesNamesAndListsEachOnce) {
  const ConnectionModel m = sample();
  const struct {
    FolderPath base;
    QStringList ids;
  } cases[] = {
      // The own connection joins its landscape folder; Other comes last.
      {{}, {"a", "b", "x", "c-1", "c", "d", "e", "u"}},
      {{"Customers"}, {"a", "b", "x", "c-1"}},  // not "Customers 2"
      {{"Customers", "ACME", "PRD"}, {"b", "x", "c-1"}},
      {{"B"}, {"e", "x"}},
      {{"Cust"}, {}},  // a prefix only as text
      {{"Empty"}, {}},
      {kOther, {"u"}},
      {{"Customers", "ACME", "PRD", "Deeper"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(conns_under(m, c.base), c.ids) << c.base.join('/').toStdString();
}

TEST_F(ConnPathsTest, RelFolderKeepsTheExportedFolderAndDropsItsAncestors) {
  const ConnectionModel m = sample();
  const ConnPaths index(m);
  const struct {
    const char* cid;
    FolderPath base;
    QString text;
  } cases[] = {
      {"a", {"Customers", "ACME"}, "ACME"},
      {"b", {"Customers", "ACME"}, "ACME / PRD"},
      {"b", {"Customers"}, "Customers / ACME / PRD"},
      {"b", {}, "PRD"},  // everything: the innermost name only
      {"d", {}, "PRD"},
      {"e", {}, "PRD"},
      {"x", {"B"}, "B / PRD"},  // its first folder under the base, not its first folder
      {"x", {}, "PRD"},
      {"x", {"Customers 2"}, "PRD"},  // no folder under the base
      {"u", kOther, ""},              // unfiled
      {"u", {}, ""},
      {"missing", {"Customers"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.rel_folder(c.cid, c.base), c.text) << c.cid << " " << c.base.join('/').toStdString();
    EXPECT_EQ(rel_folder(conn_paths(m, c.cid), c.base), c.text) << c.cid;
  }
  // A deeper path below a base several names long.
  EXPECT_EQ(rel_folder({{"Customers", "ACME", "PRD", "Basis"}}, {"Customers", "ACME"}), "ACME / PRD / Basis");
}

}  // namespace
