// The connection list in the main window, driven by real key and mouse events: reloads
// with their boxes and status texts, and which row stays selected across rebuilds.
#include "shell_fixture.h"
#include "ui/look/theme.h"
#include "ui/main/connection_list.h"

#include "app/paths.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

using namespace kelmarin;

namespace {

using O = std::optional<QString>;

// Runs the real list inside a real window and watches three things: the selected tree row, the
// list's current connection and login, and the calls made to the details panel. A test first
// writes its landscape, then open_list stores the data file and opens the window, and start comes
// after that. Message boxes are replaced by a recorder that must exist before the window starts.
// This helper flattens a connection and login pair into one text, with "-" for a missing part, so
// that expectations stay short.
QString pair_text(const O& cid, const O& lid) { return cid.value_or("-") + "/" + lid.value_or("-"); }

class DetailsLog : public DetailsPanel {
 public:
  DetailsLog(WindowServices& s, QStringList& shown) : DetailsPanel(s), shown_(shown) {}
  // Only records the call and does not pass it to the base class, so the panel's own display is
  // not exercised here. Entries land in the fixture's list through the reference.
  void show_details(const O& cid, const O& lid) override { shown_ << pair_text(cid, lid); }

 private:
  QStringList& shown_;
};

// Boxes that note what the list showed when they came up.
class NotingBoxes final : public MessageBoxes {
 public:
  // Registers itself as the receiver of boxes, so it has to be created before the action that may
  // raise one; the destructor unregisters it.
  explicit NotingBoxes(std::function<QString()> note) : note_(std::move(note)) { set_boxes(this); }
  ~NotingBoxes() override { set_boxes(nullptr); }
  // The note is taken at the moment the box comes up, which lets a test prove what the list held
  // before the reload went on.
  void show(QWidget*, BoxKind, const QString& text) override { calls << "box " + note_() + ": " + text; }
  bool ask_yes_no(QWidget*, const QString& text) override {
    calls << "ask " + note_() + ": " + text;
    return yes;
  }
  QStringList calls;
  // The answer given to every question; a test that wants the yes branch sets it first.
  bool yes = false;

 private:
  std::function<QString()> note_;
};

// A landscape of one workspace with one node, `fillers` services in it before "Dev".
QString write_landscape(const QString& dir, int fillers = 0) {
  QString items, services;
  // Writes both halves of a connection: the item that places it in the node and the service it
  // refers to by the same id.
  auto add = [&](const QString& id, const QString& name, const QString& sid) {
    items += QStringLiteral("<Item uuid=\"i-%1\" serviceid=\"%1\"/>\n").arg(id);
    services +=
        QStringLiteral("<Service type=\"SAPGUI\" uuid=\"%1\" name=\"%2\" systemid=\"%3\" server=\"h-%3:3200\"/>\n")
            .arg(id, name, sid);
  };
  add("s1", "Prod", "PRD");
  add("s3", "A", "AAA");
  // Fillers go ahead of "Dev" so that its row ends up far below the visible part of the tree.
  for (int i = 0; i < fillers; ++i) add(QStringLiteral("f%1").arg(i), QStringLiteral("Filler %1").arg(i), "FIL");
  add("s2", "Dev", "DEV");
  const QString xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Landscape>\n<Workspaces>\n"
      "<Workspace uuid=\"w\" name=\"W\">\n<Node uuid=\"n\" name=\"N\">\n" +
      items + "</Node>\n</Workspace>\n</Workspaces>\n<Services>\n" + services + "</Services>\n</Landscape>\n";
  return test::write_landscape(dir, xml);
}

struct ListTest : test::ShellTest {
  // A data file with own connections and profiles, the landscape at `landscape` (empty:
  // none), then the window with the real list and a details panel that notes each call.
  void open_list(const QString& landscape, int fillers = 0) {
    {
      // The store lives in its own block and is saved before the window opens, so the window
      // starts from this data. In it s1 has a default login that is not its first, only s2 has a
      // last connection time, and the own connections have no logins.
      ConfigStore s(path);
      if (!landscape.isEmpty()) s.set_setting("landscape_path", landscape.toStdString());
      s.connections() = Json::parse(R"({
        "c-a": {"name": "a", "folder": "Mine", "host": "h-a"},
        "c-b": {"name": "b", "folder": "Mine", "host": "h-b"}
      })");
      s.profiles() = Json::parse(R"({
        "s1": {"favorite": true, "default_login": "l2", "logins": [
          {"id": "l1", "client": "100", "user": "ALICE"}, {"id": "l2", "client": "200", "user": "BOB"}]},
        "s2": {"logins": [{"id": "m1", "client": "300", "user": "CAROL", "last_ts": "2024-01-01T10:00:00"}]},
        "s3": {"favorite": true},
        "c-a": {"favorite": true},
        "c-b": {"favorite": true}
      })");
      s.save();
    }
    (void)fillers;
    open();
    ShellParts& p = window->parts();
    // The recording panel is put in place before the real list is created and the window shown.
    p.details = std::make_unique<DetailsLog>(*window, shown);
    real = use_real_list();
    window->show();
    // Key events and focus changes need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  QTreeView* tree() const { return real->tree(); }
  // What the tree highlights, as a row id. It is kept apart from current(), which asks the list
  // itself, because a connection row can be selected while a non-default login is current.
  QString selected() const {
    const QModelIndexList sel = tree()->selectionModel()->selectedRows();
    return sel.isEmpty() ? QString() : sel.first().data(ConnectionTreeModel::RowIdRole).toString();
  }
  QString current() const { return pair_text(real->current_id(), real->current_lid()); }
  void click(const QString& row_id) {
    const QModelIndex at = real->tree_model().index_of(row_id);
    ASSERT_TRUE(at.isValid()) << row_id.toStdString();
    // A row outside the viewport has no clickable spot, so it is scrolled into view before its
    // rectangle is read.
    tree()->scrollTo(at);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(at).center());
  }
  // Adds to whatever the box already holds; clear it first for a fresh search. Each character is
  // its own key event and so its own search.
  void type(const QString& text) {
    window->search->setFocus();
    QTest::keyClicks(window->search, text);
  }
  QStringList children(const QString& row_id) const {
    QStringList out;
    const ConnectionTreeModel& m = real->tree_model();
    const QModelIndex parent = m.index_of(row_id);
    for (int r = 0; r < m.rowCount(parent); ++r)
      out << m.index(r, 0, parent).data(ConnectionTreeModel::RowIdRole).toString();
    return out;
  }

  ConnectionList* real = nullptr;
  QStringList shown;
};

