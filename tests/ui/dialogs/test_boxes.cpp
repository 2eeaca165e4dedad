// Message boxes and pickers: the system's boxes carry the program's title and the buttons
// of the UI language; the pickers give their window the focus back; the scripted doubles
// stand in while they live.
#include "app/texts.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/scripted_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kelmarin {
namespace {

// Answers real message boxes from a polling timer while the call that opened them is still
// blocked, then checks the doubles that replace boxes and pickers. when_box_up() has to come
// before ask_yes_no() or a show_ call, because those return only after the box has been answered.
// What the box showed is copied into a BoxSeen while it is up, and the expectations run
// afterwards. The UI language is shared between tests, so a test that changes it sets English
// again at its end.
struct BoxSeen {
  QString title;
  QStringList buttons;
  QString text;
};

// Runs `answer` on the message box once it is up, after noting what it shows.
void when_box_up(BoxSeen& seen, std::function<void(QMessageBox*)> answer) {
  // The timer has no parent and frees itself once it has found a box. It holds `seen` by
  // reference, so the caller's BoxSeen must live until the box is answered; `answer` is copied.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Until a message box is the active modal window, each tick ends here and the timer tries
    // again 5 ms later.
    if (!box) return;
    // Stopped before the answer runs: the answer may process events, and a second tick would
    // append the buttons again.
    timer->stop();
    timer->deleteLater();
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    answer(box);
  });
  timer->start(5);
}

// Compares the visible text exactly, so the word must belong to the language set at the time, such
// as "Ja" under "de".
QAbstractButton* button_named(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(SystemBoxes, QuestionAnswersYesOnlyForYes) {
  set_ui_language("de");
  struct Case {
    const char* how;
    std::function<void(QMessageBox*)> act;
    bool expected;
  };
  const Case cases[] = {
      {"yes", [](QMessageBox* b) { button_named(b, "Ja")->click(); }, true},
      {"no", [](QMessageBox* b) { button_named(b, "Nein")->click(); }, false},
      {"escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
      {"close box", [](QMessageBox* b) { b->close(); }, false},
  };
  for (const Case& c : cases) {
    // A new record for each case, because the button texts are appended: a reused one would hold
    // four after the second box.
    BoxSeen seen;
    when_box_up(seen, c.act);
    EXPECT_EQ(ask_yes_no(nullptr, "Weiter?"), c.expected) << c.how;
    EXPECT_EQ(seen.title, "Kelmarin") << c.how;
    EXPECT_EQ(seen.text, "Weiter?");
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains("Ja") && seen.buttons.contains("Nein")) << c.how;
  }
  set_ui_language("en");
}

TEST(SystemBoxes, NotesHaveOneOkButtonAndTheirIcon) {
  set_ui_language("tr");
  QWidget owner;
  const std::pair<std::function<void()>, QMessageBox::Icon> cases[] = {
      {[&] { show_info(&owner, "i"); }, QMessageBox::Information},
      {[&] { show_warning(&owner, "w"); }, QMessageBox::Warning},
      {[&] { show_error(&owner, "e"); }, QMessageBox::Critical},
  };
  for (const auto& [call, icon] : cases) {
    BoxSeen seen;
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    // The icon and the parent are read inside the answer, as the box exists for certain only then.
    QWidget* parent = nullptr;
    when_box_up(seen, [&](QMessageBox* b) {
      shown = b->icon();
      parent = b->parentWidget();
      // Escape works here because QMessageBox takes its only button as the escape button.
      QTest::keyClick(b, Qt::Key_Escape);
    });
    call();
    EXPECT_EQ(seen.title, "Kelmarin");
    EXPECT_EQ(seen.buttons, QStringList{"Tamam"});
    EXPECT_EQ(shown, icon);
    EXPECT_EQ(parent, &owner);
  }
  set_ui_language("en");
}

TEST(ScriptedBoxes, RecordsInOrderAnswersFromTheQueueAndStepsAside) {
  QWidget owner;
  {
    // The inner scope ends the double's life before the last check, which expects boxes() to
    // return something else again.
    test::ScriptedBoxes scripted;
    // One answer for two questions: q1 takes it, q2 finds the queue empty.
    scripted.answers = {true};
    EXPECT_EQ(&boxes(), &scripted);
    show_warning(&owner, "w");
    EXPECT_TRUE(ask_yes_no(&owner, "q1"));
    EXPECT_FALSE(ask_yes_no(nullptr, "q2"));  // queue empty: No
    show_error(nullptr, "e");
    EXPECT_EQ(scripted.kinds(), (QStringList{"warning", "ask", "ask", "error"}));
    EXPECT_EQ(scripted.calls[1].text, "q1");
    EXPECT_EQ(scripted.calls[1].parent, &owner);
    EXPECT_EQ(scripted.calls[2].parent, nullptr);
  }
  EXPECT_EQ(dynamic_cast<test::ScriptedBoxes*>(&boxes()), nullptr);
}

TEST(Pickers, ChoiceComesBackNormalisedAndTheOwnerIsBroughtBack) {
  test::ScriptedPickers scripted;
  QWidget owner;
  owner.resize(200, 100);
  owner.show();
  owner.setWindowState(Qt::WindowMinimized);
  // The first answer holds a ".." step, so /data/x/../pkg.kelmarin has to come back as
  // /data/pkg.kelmarin; the second stands for a cancelled picker.
  scripted.answers = {QString("/data/x/../pkg.kelmarin"), std::nullopt};
  const std::vector<FileFilter> types{{"Kelmarin", "*.kelmarin"}, {"All files", "*.*"}};
  EXPECT_EQ(save_file(&owner, "Export", "Team.kelmarin", "kelmarin", types),
            QDir::toNativeSeparators("/data/pkg.kelmarin"));
  EXPECT_FALSE(owner.isMinimized());
  // Minimised again, since the save before has already restored the window.
  owner.setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(open_file(&owner, "Import", types), std::nullopt);
  EXPECT_FALSE(owner.isMinimized()) << "a cancelled picker brings the window back too";
  ASSERT_EQ(scripted.calls.size(), 2u);
  EXPECT_EQ(scripted.calls[0].op, "save");
  EXPECT_EQ(scripted.calls[0].suggested_name, "Team.kelmarin");
  EXPECT_EQ(scripted.calls[0].filters, types);
  EXPECT_EQ(scripted.calls[1].op, "open");
  EXPECT_EQ(filter_text(types), "Kelmarin (*.kelmarin);;All files (*.*)");
}

// The queue runs while a picker is up; a window closed meanwhile is not touched after it.
TEST(Pickers, OwnerDeletedWhileThePickerIsUp) {
  struct Deleting final : Pickers {
    QWidget* victim = nullptr;
    std::optional<QString> open_file(QWidget*, const QString&, const std::vector<FileFilter>&,
                                     const QString&) override {
      delete victim;
      return QString("a.txt");
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&,
                                     const std::vector<FileFilter>&) override {
      return std::nullopt;
    }
    std::optional<QString> folder(QWidget*, const QString&) override { return std::nullopt; }
  } deleting;
  // The double is a local object, so it must be taken out with nullptr before the test returns.
  set_pickers(&deleting);
  deleting.victim = new QWidget;
  EXPECT_EQ(open_file(deleting.victim, "t", {}), QString("a.txt"));
  set_pickers(nullptr);
}

}  // namespace
}  // namespace kelmarin
