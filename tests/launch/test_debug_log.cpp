// The diagnostic log: quoting of control texts and whole blocks from concurrent workers.
#include "launch/debug_log.h"

#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <thread>

using namespace kelmarin;

TEST(DebugLog, QuotedLiteral) {
  const std::pair<QString, QString> cases[] = {
      {"", "''"},
      {"OK", "'OK'"},
      {"Don't", "\"Don't\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"it's \"x\"", "'it\\'s \"x\"'"},
      {"a\\b", "'a\\\\b'"},
      {"t\tn\nr\r", "'t\\tn\\nr\\r'"},
      {QString(QChar(0x01)) + QChar(0x7F) + QChar(0xA0), "'\\x01\\x7f\\xa0'"},
      {QString::fromUtf8("Kennwort ändern ✓"), QString::fromUtf8("'Kennwort ändern ✓'")},
      {QString(QChar(0x200B)) + QChar(0x2028) + QChar(0xE000), "'\\u200b\\u2028\\ue000'"},
      {QString(QChar(0xD800)), "'\\ud800'"},  // a lone surrogate
      {QString::fromUcs4(U"\U0001F600\U000F0000"), QString::fromUcs4(U"'\U0001F600\\U000f0000'")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(quoted_literal(in), out) << in.toStdString();
}

TEST(DebugLog, StyleIsEightHexDigits) {
  EXPECT_EQ(style_hex(0x20), QStringLiteral("0x00000020"));
  EXPECT_EQ(style_hex(0x94C800C4u), QStringLiteral("0x94c800c4"));
}

TEST(DebugLog, AppendsUtf8WithoutMark) {
  const QString path = test::temp_dir() + QStringLiteral("/kelmarin_debug.log");
  append_log_block(path, QStringLiteral("\r\nä\r\n"));
  append_log_block(path, QStringLiteral("\r\nb\r\n"));
  // "ä" is the two bytes C3 A4, the file starts without a byte order mark, and the second block
  // follows the first unchanged.
  EXPECT_EQ(test::read_file(path), QByteArray("\r\n\xc3\xa4\r\n\r\nb\r\n"));
  // A folder that does not exist: nothing happens, nothing is thrown.
  append_log_block(test::temp_dir() + QStringLiteral("/missing/x.log"), QStringLiteral("x"));
}

TEST(DebugLog, BlocksOfTwoWorkersNeverMix) {
  const QString path = test::temp_dir() + QStringLiteral("/kelmarin_debug.log");
  // Each title is 72 or 80 characters long, 3120 in all, so that a block is big enough for two
  // writers to overlap if nothing kept them apart.
  const QStringList titles = [] {
    QStringList t;
    for (int i = 0; i < 40; ++i) t << QStringLiteral("window %1 ").arg(i).repeated(8);
    return t;
  }();
  // The fixed time makes all blocks of one worker identical, so a single expected text per worker
  // is enough below.
  auto worker = [&](const QString& sid) {
    for (int i = 0; i < 200; ++i)
      append_log_block(
          path, format_watch_block(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), sid, QStringLiteral("ok"), titles));
  };
  std::thread a(worker, QStringLiteral("AAA"));
  std::thread b(worker, QStringLiteral("BBB"));
  a.join();
  b.join();
  const QString text = QString::fromUtf8(test::read_file(path));
  const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
  const QString block_a = format_watch_block(when, QStringLiteral("AAA"), QStringLiteral("ok"), titles);
  const QString block_b = format_watch_block(when, QStringLiteral("BBB"), QStringLiteral("ok"), titles);
  // The file must be a sequence of whole blocks.
  int a_blocks = 0, b_blocks = 0;
  // A whole block must start at every position reached; a torn or cut-off one matches neither text
  // and ends the test. The step is the same for both kinds, which relies on "AAA" and "BBB" being
  // equally long.
  qsizetype pos = 0;
  while (pos < text.size()) {
    if (QStringView(text).mid(pos, block_a.size()) == block_a) ++a_blocks;
    else if (QStringView(text).mid(pos, block_b.size()) == block_b) ++b_blocks;
    else FAIL() << "mixed block at offset " << pos;
    pos += block_a.size();
  }
  // The walk alone would not notice a block that was lost whole; the exact counts do.
  EXPECT_EQ(a_blocks, 200);
  EXPECT_EQ(b_blocks, 200);
}
