#include "launch/sap_command.h"

#include "launch/test_sap_command_cases.h"

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

bool is_blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Splits a command line as the Microsoft C runtime does: the program name runs to the next
// double quote (or blank) with backslashes taken literally; in the other arguments 2n
// backslashes before a quote give n and the quote opens or closes a quoted part, 2n+1 give
// n and a literal quote, other backslashes are literal, and "" inside a quoted part is a
// literal quote.
QStringList split_command_line(const QString& line) {
  QStringList out;
  qsizetype i = 0;
  const qsizetype n = line.size();
  QString arg;
  if (i < n && line[i] == QLatin1Char('"')) {
    ++i;
    while (i < n && line[i] != QLatin1Char('"')) arg += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && !is_blank(line[i])) arg += line[i++];
  }
  out << arg;
  for (;;) {
    while (i < n && is_blank(line[i])) ++i;
    if (i >= n) break;
    arg.clear();
    bool quoted = false;
    while (i < n && (quoted || !is_blank(line[i]))) {
      if (line[i] == QLatin1Char('\\')) {
        qsizetype count = 0;
        while (i < n && line[i] == QLatin1Char('\\')) ++count, ++i;
        if (i < n && line[i] == QLatin1Char('"')) {
          arg += QString(count / 2, QLatin1Char('\\'));
          if (count % 2) {
            arg += QLatin1Char('"');
            ++i;
          }
        } else {
          arg += QString(count, QLatin1Char('\\'));
        }
      } else if (line[i] == QLatin1Char('"')) {
        if (quoted && i + 1 < n && line[i + 1] == QLatin1Char('"')) {
          arg += QLatin1Char('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    out << arg;
  }
  return out;
}

}  // namespace

TEST(SapCommand, SplitterFollowsTheRuntimeRules) {
  EXPECT_EQ(split_command_line(R"("C:\a b\x.exe" a\\b "c d" e\"f "g\\" h\\\"i "" "j""k")"),
            (QStringList{"C:\\a b\\x.exe", "a\\\\b", "c d", "e\"f", "g\\", "h\\\"i", "", "j\"k"}));
  // The old quoting lets a trailing backslash eat the closing quote and the next option.
  EXPECT_EQ(split_command_line(R"(x.exe -sysname="Folder\" -client="100")"),
            (QStringList{"x.exe", "-sysname=Folder\" -client=100"}));
}

TEST(SapCommand, CommandLinesSplitIntoTheIntendedArguments) {
  for (const test::SapCommandCase& c : test::sap_command_cases()) {
    SCOPED_TRACE(c.what);
    const SapCommand got = sap_command(test::kSapshcut, c.conn, c.logon);
    EXPECT_TRUE(got.refused.isEmpty());
    EXPECT_EQ(got.cmd, c.cmd);
    EXPECT_EQ(got.shown, c.shown.isEmpty() ? c.cmd : c.shown);
    EXPECT_EQ(split_command_line(got.cmd), QStringList{test::kSapshcut} + c.args);
    // The display copy splits the same way, the password masked.
    QStringList shown_args = QStringList{test::kSapshcut} + c.args;
    if (!c.shown.isEmpty()) shown_args.last() = QStringLiteral("-pw=*****");
    EXPECT_EQ(split_command_line(got.shown), shown_args);
  }
}

TEST(SapCommand, PasswordWithQuoteIsRefusedOnlyWhenPassed) {
  const SapCommandTarget conn{"PRD", false, {}, "ERP"};
  const SapCommand refused = sap_command(test::kSapshcut, conn, {"100", "U", "EN", "cmdline", "a\"b"});
  EXPECT_EQ(refused.refused, "warn_pw_quote");
  EXPECT_TRUE(refused.cmd.isEmpty());
  EXPECT_TRUE(refused.shown.isEmpty());
  for (const char* mode : {"auto", "manual"}) {
    const SapCommand ok = sap_command(test::kSapshcut, conn, {"100", "U", "EN", mode, "a\"b"});
    EXPECT_TRUE(ok.refused.isEmpty());
    EXPECT_EQ(ok.cmd, ok.shown);
    EXPECT_FALSE(ok.cmd.contains("-pw="));
  }
}
