// The connection list card driven by real events: the handler chains of a press, the
// selection strip following scrolls and folders, the columns, the context keys, the wheel,
// the rows kept open across searches and the list's colours when the system switches.
#include "shell_fixture.h"
#include "platform/fake/fake_window_chrome.h"
#include "ui/look/theme.h"
#include "ui/main/connection_list.h"
#include "ui/main/connection_tree.h"
#include "ui/main/list_delegate.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace kelmarin;

namespace {

// One workspace "W" with a node "N": `count` services in the node, two in the workspace.
QString landscape_file(const QString& dir, int count) {
  // service() adds an Item to the folder string it is given and the matching Service to the common
  // list, so both ends of the reference share one id. With count 3 the node holds n0, n1 and n2,
  // all with system id NOD, next to t1 (TOP) and t2 (TWO) in the workspace.
  QString node, top, services;
  auto service = [&](QString& into, const QString& id, const QString& sid) {
    into += QStringLiteral("<Item uuid=\"i-%1\" serviceid=\"%1\"/>").arg(id);
    services +=
        QStringLiteral("<Service type=\"SAPGUI\" uuid=\"%1\" name=\"System %1\" systemid=\"%2\"/>").arg(id, sid);
  };
  service(top, "t1", "TOP");
  service(top, "t2", "TWO");
  for (int i = 0; i < count; ++i) service(node, QStringLiteral("n%1").arg(i), "NOD");
  const QString xml = "<?xml version=\"1.0\"?><Landscape><Workspaces><Workspace uuid=\"w\" name=\"W\">" + top +
                      "<Node uuid=\"n\" name=\"N\">" + node + "</Node></Workspace></Workspaces><Services>" + services +
                      "</Services></Landscape>";
  const QString path = dir + "/landscape.xml";
  test::write_file(path, xml.toUtf8());
  return path;
}

// Folder names in a row id are joined by \x1F. The literal needs no split here, as N is not a hex
// digit and ends the escape.
const QString kNodeRow = "F|W\x1FN";

// open_card() has to come first in a test: until then `real` is null and the helpers dereference
// it. Rows are addressed by id and not by a stored index, so a test can go on after the list is
// rebuilt.
struct CardTest : test::ShellTest {
  void open_card(int count = 80) {
    {
      // The block closes this store before open(); settings a test saved earlier in the same file,
      // such as the theme, are kept.
      ConfigStore s(path);
      s.set_setting("landscape_path", landscape_file(dir, count).toStdString());
      s.set_setting("hint_dismissed", true);
      s.profiles() = Json::parse(R"({"t1": {"favorite": true, "logins": [
          {"id": "a", "client": "100", "user": "U1"}, {"id": "b", "client": "200", "user": "U2"}]}})");
      s.save();
    }
    open();
    real = use_real_list();
    window->resize(1100, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    start();
    real->apply_theme();
    ASSERT_TRUE(tree());
    QApplication::processEvents();
  }
  ConnectionTree* tree() const { return real->tree(); }
  QModelIndex at(const QString& id) const { return real->tree_model().index_of(id); }
  QString selected() const {
    const QModelIndexList sel = tree()->selectionModel()->selectedRows();
    return sel.isEmpty() ? QString() : sel.first().data(ConnectionTreeModel::RowIdRole).toString();
  }
  QPoint cell(const QString& id, int column) const {
    tree()->scrollTo(at(id));
    const QRect r = tree()->visualRect(at(id).siblingAtColumn(column));
    return r.center();
  }
  // The strip where it should be for the selected row, or hidden when that has no box.
  void expect_strip_on_selection(const char* what) const {
    SCOPED_TRACE(what);
    // row_box() is empty when the row has no place in the viewport, for example when scrolled out
    // or inside a closed folder; then the strip has to be hidden.
    const std::optional<QRect> box = tree()->row_box(at(selected()));
    ASSERT_EQ(tree()->sel_bar()->isVisible(), box.has_value());
    if (box) {
      EXPECT_EQ(tree()->sel_bar()->geometry(), *strip_box(box));
    }
  }
  void wheel(int notches, QWidget* target = nullptr) {
    QWidget* w = target ? target : tree()->viewport();
    const QPointF pos = w->rect().center();
    // A notch is 120 units of angle delta, and a negative value scrolls down: wheel(3) sends -360,
    // while wheel(-1) sends +120 and scrolls up.
    QWheelEvent e(pos, w->mapToGlobal(pos), {}, QPoint(0, -120 * notches), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }

  ConnectionList* real = nullptr;
};

