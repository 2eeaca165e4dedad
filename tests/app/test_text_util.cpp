/*
 * Table tests for trimming white space, making file names and joining a failure reason with a
 * path.
 */
#include "app/text_util.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kelmarin;

TEST(TextUtil, StripUsesTheFixedWhiteSpaceSet) {
  struct Case {
    QString in, want;
  } cases[] = {
      {"  a b \t\r\n", "a b"},
      {QString(QChar(0x1F)) + "x" + QChar(0x1C), "x"},  // unit separators count
      {QString(QChar(0xA0)) + "x" + QChar(0x3000), "x"},
      {QString(QChar(0x2007)) + "x" + QChar(0x85), "x"},
      {QString(QChar(0x200B)) + "x", QString(QChar(0x200B)) + "x"},  // zero width space does not
      {QString(QChar(0xFEFF)) + "x", QString(QChar(0xFEFF)) + "x"},
      {"", ""},
      {" \v\f ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_ws(c.in), c.want) << c.in.toStdString();
  // The one-sided forms must leave the blanks at the other end alone.
  EXPECT_EQ(lstrip_ws("  a  "), "a  ");
  EXPECT_EQ(rstrip_ws("  a  "), "  a");
}

TEST(TextUtil, SafeFilename) {
  // A run of forbidden characters becomes a single underscore, so "a//b" gives "a_b". Blanks and
  // dots are trimmed from the ends, and if nothing remains, as with ". . .", the fixed name stands
  // in.
  const std::vector<std::pair<QString, QString>> cases = {
      {"a/b:c", "a_b_c"}, {"a//b", "a_b"},        {" .. x .. ", "x"},          {". . .", "kelmarin"},
      {"", "kelmarin"},   {"a\\*?\"<>|b", "a_b"}, {"\tCON\x01 ", "\tCON\x01"}, {"Müller – PRD", "Müller – PRD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(safe_filename(in), out) << in.toStdString();
}

TEST(TextUtil, FailureAtDropsTheReasonsFullStop) {
  // White space at the end goes first, then a single full stop: "Access is denied.\r\n" loses
  // both, but the dots of "Wait..." are kept as an ellipsis.
  const std::vector<std::pair<QString, QString>> cases = {
      {"Access denied.", "Access denied: C:\\out"},
      {"Access is denied.\r\n", "Access is denied: C:\\out"},
      {"Permission denied", "Permission denied: C:\\out"},
      {"Wait...", "Wait...: C:\\out"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(failure_at(in, "C:\\out"), out) << in.toStdString();
}
