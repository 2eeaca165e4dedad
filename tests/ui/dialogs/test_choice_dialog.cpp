// The question dialog: each button answers its own key; every other way out answers none,
// also when the window it belongs to goes away while it waits.
#include "dialog_test.h"
#include "ui/dialogs/choice_dialog.h"

#include <QTimer>

#include <functional>

namespace kelmarin {
namespace {

using test::DialogTest;

const std::vector<Choice> kChoices = {
    {"vpn", "Connect VPN", true}, {"anyway", "Connect anyway", true}, {"cancel", "Cancel", false}};

// Runs `act` on the dialog once the nested loop of ask() is running.
void once_asking(ChoiceDialog* d, std::function<void(ChoiceDialog*)> act) {
  QPointer<ChoiceDialog> p(d);
  QTimer::singleShot(0, [p, act] {
    if (p) act(p);
  });
}

TEST_F(DialogTest, EachButtonAnswersItsOwnKey) {
  for (const Choice& expected : kChoices) {
    auto* d = new ChoiceDialog(master, "Server does not answer", "Connect anyway?", kChoices);
    once_asking(d, [&](ChoiceDialog* dlg) {
      auto* b = dlg->findChild<PushButton*>("choice_" + expected.key);
      ASSERT_TRUE(b);
      QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_EQ(d->ask(), expected.key);
  }
}

TEST_F(DialogTest, EscapeTheCloseBoxAndNoChoicesAnswerNone) {
  const std::pair<const char*, std::function<void(ChoiceDialog*)>> ways[] = {
      {"escape", [](ChoiceDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"close box", [](ChoiceDialog* d) { d->close(); }},
  };
  for (const auto& [name, act] : ways) {
    for (bool with_choices : {true, false}) {
      auto* d = new ChoiceDialog(master, "Q", "Message", with_choices ? kChoices : std::vector<Choice>{});
      once_asking(d, act);
      EXPECT_EQ(d->ask(), std::nullopt) << name << (with_choices ? "" : " without choices");
    }
  }
}

TEST_F(DialogTest, MasterDeletedWhileAskingAnswersNone) {
  auto* owner = new QWidget;
  owner->setGeometry(100, 100, 600, 400);
  owner->show();
  auto* d = new ChoiceDialog(owner, "Q", "Message", kChoices);
  QTimer::singleShot(0, [owner] { delete owner; });
  QPointer<QWidget> gone(d);
  EXPECT_EQ(d->ask(), std::nullopt);
  EXPECT_TRUE(gone.isNull());
}

TEST_F(DialogTest, ButtonsInListOrderFocusOnTheFirstPrimaryMessageDescribesIt) {
  const QString message = QString("A long question that wraps. ").repeated(12);
  auto* d = new ChoiceDialog(master, "Heading", message, kChoices);
  d->open();
  advance(150);
  ASSERT_TRUE(wait_active(d));
  auto* vpn = d->findChild<PushButton*>("choice_vpn");
  auto* anyway = d->findChild<PushButton*>("choice_anyway");
  auto* cancel = d->findChild<PushButton*>("choice_cancel");
  ASSERT_TRUE(vpn && anyway && cancel);
  EXPECT_EQ(QApplication::focusWidget(), vpn);
  EXPECT_LT(vpn->mapTo(d, QPoint()).x(), anyway->mapTo(d, QPoint()).x());
  EXPECT_LT(anyway->mapTo(d, QPoint()).x(), cancel->mapTo(d, QPoint()).x());
  EXPECT_EQ(vpn->look().fg_color, anyway->look().fg_color) << "both primary";
  EXPECT_NE(vpn->look().fg_color, cancel->look().fg_color);
  EXPECT_EQ(d->windowTitle(), "Kelmarin");
  EXPECT_EQ(d->accessibleDescription(), message);
  // The message wraps at 470 and the window grows in height for it.
  auto* text = d->findChild<QWidget*>("message");
  ASSERT_TRUE(text);
  EXPECT_LE(text->width(), 470);
  EXPECT_GT(text->height(), 3 * QFontMetrics(text->font()).height());
  EXPECT_GE(d->height(), text->height() + 32);
  // Enter on the focused button answers it.
  QTest::keyClick(vpn, Qt::Key_Return);
  EXPECT_EQ(d->result(), "vpn");
}

TEST_F(DialogTest, EmptyHeadingPutsTheMessageFirst) {
  ChoiceDialog d(master, "", "Message", kChoices);
  EXPECT_EQ(d.findChild<QWidget*>("heading"), nullptr);
  EXPECT_EQ(d._row, 1);  // the message took row 0
}

}  // namespace
}  // namespace kelmarin
