// Starting programs with an argument list: what the child receives is what was passed.
#include "platform/process.h"

#include "platform/system.h"
#include "test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kelmarin;

TEST(WindowsQuoting, ArgumentsRoundTripTheStandardRules) {
  // Quotes are added only for an empty argument or one with blanks, tabs or quotes. Backslashes
  // matter only in front of a quote: there each is doubled, and a literal quote gets one more, so
  // two become 2 x 2 + 1 = 5. Without doubling, the last backslash of "C:\my dir\" would escape
  // the closing quote.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "C:\\dir\\"},              // no quotes needed: backslashes stay
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // doubled before the closing quote
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},      // two backslashes + quote -> five + quote
      {"a\\b c", "\"a\\b c\""},                // backslashes elsewhere stay single
  };
  for (const auto& [arg, quoted] : cases)
    EXPECT_EQ(platform::windows_quote_argument(QString::fromLatin1(arg)), QString::fromLatin1(quoted)) << arg;
  // The program path follows the same rule as the arguments, and the empty last argument must
  // survive as a pair of quotes.
  EXPECT_EQ(platform::windows_command_line(QStringLiteral("C:\\P F\\x.exe"), {QStringLiteral("-s"), QString()}),
            QStringLiteral("\"C:\\P F\\x.exe\" -s \"\""));
}

TEST(RunProcess, ChildReceivesEveryArgumentIntact) {
  QString echo = test::test_tools_dir() + QStringLiteral("/kelmarin_echo");
  if (QFileInfo::exists(echo + QStringLiteral(".exe"))) echo += QStringLiteral(".exe");
  // Empty strings stand in the middle and at the end, since a dropped one at the end would
  // otherwise go unnoticed. The others mix blanks, quotes, trailing backslashes and characters
  // outside Latin-1.
  const QStringList args{QStringLiteral("two words"),
                         QString(),
                         QStringLiteral("q\"uote"),
                         QStringLiteral("trail\\"),
                         QStringLiteral("trail space\\"),
                         QStringLiteral("\\\\\"x\\\\"),
                         QStringLiteral("\t"),
                         QStringLiteral("ü € 日本"),
                         QString()};
  // The checks on start, time-out and exit code come first, so that a child that failed to run is
  // not mistaken for a quoting error.
  const platform::ProcessResult r = platform::run_process(echo, args, std::nullopt, 30000);
  ASSERT_TRUE(r.started) << r.error.toStdString();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  QStringList got;
  for (const auto& a : QJsonDocument::fromJson(r.std_out).object().value("args").toArray()) got << a.toString();
  EXPECT_EQ(got, args);
}

// Both ways of starting a program must report a missing file through their result and an error
// text.
TEST(RunProcess, MissingProgramIsAnError) {
  const platform::ProcessResult r =
      platform::run_process(test::temp_dir() + QStringLiteral("/missing.exe"), {}, std::nullopt, 30000);
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.isEmpty());

  QString why;
  EXPECT_FALSE(platform::start_detached(test::temp_dir() + QStringLiteral("/missing.exe"), {}, &why));
  EXPECT_FALSE(why.isEmpty());
}

TEST(TextStreams, LineBreaksFollowTheSystem) {
  const auto bytes = platform::encode_text_input(QStringLiteral("a\nb\n"));
  ASSERT_TRUE(bytes);
  // Going out, line feeds become CR LF on Windows and stay as they are elsewhere.
  EXPECT_EQ(*bytes, platform::is_windows() ? QByteArray("a\r\nb\r\n") : QByteArray("a\nb\n"));
  // Coming in, CR LF and a lone CR both turn into a line feed, whatever the system.
  EXPECT_EQ(platform::decode_text_output("a\r\nb\rc\n"), QStringLiteral("a\nb\nc\n"));
}
