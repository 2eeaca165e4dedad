// The window built anew in another language or appearance: what it carries over (search,
// selection, open folders), what it ends (tour, menu, dialogs, bars, drag ghost), the two
// setters that rebuild only on a change, and the tour start's preparation of the list.
#include "details_fixture.h"
#include "platform/fake/fake_window_chrome.h"
#include "platform/window_chrome.h"
#include "ui/dialogs/dialog.h"
#include "ui/look/chrome.h"
#include "ui/look/command_button.h"
#include "ui/look/dropdown.h"
#include "ui/look/info_bar.h"
#include "ui/look/tooltip.h"
#include "ui/main/info_windows.h"
#include "ui/main/popup_host.h"
#include "ui/main/row_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>

#include <set>

namespace kelmarin::test {
namespace {

// Folders A (with the sub-folder Sub) and B, a favourite, a connection with two profiles
// and a recent login, and an own connection in the default folder.
QString rebuild_landscape(const QString& dir) {
  // Each item places its service in a folder by serviceid: s1 and s2 sit directly in A, s3 one
  // level deeper in Sub, s4 in B. To reach Gamma (s3) by hand, both A and Sub must be open, which
  // is what the folder tests rely on.
  const QString xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape>
<Workspaces><Workspace uuid="w" name="W">
<Node uuid="na" name="A"><Item uuid="i1" serviceid="s1"/><Item uuid="i2" serviceid="s2"/>
<Node uuid="ns" name="Sub"><Item uuid="i3" serviceid="s3"/></Node></Node>
<Node uuid="nb" name="B"><Item uuid="i4" serviceid="s4"/></Node>
</Workspace></Workspaces>
<Services>
<Service type="SAPGUI" uuid="s1" name="Alpha" systemid="ALP" server="h1:3200"/>
<Service type="SAPGUI" uuid="s2" name="Beta" systemid="BET" server="h2:3200"/>
<Service type="SAPGUI" uuid="s3" name="Gamma" systemid="GAM" server="h3:3200"/>
<Service type="SAPGUI" uuid="s4" name="Delta" systemid="DEL" server="h4:3200"/>
</Services>
</Landscape>
)";
  return write_landscape(dir, xml);
}

// Writes the two rebuild hooks into the fixture's log, so a test can check that both ran and in
// which order. The log is held by reference and must outlive the part.
class HookLog : public ShellPart {
 public:
  HookLog(WindowServices& s, QStringList& log) : ShellPart(s), log_(log) {}
  void before_rebuild() override { log_ << "before"; }
  void after_rebuild() override { log_ << "after"; }

 private:
  QStringList& log_;
};

// A real tour that also logs its starts and ends. Both overrides still call the base class, so
// running() and the stored tour_done flag behave as usual.
class TourLog : public QuickTour {
 public:
  TourLog(WindowServices& s, QStringList& log) : QuickTour(s), log_(log) {}
  void start() override {
    // The entry holds the selection at the moment the tour starts, not when it was asked for.
    // window_current must be set before the first start, because calling an empty std::function
    // throws.
    log_ << "tour on " + window_current();
    QuickTour::start();
  }
  void close() override {
    // Asked before the base class ends the tour, since running() is false afterwards. Closing an
    // idle tour therefore leaves no entry.
    if (running()) log_ << "tour closed";
    QuickTour::close();
  }
  std::function<QString()> window_current;