// on_click runs before dnd_press, and returning true ends the press there, before any selection. A
// click in column 1 therefore leaves only "click 1" and nothing selected, while one in column 0
// returns false, goes on to dnd_press and selects t2.
TEST_F(CardTest, AConsumedPressNeitherSelectsNorReachesTheDrag) {
  open_card(5);
  QStringList calls;
  ListBindings& b = tree()->bindings();
  b.on_click = [&](const ListEvent& e) {
    calls << QStringLiteral("click %1").arg(e.column);
    return e.column == 1;  // the star cell
  };
  b.dnd_press = [&](const ListEvent& e) {
    calls << "press " + e.index.data(ConnectionTreeModel::RowIdRole).toString();
    return false;
  };
  const QString row = "C|W|t2";
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell(row, 1));
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(calls, QStringList({"click 1"}));

  calls.clear();
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell(row, 0));
  EXPECT_EQ(selected(), row);
  EXPECT_EQ(calls, QStringList({"click 0", "press " + row}));
  EXPECT_EQ(real->current_id(), "t2");
}

TEST_F(CardTest, TheStripFollowsWheelKeysAndScrollBarAndClosedFolders) {
  open_card();
  tree()->expand(at("F|W"));
  tree()->expand(at(kNodeRow));
  // Opening a folder updates the strip 1 ms later on the test clock, so that pending step is run
  // before the first check.
  advance_clock_for_testing(1);
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell("C|W|t1", 0));
  ASSERT_EQ(selected(), "C|W|t1");
  expect_strip_on_selection("clicked");
  EXPECT_TRUE(tree()->sel_bar()->isVisible());

  QTest::keyClick(tree(), Qt::Key_Down);
  EXPECT_EQ(selected(), "C|W|t2");
  expect_strip_on_selection("down key");
  const int y_before = tree()->sel_bar()->y();
  wheel(1);
  EXPECT_GT(tree()->verticalScrollBar()->value(), 0);
  expect_strip_on_selection("one notch");
  // The content moves up as the list scrolls down, and the strip has to move with it.
  EXPECT_LT(tree()->sel_bar()->y(), y_before);

  // The card's own bar and the view's move together both ways.
  QScrollBar* bar = tree()->scroll_bar();
  EXPECT_EQ(bar->value(), tree()->verticalScrollBar()->value());
  EXPECT_EQ(bar->maximum(), tree()->verticalScrollBar()->maximum());
  bar->setValue(bar->maximum());
  EXPECT_EQ(tree()->verticalScrollBar()->value(), bar->maximum());
  expect_strip_on_selection("scrolled out by the bar");
  // At the far end t2 lies above the viewport, so it has no box and the strip goes.
  EXPECT_FALSE(tree()->sel_bar()->isVisible());
  QTest::keyClick(tree(), Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);

  // A row inside a folder that closes: hidden 1 ms later, back 1 ms after it opens.
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell("C|W\x1FN|n0", 0));
  ASSERT_EQ(selected(), "C|W\x1FN|n0");
  tree()->collapse(at(kNodeRow));
  advance_clock_for_testing(1);
  EXPECT_FALSE(tree()->sel_bar()->isVisible());
  tree()->expand(at(kNodeRow));
  // Only the delayed step brings the strip back, not the expand itself.
  EXPECT_FALSE(tree()->sel_bar()->isVisible());
  advance_clock_for_testing(1);
  expect_strip_on_selection("folder opened again");
  EXPECT_TRUE(tree()->sel_bar()->isVisible());

  // A rebuild that selects nothing takes the strip away.
  window->search->setFocus();
  // No system contains zzz, so the rebuilt list has no row to select; here the strip goes without
  // a step of the clock.
  QTest::keyClicks(window->search, "zzz");
  EXPECT_EQ(selected(), "");
  EXPECT_FALSE(tree()->sel_bar()->isVisible());
}

TEST_F(CardTest, WideningChangesOnlyTheTreeColumn) {
  open_card(3);
  QHeaderView* head = tree()->header();
  auto widths = [&] {
    std::vector<int> w;
    for (int c = 0; c < head->count(); ++c) w.push_back(head->sectionSize(c));
    return w;
  };
  const std::vector<int> before = widths();
  // The four fixed columns take 36 + 70 + 85 + 140 = 331 px; the tree column gets what is left of
  // the view.
  EXPECT_EQ(std::vector<int>(before.begin() + 1, before.end()), (std::vector<int>{36, 70, 85, 140}));
  window->resize(window->width() + 150, window->height());
  QApplication::processEvents();
  const std::vector<int> after = widths();
  EXPECT_EQ(after[0], before[0] + 150);
  EXPECT_EQ(std::vector<int>(after.begin() + 1, after.end()), std::vector<int>(before.begin() + 1, before.end()));
  // Narrowed below its minimum the tree column stays 200 wide.
  tree()->resize(300, tree()->height());
  // A width of 300 is less than the 331 of the other columns, so nothing would be left for the
  // tree column without the minimum.
  EXPECT_EQ(head->sectionSize(0), 200);
}