// Folder levels are joined by the character 0x1F. The hex escape ends here because N is not a hex
// digit; a name starting with A to F would be swallowed by it.
const QString kNode = "W\x1FN";

TEST_F(ListTest, SelectionAcrossRebuilds) {
  open_list(write_landscape(dir, 60));
  start();
  // Three named services, 60 fillers and two own connections make 65.
  ASSERT_EQ(real->model().entries.size(), 65u);
  // Favourites by name whatever the case, equal names in model order: A (landscape), a, b.
  EXPECT_EQ(children("G|FAV"), QStringList({"V|s3", "V|c-a", "V|c-b", "V|s1"}));
  // The node has to be open, or the rows inside it could not be seen or scrolled to.
  real->open_iids() = {"F|W", "F|" + kNode};  // as a capture of the open rows would leave them

  // The steps build on one another: each starts from the selection, search text and open rows the
  // one before left behind, so they cannot be reordered.
  struct Step {
    const char* name;
    std::function<void()> act;
    QString selected;
    QString current;
    QStringList shown;  // details calls this step made
  };
  const Step steps[] = {
      {"start: nothing selected, the panel empty", [] {}, "", "-/-", {}},
      {"click a favourite", [&] { click("V|s1"); }, "V|s1", "s1/l2", {"s1/l2"}},
      {"open it with the arrow key", [&] { QTest::keyClick(tree(), Qt::Key_Right); }, "V|s1", "s1/l2", {}},
      {"click a non-default profile", [&] { click("V|s1|L|l1"); }, "V|s1|L|l1", "s1/l1", {"s1/l1"}},
      {"F5: the profile row survives", [&] { QTest::keyClick(tree(), Qt::Key_F5); }, "V|s1|L|l1", "s1/l1", {"s1/l1"}},
      {"the connection row keeps a non-default login",
       [&] {
         // The click makes the default l2 current, then l1 is chosen without moving the selection.
         // The rebuild must keep both: the connection row and l1.
         click("V|s1");
         real->set_current(QStringLiteral("s1"), QStringLiteral("l1"));  // the panel's profile choice
         real->refresh_list();
       },
       "V|s1",
       "s1/l1",
       {"s1/l2", "s1/l1"}},
      {"a blank search is no search", [&] { type("   "); }, "V|s1", "s1/l1", {"s1/l1", "s1/l1", "s1/l1"}},
      {"no match empties the panel",
       [&] {
         // Two letters are typed, and two empty details calls are expected.
         window->search->clear();
         type("zz");
       },
       "",
       "-/-",
       {"-/-", "-/-"}},
      {"clearing a search that matched nothing",
       [&] { QTest::keyClick(window->search, Qt::Key_Escape); },
       "",
       "-/-",
       {"-/-"}},
      {"a search with nothing current takes the first profile of a partial match",
       [&] {
         // Pasting delivers the whole text as one edit, so the choice is made while nothing is
         // current. "alice" fits only l1, so that profile row wins over the default l2.
         QGuiApplication::clipboard()->setText("prd alice");
         window->search->setFocus();
         QTest::keyClick(window->search, Qt::Key_V, Qt::ControlModifier);
       },
       "V|s1|L|l1",
       "s1/l1",
       {"s1/l1"}},
      {"a search without the current connection takes its first match",
       [&] {
         window->search->clear();
         type("dev");
       },
       "C|" + kNode + "|s2",
       "s2/m1",
       {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const qsizetype before = shown.size();
    s.act();
    // Lets queued events finish before the results are compared.
    QApplication::processEvents();
    EXPECT_EQ(selected(), s.selected);
    EXPECT_EQ(current(), s.current);
    // An empty list means the calls are not checked for this step, not that none were made.
    if (!s.shown.isEmpty()) {
      EXPECT_EQ(shown.mid(before), s.shown);
    }
  }
  // While searching the selection is scrolled into view.
  const QModelIndex dev = real->tree_model().index_of("C|" + kNode + "|s2");
  EXPECT_TRUE(tree()->viewport()->rect().intersects(tree()->visualRect(dev)));

  // Clearing keeps the row selected without scrolling to it: it sits below 60 others.
  QTest::keyClick(window->search, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(selected(), "C|" + kNode + "|s2");
  EXPECT_EQ(current(), "s2/m1");
  EXPECT_EQ(tree()->verticalScrollBar()->value(), 0);
  // The index is looked up again because clearing the search rebuilt the rows, and an index from
  // before a model reset is no longer valid.
  EXPECT_FALSE(
      tree()->viewport()->rect().intersects(tree()->visualRect(real->tree_model().index_of("C|" + kNode + "|s2"))));

  // The current own connection is deleted: nothing is selected and the panel is empty.
  click("V|c-b");
  EXPECT_EQ(current(), "c-b/-");
  // Removed straight from the store, so the list learns of it only through the reload that F5
  // triggers.
  window->store().connections().erase("c-b");
  QTest::keyClick(tree(), Qt::Key_F5);
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(current(), "-/-");
  EXPECT_EQ(shown.last(), "-/-");
}

TEST_F(ListTest, BrokenLandscapeShowsTheBoxFirstThenTheOwnConnections) {
  const QString bad = dir + "/SAPUILandscape.xml";
  test::write_file(bad, "<Landscape><Services>");
  // The lambda reads the list pointer when a box appears, not now; at this point it is still null
  // and open_list sets it later.
  NotingBoxes noted([this] { return QString::number(real->tree_model().rowCount()); });
  open_list(bad);
  start();
  ASSERT_EQ(noted.calls.size(), 1);  // no question
  // The zero is the row count noted by the box: at startup it appears before any rows are filled
  // in.
  EXPECT_TRUE(noted.calls[0].startsWith("box 0: The landscape file is not valid XML and could not be read:\n" + bad))
      << noted.calls[0].toStdString();
  EXPECT_EQ(real->model().entries.size(), 2u);
  EXPECT_EQ(children("F|Mine"), QStringList({"C|Mine|c-a", "C|Mine|c-b"}));
  EXPECT_FALSE(real->unboxed_load_problem());  // the box told it

  // A landscape read once, then broken: on F5 the box comes while the old rows still show.
  write_landscape(dir);
  QTest::keyClick(window.get(), Qt::Key_F5);
  ASSERT_EQ(real->tree_model().rowCount(), 4);  // Favorites, Recent, W, Mine
  test::write_file(bad, "<Landscape><Services>");
  QTest::keyClick(window.get(), Qt::Key_F5);
  ASSERT_EQ(noted.calls.size(), 2);
  EXPECT_TRUE(noted.calls[1].startsWith("box 4: "));
  // Recent vanishes with the landscape because s2, the only connection with a last connection
  // time, came from it.
  EXPECT_EQ(real->tree_model().rowCount(), 2);  // Favorites and Mine
  EXPECT_EQ(real->model().entries.size(), 2u);
  EXPECT_TRUE(window->status_line().error());
  EXPECT_TRUE(window->status_line().text().startsWith("SAPUILandscape.xml could not be read: "));
  EXPECT_TRUE(window->status_line().text().endsWith("  \u2022  2 Kelmarin connections"));
}

TEST_F(ListTest, NoLandscapeAtStartAsksAboutTheSettingsButF5DoesNot) {
  NotingBoxes noted([] { return QString(); });
  // Answering yes must lead to the settings, which the log check below confirms.
  noted.yes = true;
  open_list(QString());
  start();
  const QString question = T(QStringLiteral("ask_open_settings_xml"), {{QStringLiteral("p"), DEFAULT_LANDSCAPE()}});
  EXPECT_EQ(noted.calls, QStringList({"ask : " + question}));
  EXPECT_TRUE(log.contains("settings"));
  EXPECT_EQ(real->model().entries.size(), 2u);

  QTest::keyClick(window.get(), Qt::Key_F5);
  EXPECT_EQ(noted.calls.size(), 1);
  EXPECT_EQ(window->status_line().text(), "SAPUILandscape.xml not found  \u2022  2 Kelmarin connections");
  EXPECT_TRUE(window->status_line().error());
  // No box reported the problem on F5, so the list still offers it as untold, unlike the broken
  // file above, where the box had.
  EXPECT_EQ(real->unboxed_load_problem(), window->status_line().text());
}

TEST_F(ListTest, HintFollowsTheModelAndTheUserNames) {
  open_list(QString());
  start();
  EXPECT_EQ(real->hint_key(), "");  // ALICE, BOB and CAROL are users
  // Indexing a profile that has no "logins" adds a null entry, over which the inner loop runs zero
  // times.
  for (auto& [cid, profile] : window->store().profiles().items())
    for (Json& l : profile["logins"]) l["user"] = "";
  // The hint follows the store directly; no reload is needed after the user names are emptied.
  EXPECT_EQ(real->hint_key(), "hint_start");
  window->store().set_setting("hint_dismissed", true);
  EXPECT_EQ(real->hint_key(), "");
  window->store().connections() = Json::object();
  real->reload_landscape();
  // With no connections left the hint for an empty list appears even though the start hint was
  // dismissed.
  EXPECT_EQ(real->hint_key(), "hint_empty");
}

TEST_F(ListTest, EveryRealLandscapeLoadsIntoTheList) {
  open_list(QString());
  const QDir dir(test::shared_testdata_dir() + "/landscapes");
  for (const QString& f : dir.entryList({"*.xml"}, QDir::Files)) {
    SCOPED_TRACE(f.toStdString());
    // The path is changed in the store and the reload called directly, so one window serves all
    // the files.
    window->store().set_setting("landscape_path", dir.filePath(f).toStdString());
    real->reload_landscape();
    EXPECT_FALSE(window->status_line().error()) << window->status_line().text().toStdString();
    EXPECT_TRUE(window->status_line().text().contains(" SAP Logon + 2 Kelmarin connections loaded"));
    EXPECT_EQ(real->count_text(), QStringLiteral("%1 connections").arg(real->model().entries.size()));
    // A connection may have several rows, such as a favourite, a folder entry and its profiles, so
    // the row map can only be as large as the model or larger.
    EXPECT_GE(real->rows().iid_map.size(), real->model().entries.size());
  }
}

}  // namespace

namespace {

TEST_F(ListTest, ScreenshotsOfTheFilledList) {
  for (const char* theme : {"light", "dark"}) {
    open_list(write_landscape(dir, 8));
    // The theme is set both in the store and as the active mode before the window starts.
    window->store().set_setting("theme", theme);
    set_appearance_mode(theme);
    start();
    // The connection row is opened too, since the profile row clicked next is its child.
    real->open_iids() = {"F|W", "F|" + kNode, "C|" + kNode + "|s1"};
    real->refresh_list();
    click("C|" + kNode + "|s1|L|l1");
    EXPECT_EQ(selected(), "C|" + kNode + "|s1|L|l1");
    QTest::qWait(30);
    const QString shots = test::binary_dir() + "/screenshots";
    QDir().mkpath(shots);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/list_%1_x%2.png").arg(theme, scale)));
    // Closes this window so that the next theme starts with a new one.
    window.reset();
  }
  // The mode is not tied to the window, so it is set to a fixed value for whatever runs next.
  set_appearance_mode("dark");
}

}  // namespace
