// Dragging in the real list with real mouse events: where a press turns into a drag, what
// a drop stores in the data file, the favourites, Escape, scrolling at the edges and the
// drop line.
#include "app/constants.h"
#include "list_menu_fixture.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"
#include "ui/main/list_drag.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace kelmarin;

namespace {

struct DragTest : test::ListWindowTest {
  void send(QEvent::Type type, const QPoint& pos, Qt::MouseButtons held) {
    QMouseEvent e(type, pos, vp()->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  {});
    QApplication::sendEvent(vp(), &e);
  }
  void press(const QPoint& p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton); }
  void move(const QPoint& p) { send(QEvent::MouseMove, p, Qt::LeftButton); }
  void release(const QPoint& p) { send(QEvent::MouseButtonRelease, p, Qt::NoButton); }
  // Press in `from`, move 6 px, then to `to`, where the drag stays, still held.
  void hold_over(const QPoint& from, const QPoint& to) {
    press(from);
    move(from + QPoint(0, 6));
    move(to);
  }
  // hold_over, then release at `to`.
  void drag(const QPoint& from, const QPoint& to) {
    hold_over(from, to);
    release(to);
  }
  QModelIndex at_index(int y) const { return tree()->row_at_height(y); }
  const ListRow* row_at_y(int y) const { return real->tree_model().row_at(at_index(y)); }
  ListDrag& dnd() { return *window->parts().drag; }
  // The ghost window is kept between drags, hidden.
  bool ghost_shown() { return dnd().ghost() && dnd().ghost()->isVisible(); }
  Json setting(const char* key) { return on_disk()["settings"].value(key, Json()); }
  QStringList fav_tags() { return real->rows().find("G|FAV")->tags(); }
  static Json names(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
  }
};

TEST_F(DragTest, FivePixelsAreAClickSixStartTheDrag) {
  open_list();
  const QPoint from = in_row("C|A|z", 5);
  press(from);
  move(from + QPoint(5, -5));
  ASSERT_TRUE(dnd().state());
  EXPECT_FALSE(dnd().state()->active);
  EXPECT_FALSE(ghost_shown());
  release(from + QPoint(5, -5));
  EXPECT_FALSE(dnd().state());
  EXPECT_EQ(selected(), "C|A|z") << "an ordinary click";

  press(from);
  move(from + QPoint(6, 0));
  ASSERT_TRUE(dnd().state());
  EXPECT_TRUE(dnd().state()->active);
  ASSERT_TRUE(ghost_shown());
  EXPECT_EQ(dnd().ghost()->text(), real->rows().find("C|A|z")->text());
  EXPECT_TRUE(dnd().ghost()->flags() & Qt::WindowTransparentForInput);
  release(from + QPoint(6, 0));
  EXPECT_FALSE(ghost_shown());
  EXPECT_FALSE(on_disk()["settings"].contains("conn_sort")) << "over itself: no target";

  // Groups, login rows, Other and the empty area arm nothing.
  tree()->expand(at("C|A|z"));
  tree()->collapse(at("F|C"));
  tree()->collapse(at("F|D"));
  QApplication::processEvents();
  for (const char* id : {"G|FAV", "C|A|z|L|a", "F|::other::"}) {
    press(in_row(id, 5));
    EXPECT_FALSE(dnd().state()) << id;
    release(in_row(id, 5));
  }
  press(QPoint(60, vp()->height() - 2));
  EXPECT_FALSE(dnd().state());
}

