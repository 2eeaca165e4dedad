/*
 * Checks the strict Base64 decoder against a table of accepted and rejected texts, and the encoder
 * against one of the accepted pairs.
 */
#include "app/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmarin {
namespace {

TEST(Base64, DecoderIsStrict) {
  struct Case {
    std::string text;
    bool ok;
    // Compared only when ok is true, so the rejected cases say nothing about what the decoder
    // leaves in its output.
    QByteArray bytes;
  };
  // In "QQ==" the second Q is 010000, whose last four bits are unused and zero; in "QR==" the R is
  // 010001, so a bit is left over and the text is refused.
  const std::vector<Case> cases = {
      {"", true, ""},
      {"QQ==", true, "A"},
      {"QUI=", true, "AB"},
      {"QUJD", true, "ABC"},
      {"+/8=", true, "\xfb\xff"},
      {"QQ", false, ""},
      {"QQ=", false, ""},
      {"Q===", false, ""},
      {"QQ==QUJD", false, ""},
      {"QU JD", false, ""},
      {"QUJD\n", false, ""},
      {"QUJ-", false, ""},
      {"QQ=A", false, ""},
      {"=QUJ", false, ""},
      // Padding bits must be zero, so that each byte string has one encoding only.
      {"QR==", false, ""},
      {"QUJ=", false, ""},
      {"+/9=", false, ""},
  };
  for (const Case& c : cases) {
    QByteArray out;
    EXPECT_EQ(base64_decode_strict(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.bytes) << c.text;
    }
  }
  EXPECT_EQ(base64_encode("\xfb\xff"), QByteArray("+/8="));
}

}  // namespace
}  // namespace kelmarin
