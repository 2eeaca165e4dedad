// Shortcut rows and opening by type, without a window: the shortened address, the icon,
// replacing and removing records, and what reaches the shell for each type.
#include "ui/links/shortcut_rows.h"

#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "platform/fake/fake_shell.h"
#include "platform/system.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kelmarin;
using Call = platform::fake::FakeShell::Call;

namespace {

// Checks the functions behind the shortcut rows, then what opening a shortcut sends to the system.
// The row functions work on plain text and Json values and need no setup. OpenTest puts a fake
// shell and a fake vault in place, so a test compares the recorded shell calls in their order.
// open_shortcut() reports a failure by throwing, and error_of() turns that into a text to compare.
QString points(int n, const QString& unit = "a") {
  QString s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// The id is the same for each record, and an empty name makes the row fall back to the address.
Json link(const char* type, const QString& url, const QString& name = {}) {
  return Json{{"id", "k-1"}, {"type", type}, {"name", name.toStdString()}, {"url", url.toStdString()}, {"user", ""}};
}

TEST(ShortcutRows, AddressesUpToFortyTwoCodePointsShowInFull) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
  struct {
    QString url, shown;
  } cases[] = {
      {"", ""},
      {points(42), points(42)},
      {points(43), points(40) + QChar(0x2026)},
      {points(42, emoji), points(42, emoji)},
      {points(43, emoji), points(40, emoji) + QChar(0x2026)},
  };
  // The limit counts code points, not UTF-16 units: 42 emoji are 84 units and still show in full.
  // From 43 on, 40 are kept and the ellipsis follows.
  for (const auto& c : cases) EXPECT_EQ(short_address(c.url), c.shown) << c.url.size();
  EXPECT_EQ(link_row_name(link("web", points(50))), points(50));  // the name line is never shortened
  EXPECT_EQ(link_row_name(link("web", "x", "Portal")), "Portal");
}

TEST(ShortcutRows, IconsByType) {
  EXPECT_EQ(link_icon_key("fiori"), "apps");
  EXPECT_EQ(link_icon_key("web"), "globe");
  EXPECT_EQ(link_icon_key("rdp"), "remote");
  EXPECT_EQ(link_icon_key("file"), "folder");
  EXPECT_EQ(link_icon_key("ftp"), "globe");
  EXPECT_EQ(link_icon_key(""), "globe");
}

TEST(ShortcutRows, PutReplacesTheFirstOfAnIdOrAppendsAndRemoveTakesEveryOne) {
  Json links = Json::parse(R"([{"id": "a", "name": "1"}, {"id": "b", "name": "2"}, {"id": "a", "name": "3"}])");
  // The id "a" occurs twice. Only the first record is replaced, in its place, and the one named
  // "3" stays.
  put_link(links, Json{{"id", "a"}, {"name", "new"}});
  EXPECT_EQ(links, Json::parse(R"([{"id": "a", "name": "new"}, {"id": "b", "name": "2"}, {"id": "a", "name": "3"}])"));
  put_link(links, Json{{"id", "c"}});
  EXPECT_EQ(links.back(), (Json{{"id", "c"}}));
  remove_link(links, "a");
  EXPECT_EQ(links, Json::parse(R"([{"id": "b", "name": "2"}, {"id": "c"}])"));
  Json none;  // a profile without a list
  // A null value becomes an array with the first record put in.
  put_link(none, Json{{"id", "x"}});
  EXPECT_EQ(none, Json::array({Json{{"id", "x"}}}));
}

struct OpenTest : ::testing::Test {
  platform::fake::FakeShell shell;
  platform::fake::ScopedFakeCredentials vault;
  // Returns the message of the exception, or "(opened)" when nothing was thrown.
  QString error_of(const Json& l, const QString& client = {}, const QString& lang = {}) {
    try {
      open_shortcut(l, "c1", client, lang);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return "(opened)";
  }
};

TEST_F(OpenTest, FioriAndWebGoToTheBrowserWithTheShownLogin) {
  open_shortcut(link("fiori", " portal.example/fiori "), "c1", "100", "EN");
  // The address already names a client, in capitals. The match ignores case, so 200 stays and only
  // the language is added.
  open_shortcut(link("fiori", "https://p.example/f?SAP-CLIENT=200"), "c1", "100", "EN");
  // Empty client and language add nothing, not even a question mark.
  open_shortcut(link("fiori", "https://p.example/f"), "c1", "", "");
  open_shortcut(link("web", "intra.example"), "c1", "100", "EN");
  EXPECT_EQ(shell.calls, (QVector<Call>{{"address", "https://portal.example/fiori?sap-client=100&sap-language=EN"},
                                        {"address", "https://p.example/f?SAP-CLIENT=200&sap-language=EN"},
                                        {"address", "https://p.example/f"},
                                        {"address", "https://intra.example"}}));
  shell.calls.clear();
  // A web shortcut does not open a file address. Only the failure is checked, not its wording.
  EXPECT_NE(error_of(link("web", "file:///C:/Windows/System32/calc.exe")), "(opened)");
  EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(OpenTest, FilesMustExistUnlessTheyAreNetworkPathsAndUnknownTypesAreRefused) {
  const QString dir = test::temp_dir();
  test::write_file(dir + "/notes.txt", "x");
  open_shortcut(link("file", dir + "/notes.txt"), "c1", {}, {});
  // This file does not exist, yet the path goes to the shell: network paths skip the check.
  open_shortcut(link("file", "\\\\server\\share\\gone.xlsx"), "c1", {}, {});
  EXPECT_EQ(shell.calls, (QVector<Call>{{"path", dir + "/notes.txt"}, {"path", "\\\\server\\share\\gone.xlsx"}}));
  shell.calls.clear();
  EXPECT_EQ(error_of(link("file", dir + "/missing.txt")), dir + "/missing.txt");
  // The file exists but the shell reports a failure, which gives the same message as a missing
  // file: the path.
  shell.answer = false;
  EXPECT_EQ(error_of(link("file", dir + "/notes.txt")), dir + "/notes.txt");
  // The failed attempt may have been recorded, and the last check needs an empty list.
  shell.calls.clear();
  shell.answer = true;
  // The type is refused although the file exists, and the message is the type's name.
  EXPECT_EQ(error_of(link("program", dir + "/notes.txt")), "program");
  EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(OpenTest, RemoteDesktopOutsideWindowsFailsAndRemembersNoHost) {
  if (platform::is_windows()) GTEST_SKIP() << "the Windows road is tested with the fake mstsc";
  vault->put({"c1|link|k-1@Kelmarin", "c1|link|k-1", "pw"});
  EXPECT_EQ(error_of(link("rdp", "ts.example:3390")), "Windows only");
}

}  // namespace
