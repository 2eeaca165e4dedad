// The main menu and the list's context menus on the real window, driven by real clicks
// and keys.
#include "list_menu_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

using namespace kelmarin;

namespace {

struct MenuTest : test::ListWindowTest {
  QStringList labels() const {
    QStringList out;
    for (PopupRow* r : popup()->rows()) out << r->label();
    return out;
  }
  // Chooses a row of the open menu and lets its command run.
  void choose(const QString& label) {
    for (PopupRow* r : popup()->rows())
      if (r->label() == label) {
        QTest::mouseClick(r, Qt::LeftButton);
        advance_clock_for_testing(PopupMenu::COMMAND_MS);
        return;
      }
    ADD_FAILURE() << "no row " << label.toStdString();
  }
  // The command of an entry of a row's menu, by its label's key.
  void run(const QString& iid, const char* key) {
    const std::optional<std::vector<PopupEntry>> items = window->parts().menu->context_items(iid);
    ASSERT_TRUE(items) << iid.toStdString();
    for (const PopupEntry& e : *items)
      if (e && e->label == T(key)) {
        e->command();
        return;
      }
    ADD_FAILURE() << iid.toStdString() << " has no " << key;
  }
  static QPoint expected_pos(const QPoint& asked, const QWidget* menu, const QWidget* near) {
    return popup_position(asked, menu->size(), popup_screen_area(asked, near));
  }
};

TEST_F(MenuTest, MainMenuOpensUnderItsButtonTogglesAndIsNotReopenedByTheClosingClick) {
  open_list();
  window->btn_menu->click();
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->kind, "main");
  EXPECT_EQ(labels(),
            QStringList({T("m_refresh"), T("m_help"), T("m_shortcuts"), T("m_tour"), T("m_about"), T("m_exit")}));
  EXPECT_EQ(popup()->rows()[0]->accel(), "F5");
  EXPECT_EQ(popup()->rows()[1]->accel(), "F1");
  const QPoint corner = window->btn_menu->mapToGlobal(QPoint(0, 0));
  const QPoint asked(corner.x() + window->btn_menu->width() - 240, corner.y() + window->btn_menu->height() + 4);
  EXPECT_EQ(popup()->pos(), expected_pos(asked, popup(), window.get()));

  // A click on the button while it is open closes it; the same click does not reopen it.
  QTest::mouseClick(window->btn_menu, Qt::LeftButton);
  EXPECT_FALSE(popup());
  clock.advance(0.29);
  QTest::mouseClick(window->btn_menu, Qt::LeftButton);
  EXPECT_FALSE(popup()) << "within 0.3 s of the close";
  clock.advance(0.01);
  QTest::keyClick(window->search, Qt::Key_F10);
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->kind, "main");

  // Closed by Escape, then F10 at once: still shut; later an entry runs its command.
  QTest::keyClick(popup(), Qt::Key_Escape);
  EXPECT_FALSE(popup());
  QTest::keyClick(window->search, Qt::Key_F10);
  EXPECT_FALSE(popup());
  clock.advance(0.3);
  QTest::keyClick(window->search, Qt::Key_F10);
  ASSERT_TRUE(popup());
  choose(T("m_help"));
  EXPECT_FALSE(popup());
  EXPECT_EQ(log.filter("help"), QStringList({"help"}));
}

TEST_F(MenuTest, EntryCommandsActOnTheRowTheMenuWasOpenedFor) {
  open_list();
  run("R|z|b", "ctx_connect_profile");
  run("C|A|z", "ctx_connect");
  run("V|d1", "ctx_connect");
  run("C|A|z", "ctx_color");
  run("C|B|x", "ctx_export");  // x is in A first
  run("F|A", "ctx_folder_color");
  run("F|A", "ctx_export_folder");
  run("F|A", "ctx_new_in_folder");
  run("F|A", "ctx_team_folder");
  run("F|::other::", "ctx_folder_color");
  run("C|Mine|mine", "ctx_edit");
  run("C|Mine|mine", "ctx_delete");
  run("C|A|y", "ctx_fav_add");
  EXPECT_EQ(log.filter(QRegularExpression("^(connect|colour|export|new in|team|edit|delete|favorite)")),
            QStringList({"connect z b", "connect z -", "connect d1 -", "colour conn z", "export x base A",
                         "colour fold A", "export x,y,z,nosid base A", "new in A", "team A",
                         "colour fold ::other::", "edit mine", "delete mine", "favorite y"}));
  EXPECT_EQ(real->current_id(), "mine") << "edit and delete make it current first";

  // Copies: the SID and the name; an empty SID is reported and leaves the clipboard.
  QGuiApplication::clipboard()->setText("before");
  run("C|A|nosid", "ctx_copy_sid");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(window->status_line().text(), T("st_empty", {{"w", T("w_sid")}}));
  run("C|A|z", "ctx_copy_sid");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Z");
  run("C|A|z", "ctx_copy_name");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "z system");

  // Toggle folder opens and closes the row itself.
  const bool open = tree()->isExpanded(at("F|C"));
  run("F|C", "ctx_toggle_folder");
  EXPECT_NE(tree()->isExpanded(at("F|C")), open);
  EXPECT_FALSE(window->parts().menu->context_items("G|FAV"));
  EXPECT_FALSE(window->parts().menu->context_items("G|REC"));
  EXPECT_FALSE(window->parts().menu->context_items("C|gone|x"));
}

