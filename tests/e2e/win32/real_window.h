#pragma once
// The program's own window, made in the test with every part as the program makes it, on a
// world's data file; and the answer to its choice dialogs, given by pressing their buttons.
#include "sap_world.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "platform/file_ops.h"
#include "ui/dialogs/choice_dialog.h"
#include "ui/look/buttons.h"
#include "ui/look/labels.h"
#include "ui/main/brenvik_app.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kelmarin::test {

// The window on the world's data file, shown and through both start-up steps; its
// diagnostic log goes to the world's.
inline std::unique_ptr<BrenvikApp> open_real_window(const SapWorld& world, platform::FileOps& ops) {
  set_ui_language("en");
  auto window = std::make_unique<BrenvikApp>(BrenvikApp::open_data(world.path, ops, false));
  window->set_quit_for_testing([] {});
  window->parts().connect->seams.automation.log_path = world.log;
  bool started = false;
  QObject::connect(window.get(), &BrenvikApp::startup_step_finished, window.get(),
                   [&started](int step) { started = started || step == 2; });
  window->resize(1260, 790);
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(wait_until([&] { return started; }, 10000)) << "the start-up did not finish";
  return window;
}

// What a user types: the text into the search box, then Enter.
inline void search_and_enter(BrenvikApp& window, const QString& text) {
  window.activateWindow();
  window.focus_search();
  QTest::keyClicks(window.search, text);
  QTest::keyClick(window.search, Qt::Key_Return);
}

// Presses the button labelled `button` of the next choice dialog once it shows, and keeps
// what the dialog said.
struct ChoiceAnswer {
  QString heading_and_message;
  bool seen = false;

  explicit ChoiceAnswer(const QString& button) {
    timer_ = new QTimer(qApp);
    QTimer* timer = timer_;
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, button] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<ChoiceDialog*>(w);
        if (!d || !d->isVisible()) continue;
        QStringList texts;
        for (Label* l : d->findChildren<Label*>()) texts << l->text();
        heading_and_message = texts.join('\n');
        for (PushButton* b : d->findChildren<PushButton*>())
          if (b->text() == button) {
            seen = true;
            timer->deleteLater();
            b->click();
            return;
          }
      }
    });
    timer->start(100);
  }
  ~ChoiceAnswer() { delete timer_; }
  ChoiceAnswer(const ChoiceAnswer&) = delete;
  ChoiceAnswer& operator=(const ChoiceAnswer&) = delete;

 private:
  QPointer<QTimer> timer_;  // gone once it has answered
};

}  // namespace kelmarin::test
