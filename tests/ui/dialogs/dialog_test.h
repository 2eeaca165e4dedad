#pragma once
// Shared set-up of the dialog and menu tests: the brand look in English, the kit's manual
// clock, and a shown master window with a button and a text field to click and type into.
#include "app/texts.h"
#include "ui/look/kit.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace kelmarin::test {

struct DialogTest : ::testing::Test {
  void SetUp() override {
    static bool themed = false;
    if (!themed) apply_brand_theme();
    themed = true;
    set_appearance_mode(QStringLiteral("light"));
    set_ui_language(QStringLiteral("en"));
    set_manual_clock_for_testing(true);
    // One master for the whole run: under Wine, hiding or destroying the active window
    // waits two seconds for the focus to settle.
    static QWidget* shared = nullptr;
    if (!shared) {
      shared = new QWidget;
      shared->setObjectName(QStringLiteral("master"));
      shared_button = new QPushButton(QStringLiteral("Master"), shared);
      shared_button->setGeometry(20, 20, 120, 32);
      shared_edit = new QLineEdit(shared);
      shared_edit->setGeometry(20, 80, 200, 28);
    }
    master = shared;
    master_button = shared_button;
    master_edit = shared_edit;
    master_clicks = 0;
    QObject::connect(master_button, &QPushButton::clicked, &counter, [this] { ++master_clicks; });
    if (master->isMinimized()) master->showNormal();
    master->setGeometry(200, 150, 800, 600);
    master->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(master));
    master->activateWindow();
    ASSERT_TRUE(wait_active(master));
    master_edit->setFocus();
  }
  void TearDown() override {
    // What a test left on the master goes with it.
    std::vector<QPointer<QObject>> left;
    for (QObject* child : master->children())
      if (child != master_button && child != master_edit && child->isWidgetType()) left.emplace_back(child);
    for (const QPointer<QObject>& child : left) delete child.data();
    flush_deletes();
    set_manual_clock_for_testing(false);
  }

  static void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  static void advance(int ms) { advance_clock_for_testing(ms); }
  // Activation reaches a window through the event queue; QTest's own wait counts a window
  // as active while its owner is.
  static bool wait_active(QWidget* w) {
    for (int i = 0; i < 200 && QGuiApplication::focusWindow() != w->window()->windowHandle(); ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(1);
    }
    return QGuiApplication::focusWindow() == w->window()->windowHandle();
  }

  // A click that goes through the window system, so that a modal window blocks it.
  static void system_click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), button, {}, w->mapTo(top, w->rect().center()));
    QCoreApplication::processEvents();
  }

  QWidget* master = nullptr;
  QPushButton* master_button = nullptr;
  QLineEdit* master_edit = nullptr;
  int master_clicks = 0;
  QObject counter;  // the click count's connection ends with the test

 private:
  static inline QPushButton* shared_button = nullptr;
  static inline QLineEdit* shared_edit = nullptr;
};

}  // namespace kelmarin::test
