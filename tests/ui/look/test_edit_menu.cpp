// The context menu of text fields in the user's language, by the keyboard and the mouse.
#include "app/texts.h"
#include "ui/look/edit_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include "shown_window_test.h"

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

struct EditMenuTest : test::ShownWindowTest {
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    set_ui_language(QStringLiteral("en"));
  }
  // Opens the menu the way the menu key does and returns the texts of its entries.
  static QStringList menu_of(QWidget* target) {
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &e);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList texts;
    if (!menu) return texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text();
    menu->close();
    return texts;
  }
};

TEST_F(EditMenuTest, TextFieldsAndTextBoxesSpeakTheLanguageAndKeepTheirShortcuts) {
  install_edit_menus();
  auto* line = new QLineEdit(window.get());
  line->setText("PRD 100");
  auto* box = new QPlainTextEdit(window.get());
  box->setGeometry(0, 50, 200, 100);
  box->setReadOnly(true);
  box->setPlainText("help");
  line->show();
  box->show();
  for (const char* lang : {"de", "tr", "en"}) {
    SCOPED_TRACE(lang);
    set_ui_language(QString::fromLatin1(lang));
    const QStringList field = menu_of(line);
    ASSERT_EQ(field.size(), 7);
    EXPECT_TRUE(field[0].startsWith(T("edit_undo") + "\t"));
    EXPECT_TRUE(field[4].startsWith(T("edit_paste") + "\t"));
    EXPECT_EQ(field[6].section('\t', 0, 0), T("edit_select_all"));
    for (QWidget* target : {static_cast<QWidget*>(box), box->viewport()}) {  // keys, mouse
      const QStringList read_only = menu_of(target);
      ASSERT_FALSE(read_only.isEmpty());
      EXPECT_TRUE(read_only.first().startsWith(T("edit_copy")));
    }
  }
  set_ui_language("de");
  const QStringList field = menu_of(line);
  EXPECT_FALSE(field.join(' ').contains("Paste") || field.join(' ').contains("Select All"));
}

// A disabled field or text box opens no menu, so nothing can be pasted into it.
TEST_F(EditMenuTest, DisabledFieldsOpenNoMenu) {
  install_edit_menus();
  auto* line = new QLineEdit(window.get());
  auto* box = new QPlainTextEdit(window.get());
  box->setGeometry(0, 50, 200, 100);
  line->show();
  box->show();
  line->setEnabled(false);
  box->setEnabled(false);
  for (QWidget* target : {static_cast<QWidget*>(line), static_cast<QWidget*>(box), box->viewport()})
    EXPECT_TRUE(menu_of(target).isEmpty());
}

}  // namespace
}  // namespace kelmarin
