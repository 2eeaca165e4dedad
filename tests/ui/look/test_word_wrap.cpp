// The lines a text breaks into between its words, shared by the wrapping label and check box.
#include "ui/look/typography.h"
#include "ui/look/word_wrap.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

TEST(WordWrap, KeepsTheTextsOwnBreaksAndWholeWords) {
  const int wide = 100000;
  const struct {
    QString text;
    int width;
    QStringList want;
  } cases[] = {
      {QString(), wide, {}},
      {QStringLiteral("one line"), wide, {QStringLiteral("one line")}},
      {QStringLiteral("first\nsecond\n\nfourth"), wide,
       {QStringLiteral("first"), QStringLiteral("second"), QString(), QStringLiteral("fourth")}},
      // No room at all: every word on its own line, none cut, no space left at a break.
      {QStringLiteral("Kennwort merken  jetzt"), 1,
       {QStringLiteral("Kennwort"), QStringLiteral("merken"), QStringLiteral("jetzt")}},
  };
  const QFont font = FONT(QStringLiteral("body"));
  for (const auto& c : cases) EXPECT_EQ(wrapped_lines(c.text, font, c.width), c.want) << c.text.toStdString();
}

// Painted as these lines, a text takes the room the painter's own word wrap gives it, so a
// wrapped label is as tall as it was before it painted its lines itself.
TEST(WordWrap, BreaksWhereThePaintersWordWrapBreaks) {
  const QString text = QStringLiteral("Initialkennwort (SAP fordert mich zur Änderung auf) und Kennwort merken "
                                      "(Windows-Tresor): https://example.com/a/long/path");
  for (const char* role : {"body", "caption", "body_strong"}) {
    const QFont font = FONT(QString::fromLatin1(role));
    const QFontMetrics fm(font);
    for (int width = 40; width <= 700; width += 7) {
      const QRect wrapped = fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, text);
      const QRect lines = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft,
                                          wrapped_lines(text, font, width).join(QLatin1Char('\n')));
      // As many lines; a line shaped on its own may round a pixel or two otherwise.
      EXPECT_EQ(lines.height(), wrapped.height()) << role << " " << width;
      EXPECT_NEAR(lines.width(), wrapped.width(), 3) << role << " " << width;
    }
  }
}

}  // namespace
}  // namespace kelmarin