TEST_F(DragTest, FolderDropsStoreTheWholeSiblingList) {
  struct Case {
    const char* src;
    const char* ref;
    bool lower;
    QStringList want;
  };
  const Case cases[] = {
      {"F|D", "F|B", false, {"A", "D", "B", "C", "F", "Mine"}},
      {"F|A", "F|C", true, {"B", "C", "A", "D", "F", "Mine"}},
      {"F|B", "F|A", true, {"A", "B", "C", "D", "F", "Mine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    open_list(0, Json::parse(R"({"folder_sort": {"A": ["keep"]}})"));
    tree()->collapseAll();
    QApplication::processEvents();
    drag(in_row(c.src, 5), in_row(c.ref, c.lower ? 15 : 3));
    EXPECT_EQ(setting("folder_sort"), Json({{"A", {"keep"}}, {"", names(c.want)}}));
  }
}

TEST_F(DragTest, ConnectionDropsStoreTheFoldersWholeMemberList) {
  struct Case {
    const char* src;
    const char* ref;
    int dy;
    const char* key;
    QStringList want;
  };
  const Case cases[] = {
      {"C|A|z", "C|A|x", 3, "A", {"z", "x", "y", "nosid"}},
      {"C|A|x", "C|A|z|L|a", 5, "A", {"y", "z", "x", "nosid"}},
      {"C|::other::|o2", "C|::other::|o1", 3, "::other::", {"o2", "o1"}},
      // x stands in A and B: only B's order changes.
      {"C|B|x", "C|B|u", 15, "B", {"u", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    open_list(0, Json::parse(R"({"conn_sort": {"Z": ["q"]}})"));
    tree()->expand(at("C|A|z"));
    tree()->collapse(at("F|C"));
    tree()->collapse(at("F|D"));
    QApplication::processEvents();
    drag(in_row(c.src, 5), in_row(c.ref, c.dy));
    EXPECT_EQ(setting("conn_sort"), Json({{"Z", {"q"}}, {c.key, names(c.want)}}));
    EXPECT_TRUE(tree()->isExpanded(at("C|A|z"))) << "open rows stay open";
  }
}

TEST_F(DragTest, FavouritesComeAndGoByDragging) {
  open_list();
  // Dragged over Favorites: the ghost says so and the group row lights up.
  hold_over(in_row("C|A|x", 5), in_row("V|d1", 5));
  ASSERT_TRUE(ghost_shown());
  EXPECT_EQ(dnd().ghost()->text(), real->rows().find("C|A|x")->text() + "\n" + T("dnd_fav_add"));
  EXPECT_EQ(fav_tags(), QStringList({"group", "drop"}));
  EXPECT_EQ(dnd().ghost()->position(), vp()->mapToGlobal(in_row("V|d1", 5)) + QPoint(16, 12));
  release(in_row("V|d1", 5));
  EXPECT_EQ(log.filter("favorite"), QStringList({"favorite x"}));
  ASSERT_TRUE(real->rows().find("V|x"));
  EXPECT_EQ(fav_tags(), QStringList({"group"}));

  // Already a favourite: nothing is switched or saved.
  log.clear();
  drag(in_row("C|D|d1", 5), in_row("G|FAV", 5));
  EXPECT_TRUE(log.filter("favorite").isEmpty());
  // A favourite dropped inside Favorites: nothing.
  drag(in_row("V|d1", 5), in_row("V|x", 5));
  EXPECT_TRUE(log.filter("favorite").isEmpty());

  // Released on empty space below the rows: no longer a favourite; the last takes the group.
  for (const char* id : {"F|A", "F|B", "F|C", "F|D"}) tree()->collapse(at(id));
  QApplication::processEvents();
  drag(in_row("V|d1", 5), QPoint(60, vp()->height() - 2));
  drag(in_row("V|x", 5), QPoint(60, vp()->height() - 2));
  EXPECT_EQ(log.filter("favorite"), QStringList({"favorite d1", "favorite x"}));
  EXPECT_FALSE(real->rows().find("G|FAV"));
  EXPECT_FALSE(on_disk()["profiles"]["d1"]["favorite"].get<bool>());
}

TEST_F(DragTest, EscapeCleansUpAndTheReleaseAppliesNothing) {
  open_list();
  hold_over(in_row("C|A|y", 5), in_row("G|FAV", 5));
  ASSERT_TRUE(ghost_shown());
  ASSERT_EQ(fav_tags(), QStringList({"group", "drop"}));
  QTest::keyClick(tree(), Qt::Key_Escape);
  EXPECT_FALSE(dnd().state());
  EXPECT_FALSE(ghost_shown());
  EXPECT_EQ(fav_tags(), QStringList({"group"}));
  EXPECT_FALSE(tree()->dnd_line()->isVisible());
  release(in_row("G|FAV", 5));
  EXPECT_TRUE(log.filter("favorite").isEmpty());

  // Nor does it select the row it lands on, when the drag began on the selected row.
  press(in_row("C|A|y", 5));
  release(in_row("C|A|y", 5));
  ASSERT_EQ(selected(), "C|A|y");
  hold_over(in_row("C|A|y", 5), in_row("C|A|x", 5));
  QTest::keyClick(tree(), Qt::Key_Escape);
  release(in_row("C|A|x", 5));
  EXPECT_EQ(selected(), "C|A|y");
  // The next click is an ordinary one.
  press(in_row("C|A|x", 5));
  release(in_row("C|A|x", 5));
  EXPECT_EQ(selected(), "C|A|x");
}

// One ghost window serves every drag: between drags it is hidden, and a new drag shows its
// own row's text at its own place and in the colours now in force, never the last drag's
// hint, position or light or dark look (a switch of the system's mode rebuilds no window).
TEST_F(DragTest, TheGhostIsKeptHiddenBetweenDragsAndShowsOnlyTheNewDrag) {
  open_list();
  hold_over(in_row("C|A|y", 5), in_row("G|FAV", 5));
  ASSERT_TRUE(ghost_shown());
  QPointer<DragGhost> first = dnd().ghost();
  QTest::keyClick(tree(), Qt::Key_Escape);
  release(in_row("G|FAV", 5));
  EXPECT_FALSE(ghost_shown());
  const QString mode_before = is_dark() ? QStringLiteral("dark") : QStringLiteral("light");
  set_appearance_mode(is_dark() ? QStringLiteral("light") : QStringLiteral("dark"));

  const QPoint from = in_row("C|A|z", 5);
  press(from);
  EXPECT_FALSE(ghost_shown()) << "a press alone shows nothing";
  move(from + QPoint(0, 6));
  ASSERT_TRUE(ghost_shown());
  EXPECT_EQ(dnd().ghost(), first.data());
  EXPECT_EQ(dnd().ghost()->text(), real->rows().find("C|A|z")->text());
  EXPECT_EQ(dnd().ghost()->position(), vp()->mapToGlobal(from + QPoint(0, 6)) + QPoint(16, 12));
  EXPECT_NE(QGuiApplication::focusWindow(), dnd().ghost()) << "the ghost never takes the focus";
  // Its kept picture was painted in the other mode's colours.
  const QImage face = dnd().ghost()->grab().toImage();
  EXPECT_EQ(face.pixelColor(0, 0), QColor(mode_color(BRAND("control_border"))));
  EXPECT_EQ(face.pixelColor(face.width() / 2, 2), QColor(mode_color(BRAND("surface"))));
  release(from + QPoint(0, 6));
  EXPECT_FALSE(ghost_shown());
  set_appearance_mode(mode_before);
}

// The ghost paints a kept picture of itself, which must look exactly as the label in a 1-px
// border it stands for: the same size, padding, font, colours and alignment, in both looks,
// for one line, for two (a hint), and for a right-to-left text; and it follows a change of
// its text.
TEST_F(DragTest, TheGhostLooksAsItsLabelInABorder) {
  open_list();
  const QString mode_before = is_dark() ? QStringLiteral("dark") : QStringLiteral("light");
  const QStringList texts{QStringLiteral("PRD Production 100"), QStringLiteral("QAS\tTest\n") + T("dnd_fav_add"),
                          QString::fromUtf8("\xd7\xa9\xd7\xa8\xd7\xaa \xd7\x91\xd7\x93\xd7\x99\xd7\xa7\xd7\x94")};
  for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
    set_appearance_mode(mode);
    DragGhost ghost(window.get(), QStringLiteral("first"));
    for (const QString& text : texts) {
      ghost.apply_colors();
      ghost.set_text(text);
      QWidget frame(window.get(), Qt::ToolTip | Qt::FramelessWindowHint);
      QPalette border = frame.palette();
      border.setColor(QPalette::Window, QColor(mode_color(BRAND("control_border"))));
      frame.setPalette(border);
      frame.setAutoFillBackground(true);
      auto* layout = new QVBoxLayout(&frame);
      layout->setContentsMargins(1, 1, 1, 1);
      auto* label = new QLabel(text, &frame);
      label->setAutoFillBackground(true);
      QPalette inner = label->palette();
      inner.setColor(QPalette::Window, QColor(mode_color(BRAND("surface"))));
      inner.setColor(QPalette::WindowText, QColor(mode_color(BRAND("text"))));
      label->setPalette(inner);
      label->setFont(tk_font(9));
      label->setContentsMargins(8, 4, 8, 4);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setTextFormat(Qt::PlainText);
      layout->addWidget(label);
      frame.adjustSize();
      ASSERT_EQ(ghost.size(), frame.size()) << mode.toStdString() << ": " << text.toStdString();
      EXPECT_EQ(ghost.grab().toImage().convertToFormat(QImage::Format_RGB32),
                frame.grab().toImage().convertToFormat(QImage::Format_RGB32))
          << mode.toStdString() << ": " << text.toStdString();
    }
  }
  set_appearance_mode(mode_before);
}

// The line floats in a window of its own: it must follow the main window and never be left
// standing over other windows.
TEST_F(DragTest, TheLineFollowsTheWindowAndLeavingTheWindowEndsTheDrag) {
  const QEvent::Type leaving[] = {QEvent::WindowDeactivate, QEvent::Hide, QEvent::WindowStateChange};
  for (QEvent::Type how : leaving) {
    SCOPED_TRACE(how);
    open_list();
    hold_over(in_row("C|A|z", 5), in_row("C|A|x", 3));
    ASSERT_TRUE(tree()->dnd_line()->isVisible());
    const QRect shown = *tree()->dnd_line_box();
    window->move(window->pos() + QPoint(37, 21));
    QApplication::processEvents();
    EXPECT_EQ(tree()->dnd_line()->geometry().topLeft(), vp()->mapToGlobal(shown.topLeft())) << "moved with the window";

    if (how == QEvent::WindowStateChange) {
      window->showMinimized();
      QApplication::processEvents();
    } else {
      QEvent e(how);
      QApplication::sendEvent(window.get(), &e);
    }
    EXPECT_FALSE(dnd().state());
    EXPECT_FALSE(ghost_shown());
    EXPECT_FALSE(tree()->dnd_line()->isVisible());
    release(in_row("C|A|x", 3));
    EXPECT_FALSE(on_disk()["settings"].contains("conn_sort")) << "nothing applied";
  }
  // A press the window was left under is dropped: it never turns into a drag later.
  window->showNormal();
  QApplication::processEvents();
  press(in_row("C|A|z", 5));
  ASSERT_TRUE(dnd().state());
  QEvent left(QEvent::WindowDeactivate);
  QApplication::sendEvent(window.get(), &left);
  EXPECT_FALSE(dnd().state());
  move(in_row("C|A|x", 3));
  EXPECT_FALSE(dnd().state());
  EXPECT_FALSE(ghost_shown());
}

TEST_F(DragTest, TheEdgesScrollOneRowPerMovementAndTheLineFollowsItsAnchor) {
  open_list(60);
  QScrollBar* bar = tree()->verticalScrollBar();
  tree()->scrollTo(at("C|F|f030"), QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  const int start = bar->value();
  ASSERT_GT(start, 2);
  press(in_row("C|F|f030", 5));
  move(in_row("C|F|f030", 12));
  EXPECT_EQ(bar->value(), start);
  move(QPoint(60, 10));
  EXPECT_EQ(bar->value(), start - bar->singleStep());
  move(QPoint(61, 10));
  EXPECT_EQ(bar->value(), start - 2 * bar->singleStep());
  advance_clock_for_testing(1000);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), start - 2 * bar->singleStep()) << "none while the pointer rests";

  // Between two connections: the line lies on the boundary, at their indentation.
  const QString ref = row_at_y(vp()->height() / 2)->id();
  move(in_row(ref, 3));
  ASSERT_TRUE(tree()->dnd_line()->isVisible());
  ASSERT_TRUE(tree()->dnd_line_box());
  EXPECT_EQ(tree()->dnd_line_box()->topLeft(), QPoint(6 + tree()->indentation(), box(ref).top() - 1));
  EXPECT_EQ(tree()->dnd_line()->geometry().topLeft(), vp()->mapToGlobal(tree()->dnd_line_box()->topLeft()));
  release(in_row(ref, 3));
  ASSERT_TRUE(setting("conn_sort").contains("F"));
  EXPECT_FALSE(tree()->dnd_line()->isVisible());
}

TEST_F(DragTest, AnAnchorOutOfViewHidesTheLineButTheDropApplies) {
  open_list(60);
  tree()->collapseAll();
  tree()->expand(at("F|F"));
  tree()->scrollToTop();
  QApplication::processEvents();
  ASSERT_FALSE(tree()->row_box(at("C|F|f059")));
  // Folder A over a connection inside its open sibling F: after F, below f059, out of view.
  drag(in_row("F|A", 5), in_row("C|F|f001", 5));
  EXPECT_EQ(setting("folder_sort"), Json({{"", names({"B", "C", "D", "F", "A", "Mine"})}}));
}

TEST_F(DragTest, Screenshots) {
  const QString out = qEnvironmentVariable("KELMARIN_SHOTS");
  if (out.isEmpty()) GTEST_SKIP() << "KELMARIN_SHOTS not set";
  const QString theme = qEnvironmentVariable("KELMARIN_SHOT_THEME", "light");
  open_list(0, Json({{"theme", theme.toStdString()}}));
  const QString tag = theme + "-" + QString::number(qRound(window->devicePixelRatioF() * 100));
  // The window with the drop line and the ghost laid over it where they float.
  auto shot = [&](const char* name) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QPixmap pm = window->grab();
    QPainter p(&pm);
    if (FloatingWindow* line = tree()->dnd_line(); line->isVisible())
      p.drawPixmap(window->mapFromGlobal(line->position()), line->grab());
    if (DragGhost* g = dnd().ghost(); g && g->isVisible())
      p.drawPixmap(window->mapFromGlobal(g->position()), g->grab());
    p.end();
    pm.save(out + "/dnd-" + tag + "-" + name + ".png");
  };
  hold_over(in_row("C|A|y", 5), in_row("V|d1", 8));
  shot("favorites");
  move(in_row("C|A|z", 3));
  shot("line");
  QTest::keyClick(tree(), Qt::Key_Escape);
}

}  // namespace