TEST_F(CardTest, ContextKeysEscapeAndAccessibleTexts) {
  open_card(3);
  QStringList calls;
  ListBindings& b = tree()->bindings();
  b.on_context_key = [&](const ListEvent& e) {
    calls << "menu " + e.index.data(ConnectionTreeModel::RowIdRole).toString();
    return true;
  };
  b.dnd_end = [&](const ListEvent&) {
    calls << "drag end";
    return false;
  };
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell("V|t1", 0));
  tree()->setFocus();
  // Both keys go to the same handler, with the selected row as the event's index.
  QTest::keyClick(tree(), Qt::Key_F10, Qt::ShiftModifier);
  QTest::keyClick(tree(), Qt::Key_Menu);
  EXPECT_EQ(calls, QStringList({"menu V|t1", "menu V|t1"}));

  calls.clear();
  const int scroll = tree()->verticalScrollBar()->value();
  const bool open = tree()->isExpanded(at("V|t1"));
  QTest::keyClick(tree(), Qt::Key_Escape);
  EXPECT_EQ(calls, QStringList({"drag end"}));
  EXPECT_EQ(selected(), "V|t1");
  EXPECT_EQ(tree()->isExpanded(at("V|t1")), open);
  EXPECT_EQ(tree()->verticalScrollBar()->value(), scroll);

  EXPECT_EQ(tree()->accessibleName(), T("col_conn"));
  EXPECT_EQ(at("V|t1").siblingAtColumn(1).data(Qt::AccessibleTextRole).toString(), T("fav_group"));
  EXPECT_TRUE(at("C|W|t2").siblingAtColumn(1).data(Qt::AccessibleTextRole).toString().isEmpty());
}

// A row repainted alone when the focus leaves it must take its whole focus box with it: a
// box that reaches into the row above leaves a line there at 200 %.
TEST_F(CardTest, TheFocusBoxStaysInsideItsRowAtEveryScale) {
  open_card(3);
  const QModelIndex row = at("V|t1");
  ASSERT_TRUE(tree()->row_box(row));
  tree()->setCurrentIndex(row);
  const QRect box = *tree()->row_box(row);
  for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    // Paints the viewport into an image of `scale` device pixels per logical one. Between the two
    // shots only the focus differs, so each differing pixel belongs to its drawing.
    auto shot = [&](bool focused) {
      if (focused) {
        tree()->setFocus();
      } else {
        tree()->clearFocus();
      }
      QApplication::processEvents();
      EXPECT_EQ(tree()->hasFocus(), focused);
      QImage img(tree()->viewport()->size() * scale, QImage::Format_ARGB32);
      img.setDevicePixelRatio(scale);
      img.fill(Qt::transparent);
      tree()->viewport()->render(&img);
      return img;
    };
    const QImage plain = shot(false);
    const QImage focused = shot(true);
    const int top = int(std::floor(box.top() * scale));
    const int end = int(std::ceil((box.bottom() + 1) * scale));
    int changed = 0, outside = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (plain.pixel(x, y) != focused.pixel(x, y)) {
          ++changed;
          if (y < top || y >= end) ++outside;
        }
    // Without a changed pixel the check below would pass even if no focus box were drawn.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
  }
}

// Notes every wheel event that reaches it.
struct WheelSpy : QObject {
  int seen = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Wheel) ++seen;
    // False lets the event travel on, so counting does not alter its path.
    return false;
  }
};

// A wheel event that a widget does not accept is passed on to its parent. The risk lies at both
// ends of the list, where there is nothing left to scroll, so the test turns the wheel on past the
// top and the bottom while the spy watches the card and the window.
TEST_F(CardTest, TheWheelOverTheListNeverReachesWhatHoldsIt) {
  open_card();
  tree()->expand(at("F|W"));
  tree()->expand(at(kNodeRow));
  WheelSpy spy;
  window->list_card->installEventFilter(&spy);
  window->installEventFilter(&spy);
  wheel(-1);  // already at the top
  EXPECT_EQ(tree()->verticalScrollBar()->value(), 0);
  for (int i = 0; i < 40; ++i) wheel(3);  // past the bottom
  EXPECT_EQ(tree()->verticalScrollBar()->value(), tree()->verticalScrollBar()->maximum());
  wheel(1);
  EXPECT_EQ(spy.seen, 0);
}