 private:
  QStringList& log_;
};

struct RebuildTest : DetailsTest {
  // Prepares only the data file. Each test opens the window itself, so a test can still store
  // other settings or profiles first.
  void SetUp() override {
    DetailsTest::SetUp();
    ConfigStore s(path);
    s.set_setting("landscape_path", rebuild_landscape(dir).toStdString());
    s.connections() = Json::parse(R"({"c-own": {"name": "Mine", "folder": "", "host": "h-own", "sid": "OWN"}})");
    // Gamma has two logins. g1 is the default and the one with a last connection, so the pair
    // s3/g1 has a row in Recent as well as one in the folder Sub. g2 is reached only by picking
    // its profile row.
    s.profiles() = Json::parse(R"({
      "s2": {"name": "Beta", "favorite": true, "logins": [{"id": "b1", "client": "100", "user": "BOB"}]},
      "s3": {"name": "Gamma", "default_login": "g1", "logins": [
        {"id": "g1", "client": "200", "user": "GINA", "last_connected": "01.02.2024 10:00"},
        {"id": "g2", "client": "300", "user": "GUS"}]}
    })");
    s.save();
  }

  // Opens the window with the real list and panel, Connect recorded.
  void open_real() {
    open_details();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // The same with the real openers and the tour recorded.
  void open_with_tour() {
    open_real();
    // Swapped in after the window is built, replacing the tour it came with. The lambda reads the
    // selection through the fixture each time it is called, so it stays right when the list
    // changes.
    auto t = std::make_unique<TourLog>(*window, log);
    t->window_current = [this] { return current(); };
    window->parts().tour = std::move(t);
    window->parts().windows = std::make_unique<SecondaryWindows>(*window);
  }
  void rebuild() {
    window->rebuild_ui();
    // The old widgets are deleted later, through the event queue. Running those deletions here
    // lets a test see at once, through a null QPointer, that a widget is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns the first row with this kind and text. The kind is needed because one name can stand
  // in several rows, as Gamma does in Recent and in its folder. Without a match the test is marked
  // failed and goes on with an empty id.
  QString row_id(const QString& text, RowKind kind) {
    for (const ListRow& r : real().rows().rows)
      if (r.kind == kind && r.text() == text) return r.id();
    ADD_FAILURE() << "no row " << text.toStdString();
    return {};
  }
  QString folder(const QString& name) { return row_id(name, RowKind::Folder); }
  bool is_open(const QString& id) { return tree()->isExpanded(index(id)); }
  void set_open(const QString& id, bool open) { tree()->setExpanded(index(id), open); }
  QStringList shown_rows() {
    QStringList out;
    for (const ListRow& r : real().rows().rows) out << r.id();
    return out;
  }
  // Gives "-" when nothing is selected and "?" when the selected index has no list row, so the two
  // cases read differently in a failed comparison.
  QString selected_row() {
    const QModelIndexList sel = tree()->selectionModel()->selectedRows();
    if (sel.isEmpty()) return "-";
    const ListRow* r = real().tree_model().row_at(sel.first());
    return r ? r->id() : "?";
  }
};

TEST_F(RebuildTest, WithoutASearchTheOpenFoldersAndTheSelectionComeBackAndSearchHasTheFocus) {
  open_real();
  set_open(folder("A"), true);
  set_open(folder("Sub"), true);
  set_open(folder("B"), false);
  // Uses g2, which is not the default login: a rebuild that restored only the connection would
  // come back with s3/g1 and fail the checks below.
  const QString profile = real().rows().rows[static_cast<size_t>(find_profile_row(real().rows(), "s3", "g2"))].id();
  click(profile);
  ASSERT_EQ(current(), "s3/g2");
  // QPointers turn null when their widget is destroyed, which proves that the tree and search box
  // were replaced and not just refilled.
  QPointer<QTreeView> old_tree = tree();
  QPointer<QLineEdit> old_search = window->search;

  rebuild();
  EXPECT_FALSE(old_tree);
  EXPECT_FALSE(old_search);
  ASSERT_NE(tree(), nullptr);
  EXPECT_TRUE(is_open(folder("A")));
  EXPECT_TRUE(is_open(folder("Sub")));
  EXPECT_FALSE(is_open(folder("B")));
  EXPECT_EQ(current(), "s3/g2");
  EXPECT_EQ(selected_row(), profile);
  EXPECT_EQ(window->parts().details->shown(), std::make_pair(QString("s3"), QString("g2")));
  EXPECT_EQ(QApplication::focusWidget(), window->search);

  // The row picked is selected again, not another row of the same pair (here Recent's).
  const QString in_folder = row_id("Gamma", RowKind::Connection);
  // Selects by row number, looked up from the row id, because the pair s3/g1 alone would not say
  // which of its two rows is meant.
  real().select_row(real().rows().by_id.value(in_folder));
  ASSERT_EQ(current(), "s3/g1");
  rebuild();
  EXPECT_EQ(selected_row(), in_folder);
}

TEST_F(RebuildTest, DuringASearchTheSameResultsShowAndClearingItReopensTheFoldersOfBefore) {
  open_real();
  set_open(folder("A"), true);
  // Sub is closed before the search, and the search for "gam" opens it. The rebuild then happens
  // in mid-search, so it has to carry the folder state from before the search; keeping what is
  // open at that moment would leave Sub open after Escape.
  set_open(folder("Sub"), false);
  type_into(window->search, "gam");
  const QStringList results = shown_rows();
  ASSERT_TRUE(is_open(folder("Sub")));  // a search opens the way to its matches

  rebuild();
  EXPECT_EQ(window->search->text(), "gam");
  EXPECT_EQ(shown_rows(), results);
  EXPECT_EQ(current(), "s3/g1");

  QTest::keyClick(window->search, Qt::Key_Escape);
  EXPECT_TRUE(window->search->text().isEmpty());
  EXPECT_TRUE(is_open(folder("A")));
  EXPECT_FALSE(is_open(folder("Sub")));
  EXPECT_FALSE(is_open(folder("B")));
}

TEST_F(RebuildTest, TheTourTheMenuTheBarsTheGhostAndOpenDialogsEndAndEveryPartHearsOfIt) {
  open_real();
  HookLog hooks(*window, log);  // a part made after the window reaches the hooks too
  // The window's own key shortcuts, before the tour's card brings its keys.
  const qsizetype keys = window->findChildren<QShortcut*>().size();
  window->parts().tour->start();
  window->popups().show_popup({PopupItem{"One"}}, window->mapToGlobal(QPoint(40, 40)), "main");
  QPointer<PopupMenu> menu = window->popups().popup();
  ASSERT_TRUE(menu);
  auto* bar = new InfoBar(window->centralWidget());
  window->root_grid->addWidget(bar, 3, 0);
  QPointer<InfoBar> update_bar = bar;
  QPointer<QWidget> ghost = new QWidget(window.get(), Qt::ToolTip | Qt::FramelessWindowHint);
  ghost->show();
  // Opened with open(), which returns at once, so the dialog is still up when the rebuild comes.
  QPointer<QDialog> dialog = new HelpDialog(*window);
  dialog->open();
  log.clear();

  rebuild();
  EXPECT_FALSE(window->parts().tour->running());
  // A tour ended by a rebuild counts as done, just like one the user closes.
  EXPECT_EQ(on_disk()["settings"]["tour_done"], true);
  EXPECT_FALSE(menu);
  EXPECT_EQ(window->popups().popup(), nullptr);
  EXPECT_FALSE(update_bar);
  EXPECT_FALSE(ghost);
  EXPECT_FALSE(dialog);
  // The same number as before the tour: the rebuild neither installs the window's shortcuts a
  // second time nor leaves the tour card's behind.
  EXPECT_EQ(window->findChildren<QShortcut*>().size(), keys);
  EXPECT_EQ(log, (QStringList{"before", "after"}));

  // The closing rules of menus stay installed once: the next menu closes on a press outside.
  ASSERT_TRUE(window->popups().popup_bindings());
  // The last argument names the menu's owner. After the press outside, popup_closed() must report
  // the same name.
  window->popups().show_popup({PopupItem{"Two"}}, window->mapToGlobal(QPoint(40, 40)), "main");
  ASSERT_NE(window->popups().popup(), nullptr);
  QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(window->popups().popup(), nullptr);
  EXPECT_EQ(window->popups().popup_closed()->first, "main");
}

TEST_F(RebuildTest, ASlotOfADialogOfTheWindowMayRebuildIt) {
  open_real();
  auto* d = new Dialog(window.get(), "t");
  QPointer<Dialog> guard = d;
  QString after;
  d->add_button("Go", [this, d, &after] {
    // Calls rebuild_ui() directly and not the fixture's rebuild(), which would also run the
    // pending deletions and could destroy the dialog while its own button's slot is still running.
    window->rebuild_ui();
    // Still standing until the events in hand are done.
    after = d->windowTitle();
  });
  d->open();
  QTest::mouseClick(d->findChildren<QAbstractButton*>().value(0), Qt::LeftButton);
  EXPECT_EQ(after, "t");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
  EXPECT_EQ(QApplication::focusWidget(), window->search);
}

// Every text the window shows, with its tooltips, headings and row texts.
QStringList window_texts(BrenvikApp& w) {
  QStringList out;
  for (QWidget* x : w.findChildren<QWidget*>()) {
    // After a language switch, widgets of the old build can still be children of the window until
    // their deletion runs. Counting them would report English texts the user no longer sees.
    if (leaving(x)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(x)) out << b->text();
    if (auto* l = qobject_cast<QLabel*>(x)) out << l->text();
    if (auto* l = qobject_cast<Label*>(x)) out << l->text();
    if (auto* c = qobject_cast<CommandButton*>(x)) out << c->text();
    if (auto* e = qobject_cast<QLineEdit*>(x)) out << e->placeholderText();
    if (auto* d = qobject_cast<Dropdown*>(x)) out << d->get() << d->menu->values();
    out << x->accessibleName();
    for (Tooltip* t : tooltips_of(x)) out << t->text();
  }
  // Headings and row texts live in the model and not in child widgets, so the loop above cannot
  // find them.
  if (QAbstractItemModel* m = w.parts().list->tree()->model()) {
    for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
    for (const ListRow& r : w.parts().list->rows().rows) out << r.text();
  }
  out.removeAll(QString());
  return out;
}

TEST_F(RebuildTest, SetUiLangAndSetThemeRebuildOnlyOnAChange) {
  open_real();
  // Made after the window is open, so the calls it records come from the setters below and not
  // from the start.
  platform::fake::FakeWindowChrome chrome;
  QSignalSpy rebuilt(window.get(), &BrenvikApp::ui_rebuilt);
  ConfigStore s(path);
  const QByteArray bytes = read_file(path);
  // Equal bytes alone would not show that nothing was saved, as writing the same content again
  // leaves them equal. The time stamp shows the file was not touched.
  const QDateTime stamp = QFileInfo(path).lastModified();
  window->set_ui_lang("system");  // the default stands for an absent setting
  window->set_theme("dark");
  EXPECT_EQ(rebuilt.count(), 0);
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
  EXPECT_TRUE(chrome.calls.isEmpty());

  window->set_ui_lang("de");
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(on_disk()["settings"]["ui_lang"], "de");
  EXPECT_EQ(LANG(), "de");
  const TextTable& en = text_table("en");
  const TextTable& de = text_table("de");
  // A text counts as English only if its key has a different German text and no German entry uses
  // the same words. If both tables say "Status" for some key, finding "Status" in the window
  // proves nothing, so it is left out.
  std::set<QString> german_values, english_only;
  for (const auto& [key, text] : de) german_values.insert(text);
  for (const auto& [key, text] : en)
    if (de.count(key) && de.at(key) != text && !german_values.count(text)) english_only.insert(text);
  const QStringList texts = window_texts(*window);
  for (const QString& t : texts) EXPECT_FALSE(english_only.count(t)) << "still English: " << t.toStdString();
  // The counterpart to the check above, which an empty window would pass too. T() already answers
  // in German here, so these texts must be found in their German form.
  for (const char* key : {"cmd_new", "search_ph_short", "tab_login", "btn_connect", "tip_settings", "fav_group"})
    EXPECT_TRUE(texts.contains(T(key))) << key;

  // Drops what the language rebuild sent, so the calls checked below belong to the theme change.
  chrome.calls.clear();
  window->set_theme("light");
  EXPECT_EQ(rebuilt.count(), 2);
  EXPECT_EQ(on_disk()["settings"]["theme"], "light");
  EXPECT_FALSE(is_dark());
  const quintptr handle = static_cast<quintptr>(window->winId());
  // Handle, attribute and value must all match in one call; its place among the other calls does
  // not matter.
  const auto sent = [&](int attribute, qint32 value) {
    return chrome.calls.contains(platform::fake::FakeWindowChrome::Call{handle, attribute, value});
  };
  EXPECT_TRUE(sent(platform::DWMWA_USE_IMMERSIVE_DARK_MODE, 0));
  EXPECT_TRUE(sent(platform::DWMWA_CAPTION_COLOR, static_cast<qint32>(colorref(BRAND("bg").pick(false)))));
  EXPECT_TRUE(sent(platform::DWMWA_TEXT_COLOR, static_cast<qint32>(colorref(BRAND("text").pick(false)))));
  // The appearance mode belongs to the whole process and outlives this window, so it is put back
  // to dark for the tests that follow.
  set_appearance_mode("dark");
}

// The window before and after switching to German, then to the light theme; run once with
// QT_SCALE_FACTOR=2 for 200 %.
TEST_F(RebuildTest, ScreenshotsBeforeAndAfterTheSwitches) {
  open_real();
  set_open(folder("A"), true);
  click(row_id("Gamma", RowKind::Connection));
  const QString shots = binary_dir() + "/screenshots";
  QDir().mkpath(shots);
  // The scale becomes part of the file name, so a run at 2 writes rebuild_before_x2.png beside
  // rebuild_before_x1.png instead of over it.
  const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
  const auto shoot = [&](const char* name) {
    // Real time, not the manual clock: the event loop has to run so that the new widgets are laid
    // out and painted before the grab.
    QTest::qWait(30);
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/rebuild_%1_x%2.png").arg(name, scale)));
  };
  shoot("before");
  window->set_ui_lang("de");
  shoot("german");
  window->set_theme("light");
  shoot("german_light");
  // The selection has survived two rebuilds in a row.
  EXPECT_EQ(current(), "s3/g1");
  set_appearance_mode("dark");
}

TEST_F(RebuildTest, F1OpensHelpAndTheKeyGoesNoFurther) {
  open_real();
  window->parts().windows = std::make_unique<SecondaryWindows>(*window);
  int keys_in_search = 0;
  // An event filter sees events before the search box does. It returns false, so it counts F1
  // without swallowing it; a count of 0 means the key was used up before it reached the box.
  struct Counter : QObject {
    int& n;
    explicit Counter(int& c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) ++n;
      return false;
    }
  } counter(keys_in_search);
  window->search->installEventFilter(&counter);
  QTest::keyClick(window->search, Qt::Key_F1);
  EXPECT_EQ(window->findChildren<HelpDialog*>().size(), 1);
  EXPECT_EQ(keys_in_search, 0);
  window->search->removeEventFilter(&counter);
  // Each request makes a window of its own.
  window->parts().windows->open_help();
  EXPECT_EQ(window->findChildren<HelpDialog*>().size(), 2);
}

TEST_F(RebuildTest, StartTourSelectsTheFirstWholeConnectionWhenNoneIsCurrent) {
  struct Case {
    const char* name;
    const char* profiles;
    std::optional<std::pair<QString, QString>> current;
    QString expect;  // current connection and login when the tour starts
    RowKind kind;    // of the selected row
  };
  // In the first case s2 is a favourite, yet the selected s4/d2 must stay. In the third, s3 has a
  // Recent row but no favourite exists, so the choice falls on the connection s1, which has no
  // login and reads "s1/-".
  const Case cases[] = {
      {"a current connection keeps its selection",
       R"({"s2": {"favorite": true, "logins": [{"id": "b1"}]}, "s4": {"logins": [{"id": "d1"}, {"id": "d2"}]}})",
       std::make_pair(QString("s4"), QString("d2")), "s4/d2", RowKind::Profile},
      {"the first favourite", R"({"s2": {"favorite": true, "logins": [{"id": "b1"}]}})", std::nullopt, "s2/b1",
       RowKind::Favorite},
      {"never a recent row",
       R"({"s3": {"logins": [{"id": "g1", "last_connected": "01.02.2024 10:00"}]}})", std::nullopt, "s1/-",
       RowKind::Connection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ConfigStore s(path);
      s.profiles() = Json::parse(c.profiles);
      s.save();
    }
    open_with_tour();
    if (c.current) real().select_conn(c.current->first, c.current->second);
    // Moves the view away from the top, so that the visibility check below tests the scrolling
    // done by start_tour() wherever the chosen row is further up.
    tree()->scrollToBottom();
    log.clear();

    window->parts().windows->start_tour();
    // Checked before the clock moves: the selection is made at once, while the tour itself starts
    // later.
    EXPECT_EQ(current(), c.expect);
    const QModelIndexList sel = tree()->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(real().tree_model().row_at(sel.first())->kind, c.kind);
    EXPECT_TRUE(tree()->viewport()->rect().intersects(tree()->visualRect(sel.first())));
    // The tour starts exactly 450 ms after the request: at 449 the log is still empty, and one
    // more millisecond brings the entry.
    advance_clock_for_testing(449);
    EXPECT_TRUE(log.isEmpty());
    advance_clock_for_testing(1);
    EXPECT_EQ(log, QStringList{"tour on " + c.expect});
    // Closes the window before the next case writes its own profiles, so each case starts from the
    // file with a new window.
    window.reset();
  }
}

TEST_F(RebuildTest, StartTourOnAnEmptyListAndASecondStartClosesTheRunningTourFirst) {
  {
    ConfigStore s(path);
    // Points at a landscape file that does not exist. With the own connections emptied as well,
    // the list has nothing to select.
    s.set_setting("landscape_path", (dir + "/none.xml").toStdString());
    s.connections() = Json::object();
    s.save();
  }
  open_with_tour();
  boxes.calls.clear();
  log.clear();
  window->parts().windows->start_tour();
  EXPECT_EQ(current(), "-/-");
  advance_clock_for_testing(450);
  EXPECT_EQ(log, QStringList{"tour on -/-"});
  window->parts().windows->start_tour();
  advance_clock_for_testing(450);
  // "tour closed" stands before the second "tour on", so the running tour was ended ahead of the
  // new start. Had QuickTour::start() done the closing, the entry would come last, since TourLog
  // logs the start before calling it.
  EXPECT_EQ(log, (QStringList{"tour on -/-", "tour closed", "tour on -/-"}));
}

// On a list not yet shown, a style sheet set after the heading font put the window's font
// back, so the heading row came up taller at start-up than after a rebuild.
TEST_F(RebuildTest, TheHeadingRowLooksTheSameAtStartUpAsAfterARebuild) {
  open_real();
  // Copied before the rebuild, which destroys this tree and its header.
  const QFont start_font = tree()->header()->font();
  const int start_height = tree()->header()->sizeHint().height();
  rebuild();
  EXPECT_EQ(tree()->header()->font().toString(), start_font.toString());
  EXPECT_EQ(tree()->header()->sizeHint().height(), start_height);
  // Start and rebuild could agree on a wrong font, so the size itself is checked too.
  EXPECT_EQ(start_font.pointSize(), 9);
}

}  // namespace
}  // namespace kelmarin::test
