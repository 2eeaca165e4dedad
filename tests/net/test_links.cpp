/*
 * Checks how link records are created and how a link is opened, either as a remote desktop file or
 * as a web address. The file's content and name are compared byte for byte without starting
 * anything. The two opening functions are tested only through the errors they throw, so no program
 * or browser is launched.
 */
#include "net/links.h"

#include "platform/system.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {
// The expected bytes, spelled out: UTF-16LE with a byte order mark and CR LF line ends.
QByteArray utf16le(const char16_t* text) {
  QByteArray b("\xFF\xFE", 2);
  for (const char16_t* p = text; *p; ++p) {
    // Low byte first: U+00DC becomes DC 00.
    b.append(static_cast<char>(*p & 0xFF));
    b.append(static_cast<char>(*p >> 8));
  }
  return b;
}
}  // namespace

TEST(NewLink, FreshRecordsInTheirOrder) {
  const Json a = new_link(), b = new_link("rdp");
  // Comparing the dumped text pins the order of the keys as well as their values. The id differs
  // on each call, so it is spliced in from the record.
  EXPECT_EQ(a.dump(), R"({"id":")" + a["id"].get<std::string>() + R"(","type":"web","name":"","url":"","user":""})");
  EXPECT_EQ(b["type"], "rdp");
  const QRegularExpression id("^k-[0-9a-f]{10}$");
  EXPECT_TRUE(id.match(QString::fromStdString(a["id"].get<std::string>())).hasMatch());
  EXPECT_NE(a["id"], b["id"]);
}

TEST(RdpFile, BytesWithAndWithoutUser) {
  // Blanks around the address are dropped, and an empty user leaves out the username line.
  EXPECT_EQ(rdp_file_bytes(" jump.example:3390 ", ""),
            utf16le(u"full address:s:jump.example:3390\r\nprompt for credentials:i:0\r\nauthentication level:i:2\r\n"));
  // Unlike the address, the user name keeps its outer blanks.
  EXPECT_EQ(rdp_file_bytes("jump", " DOMAIN\\Ünal "),
            utf16le(u"full address:s:jump\r\nprompt for credentials:i:0\r\nauthentication level:i:2\r\n"
                    u"username:s: DOMAIN\\Ünal \r\n"));
}

TEST(RdpFile, NameKeepsThePortAfterAnUnderscore) {
  // A colon is not allowed in a Windows file name, so ":3390" becomes "_3390".
  EXPECT_EQ(rdp_file_name(" jump.example:3390 "), "jump.example_3390.rdp");
  EXPECT_EQ(rdp_file_name("10.0.0.5"), "10.0.0.5.rdp");
}

TEST(RdpFile, OnlyOnWindows) {
  if (platform::is_windows()) GTEST_SKIP() << "covered by the Windows test";
  try {
    open_rdp("host", "user", "pw");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Windows only");
  }
}

// A file path, a settings page, a script, a network share and an empty address must each throw.
TEST(WebAddressOpener, RefusesEverySchemeButHttpAndHttps) {
  for (const QString url :
       {"file:///C:/Windows/System32/calc.exe", "ms-settings:privacy", "javascript:x", "\\\\srv\\share", ""})
    EXPECT_THROW(open_web_address(url), std::invalid_argument) << url.toStdString();
}