TEST_F(CardTest, OpenRowsSurviveRebuildsButNotASearch) {
  open_card(3);
  tree()->expand(at("F|W"));
  real->refresh_list();
  EXPECT_TRUE(tree()->isExpanded(at("F|W")));
  EXPECT_FALSE(tree()->isExpanded(at(kNodeRow)));

  // A search opens everything on the way; expanding all during it is not remembered.
  window->search->setFocus();
  // "nod" matches the system id NOD of the node's connections, so the closed node is opened to
  // show them.
  QTest::keyClicks(window->search, "nod");
  EXPECT_TRUE(tree()->isExpanded(at(kNodeRow)));
  real->expand_all();
  // Escape empties the search, and the state from before it comes back: F|W open, the node closed
  // in spite of expand_all().
  QTest::keyClick(window->search, Qt::Key_Escape);
  EXPECT_EQ(window->search->text(), "");
  EXPECT_TRUE(tree()->isExpanded(at("F|W")));
  EXPECT_FALSE(tree()->isExpanded(at(kNodeRow)));

  // Expand all, then a rebuild; collapse all, then a rebuild.
  real->expand_all();
  real->refresh_list();
  EXPECT_TRUE(tree()->isExpanded(at(kNodeRow)));
  EXPECT_TRUE(tree()->isExpanded(at("G|FAV")));
  real->collapse_all();
  EXPECT_TRUE(real->open_iids().isEmpty());
  real->refresh_list();
  EXPECT_FALSE(tree()->isExpanded(at("F|W")));
  EXPECT_TRUE(tree()->isExpanded(at("G|FAV")));  // groups are always inserted open
}

TEST_F(CardTest, UnderSystemTheListFollowsTheSystemsSwitch) {
  platform::fake::ScopedAppsUseLightTheme light(true);
  {
    ConfigStore s(path);
    s.set_setting("theme", "system");
    s.save();
  }
  open_card(3);
  EXPECT_EQ(tree()->colors().background, QColor(BRAND("surface").light));
  platform::fake::ScopedAppsUseLightTheme dark(false);
  refresh_appearance();  // the system switched to dark
  EXPECT_EQ(tree()->colors().background, QColor(BRAND("surface").dark));
  EXPECT_EQ(tree()->palette().color(QPalette::Base), QColor(BRAND("surface").dark));
  set_appearance_mode("dark");
}

}  // namespace

namespace {

QString shots_dir() {
  const QString dir = test::binary_dir() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

TEST_F(CardTest, Screenshots) {
  struct Shot {
    const char* theme;
    const char* density;
  } shots[] = {{"dark", "comfortable"}, {"light", "comfortable"}, {"dark", "compact"}, {"light", "compact"}};
  const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
  for (const Shot& shot : shots) {
    // A fresh file for each shot, so no setting or profile of the previous one carries over.
    QFile::remove(path);
    {
      ConfigStore s(path);
      s.set_setting("theme", shot.theme);
      s.set_setting("density", shot.density);
      s.save();
    }
    open_card(6);
    ConfigStore& store = window->store();
    store.profiles() = Json::parse(R"({
      "t1": {"favorite": true, "color": "blue", "logins": [
        {"id": "a", "client": "100", "user": "ALICE"}, {"id": "b", "client": "200", "user": "BOB"}]},
      "n1": {"color": "teal", "logins": [{"id": "r", "client": "300", "user": "CAROL", "last_ts": "2024-01-01T10:00:00"}]},
      "n3": {"color": "red"}})");
    real->refresh_list();
    real->expand_all();
    tree()->expand(at("V|t1"));
    tree()->expand(at("C|W|t1"));
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell("C|W\x1FN|n2", 0));
    tree()->setFocus();
    // Runs the strip's delayed step after the rows were opened; the short real wait after it
    // leaves time for painting.
    advance_clock_for_testing(1);
    QTest::qWait(20);
    EXPECT_EQ(selected(), "C|W\x1FN|n2");
    EXPECT_TRUE(tree()->sel_bar()->isVisible());
    // For instance /list_card_dark_compact_x1.png; the scale in the name keeps runs at different
    // scales apart.
    const QString name = QStringLiteral("/list_card_%1_%2_x%3.png").arg(shot.theme, shot.density, scale);
    EXPECT_TRUE(window->list_card->grab().save(shots_dir() + name));
    // The window has to go before the next round deletes and rewrites its configuration file.
    // `real` and tree() are then invalid until open_card() sets them again.
    window.reset();
  }
  set_appearance_mode("dark");
}

}  // namespace