TEST_F(MenuTest, RightClicksSelectAndOpenOrReplaceTheRowsMenu) {
  open_list();
  QTest::mouseClick(vp(), Qt::RightButton, {}, in_row("C|A|z", 5));
  EXPECT_EQ(selected(), "C|A|z");
  EXPECT_EQ(tree()->currentIndex(), at("C|A|z"));
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->kind, "");
  EXPECT_EQ(popup()->rows().size(), 7u) << "ten entries, three of them separators";
  EXPECT_EQ(popup()->pos(), expected_pos(vp()->mapToGlobal(in_row("C|A|z", 5)), popup(), window.get()));

  // On another row while it is open: that row's menu in its place.
  QPointer<PopupMenu> first = popup();
  QTest::mouseClick(vp(), Qt::RightButton, {}, in_row("C|Mine|mine", 5));
  EXPECT_TRUE(!first || first->is_closed());
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->rows().size(), 9u) << "an own connection's thirteen entries";
  EXPECT_EQ(selected(), "C|Mine|mine");

  // Below the last row: nothing selected anew, no menu, the open one closed.
  tree()->collapse(at("F|A"));
  tree()->collapse(at("F|B"));
  QApplication::processEvents();
  QTest::mouseClick(vp(), Qt::RightButton, {}, QPoint(60, vp()->height() - 3));
  EXPECT_FALSE(popup());
  EXPECT_EQ(selected(), "C|Mine|mine");

  // A group row: selected, no menu.
  QTest::mouseClick(vp(), Qt::RightButton, {}, in_row("G|FAV", 5));
  EXPECT_EQ(selected(), "G|FAV");
  EXPECT_FALSE(popup());
}

TEST_F(MenuTest, ContextKeysOpenAtTheSelectedRowOnceAndNothingWithoutSelection) {
  open_list(60);
  tree()->setFocus();
  tree()->selectionModel()->clearSelection();
  QTest::keyClick(tree(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_FALSE(popup());

  tree()->selectionModel()->setCurrentIndex(at("C|A|z"),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tree()->scrollTo(at("C|A|z"));
  QTest::keyClick(tree(), Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(popup());
  const QPoint origin = vp()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(popup()->pos(),
            expected_pos(QPoint(origin.x() + 40, origin.y() + box("C|A|z").bottom() + 1), popup(), window.get()));
  // A keyboard context-menu event of the same keystroke opens no second menu.
  QPointer<PopupMenu> opened = popup();
  QContextMenuEvent follow(QContextMenuEvent::Keyboard, QPoint(), QPoint());
  QApplication::sendEvent(tree(), &follow);
  EXPECT_EQ(popup(), opened.data());
  window->popups().close_popup();

  // The row scrolled out of view: 40 px right of the list's top-left corner.
  tree()->scrollToBottom();
  QApplication::processEvents();
  ASSERT_FALSE(tree()->row_box(at("C|A|z")));
  QTest::keyClick(tree(), Qt::Key_Menu);
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->pos(), expected_pos(origin + QPoint(40, 0), popup(), window.get()));
}

TEST_F(MenuTest, SelectForActionShowsAnotherConnectionWithItsDefaultLogin) {
  open_list();
  MainMenu& menu = *window->parts().menu;
  real->select_conn("x");
  ASSERT_EQ(real->current_id(), "x");
  menu.select_for_action("z");
  EXPECT_EQ(real->current_id(), "z");
  EXPECT_EQ(real->current_lid(), "b");
  EXPECT_EQ(window->parts().details->shown(), std::make_optional(std::pair<QString, QString>("z", "b")));
  EXPECT_EQ(selected(), "C|A|z");

  // The current one: the login shown stays.
  real->select_conn("z", "a");
  ASSERT_EQ(real->current_lid(), "a");
  menu.select_for_action("z");
  EXPECT_EQ(real->current_lid(), "a");
  EXPECT_EQ(selected(), "C|A|z|L|a");
}

}  // namespace
