// A check box whose text breaks between words where its cell is too narrow for one line.
#include "ui/look/wrap_check_box.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QGridLayout>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Every line of the shown text fits beside the indicator inside the box, and the box
// inside its parent.
void expect_fits(const WrapCheckBox& box) {
  QStyleOptionButton opt;
  opt.initFrom(&box);
  const int room = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &box).width();
  const QFontMetrics fm(box.font());
  for (const QString& line : box.text().split(QLatin1Char('\n')))
    EXPECT_LE(fm.horizontalAdvance(line), room) << line.toStdString();
  EXPECT_LE(box.geometry().right(), box.parentWidget()->contentsRect().right());
  EXPECT_GE(box.height(), box.heightForWidth(box.width()));
}

TEST(WrapCheckBox, BreaksBetweenWordsOnlyWhenTheCellIsNarrow) {
  const QString text = QStringLiteral("Initialkennwort (SAP fordert mich zur Änderung auf)");
  QWidget parent;
  auto* layout = new QGridLayout(&parent);
  auto* box = new WrapCheckBox(text, &parent);
  layout->addWidget(box, 0, 0, Qt::AlignLeft);
  layout->setRowStretch(1, 1);
  parent.setFixedSize(200, 200);  // as the details panel is
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  QCoreApplication::processEvents();
  EXPECT_TRUE(box->text().contains(QLatin1Char('\n')));
  EXPECT_EQ(QString(box->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), text);
  EXPECT_EQ(box->full_text(), text);
  EXPECT_EQ(box->accessibleName(), text);
  expect_fits(*box);

  // Room enough: one line again.
  parent.setFixedSize(box->sizeHint().width() + 40, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(box->text(), text);
  expect_fits(*box);

  // Still a check box for mouse and keys.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
}

}  // namespace
}  // namespace kelmarin
