// Label styles, filling an input's text, and the focus accent on inputs.
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelmarin {
namespace {

TEST(Labels, FactoriesSetFontColourAndJustification) {
  apply_brand_theme();
  QWidget parent;
  Label* c = caption(&parent, QStringLiteral("Last connected"));
  EXPECT_EQ(c->font().pixelSize(), 12);
  EXPECT_EQ(c->text_color(), role("muted"));
  EXPECT_EQ(c->justify(), Qt::AlignLeft);
  Label* red = caption(&parent, QStringLiteral("x"), {role("danger"), {}, {}, {}});
  EXPECT_EQ(red->text_color(), role("danger"));
  EXPECT_THROW(caption(&parent, QStringLiteral("x"), {{}, {}, Qt::AlignRight, {}}), std::invalid_argument);

  Label* field = field_label(&parent, QStringLiteral("User"));
  Label* section = section_label(&parent, QStringLiteral("Logon"));
  EXPECT_EQ(field->font().pixelSize(), 14);
  EXPECT_EQ(section->font().pixelSize(), 14);
  EXPECT_EQ(field->text_color(), role("text"));
  EXPECT_EQ(section->font(), FONT(QStringLiteral("body_strong")));
}

TEST(Labels, WrappedFieldLabelGrowsInHeightAndStaysLeft) {
  QWidget parent;
  const QString text = QString(QStringLiteral("a wrapped message ")).repeated(12);
  Label* l = field_label(&parent, text, {{}, {}, Qt::AlignLeft, 200});
  EXPECT_LE(l->sizeHint().width(), 200);
  EXPECT_GT(l->sizeHint().height(), 3 * QFontMetrics(l->font()).height());
  l->resize(300, l->sizeHint().height());
  EXPECT_EQ(l->text_block().left(), 0);
  EXPECT_LE(l->text_block().width(), 200);
}

// Texts whose longest line, measured in whole pixels, is too narrow for itself: painted
// in that width they broke earlier, the prompt's message well short of its 430 px, and a
// line could fall off the block.
TEST(Labels, WrappedTextBreaksWhereItWasMeasured) {
  const struct {
    QString text;
    const char* role;
    int wrap;
    Qt::AlignmentFlag justify;
  } cases[] = {
      {QStringLiteral("The passwords in this file are locked. Enter the lock passphrase you received:"), "body", 430,
       Qt::AlignLeft},
      {QStringLiteral("The passwords in this file are locked. Enter the lock passphrase you received:"), "body", 430,
       Qt::AlignHCenter},
      {QStringLiteral("Share the lock passphrase separately (phone, Teams etc.), not together with the file. "
                      "Without it the passwords in the file cannot be opened."),
       "caption", 480, Qt::AlignLeft},
  };
  QWidget parent;
  for (const auto& c : cases) {
    Label l(&parent, c.text, FONT(QString::fromLatin1(c.role)), {{}, {}, c.justify, c.wrap});
    l.resize(c.wrap + 2, l.heightForWidth(c.wrap + 2));
    const QRect block = l.text_block();
    const QRect laid = QFontMetrics(l.font()).boundingRect(l.text_area(), c.justify | Qt::AlignTop | Qt::TextWordWrap,
                                                           c.text);
    // The same lines: as many, and the longest as wide, give or take a pixel of rounding.
    EXPECT_EQ(laid.height(), block.height()) << c.text.toStdString() << " " << c.justify;
    EXPECT_NEAR(laid.width(), block.width(), 1) << c.text.toStdString() << " " << c.justify;
    EXPECT_GE(laid.left(), 0);
  }
}

// A label keeps the lines it broke its text into: each change of text, font or width must
// break them anew, in the picture as in the size.
TEST(Labels, KeptLinesFollowEachChangeOfTextFontAndWidth) {
  const QString first = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota");
  const QString second = QStringLiteral("kappa lambda mu nu xi omicron pi rho sigma tau upsilon");
  const QFont body = FONT(QStringLiteral("body"));
  const QFont strong = FONT(QStringLiteral("body_strong"));
  struct Case {
    const char* what;
    std::function<void(Label&)> change;
    QString text;
    QFont font;
    int wrap, width;
  };
  const Case cases[] = {
      {"text", [&](Label& l) { l.set_text(second); }, second, body, 120, 140},
      {"font", [&](Label& l) { l.setFont(strong); }, first, strong, 120, 140},
      {"narrower than the wrap", [](Label& l) { l.resize(90, l.height()); }, first, body, 120, 90},
      {"wrap", [](Label& l) { l.set_wraplength(70); }, first, body, 70, 140},
  };
  QWidget parent;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Label kept(&parent, first, body, {{}, {}, Qt::AlignLeft, 120});
    kept.resize(140, 200);
    (void)kept.grab();  // measured and painted once before the change
    c.change(kept);
    Label made(&parent, c.text, c.font, {{}, {}, Qt::AlignLeft, c.wrap});
    made.resize(c.width, 200);
    EXPECT_EQ(kept.sizeHint(), made.sizeHint());
    EXPECT_EQ(kept.heightForWidth(c.width), made.heightForWidth(c.width));
    EXPECT_EQ(kept.grab().toImage(), made.grab().toImage());
  }
}

TEST(Labels, SetEntryReplacesTheWholeText) {
  QLineEdit e(QStringLiteral("old text"));
  _set_entry(&e, QStringLiteral("DEVELOPER"));
  EXPECT_EQ(e.text(), QStringLiteral("DEVELOPER"));
  _set_entry(&e, QString());
  EXPECT_EQ(e.text(), QString());
}

// The colour of an input's left border as it is painted now.
QColor left_border(QWidget* w) {
  const QImage img = w->grab().toImage();
  return img.pixelColor(0, img.height() / 2);
}

TEST(FocusAccent, TabbingMovesTheAccentBorderAcrossInputs) {
  apply_brand_theme();
  set_appearance_mode(QStringLiteral("light"));
  auto root = std::make_unique<QWidget>();
  install_focus_accent(root.get());
  auto* layout = new QVBoxLayout(root.get());
  auto* first = new QLineEdit(root.get());
  auto* second = new QLineEdit(root.get());
  auto* combo = new QComboBox(root.get());
  combo->setEditable(true);
  for (QWidget* w : std::initializer_list<QWidget*>{first, second, combo}) layout->addWidget(w);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  QApplication::setActiveWindow(root.get());
  const QColor accent(BRAND("accent").light), rest(BRAND("control_border").light);

  first->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(left_border(first), accent);
  EXPECT_EQ(left_border(second), rest);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), second);
  EXPECT_EQ(left_border(first), rest);
  EXPECT_EQ(left_border(second), accent);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // into the combo box's line edit
  EXPECT_EQ(left_border(second), rest);
  EXPECT_EQ(left_border(combo), accent);

  set_appearance_mode(QStringLiteral("dark"));  // the accent follows the appearance
  EXPECT_EQ(left_border(combo), QColor(BRAND("accent").dark));
  set_appearance_mode(QStringLiteral("light"));
}

}  // namespace
}  // namespace kelmarin
