/*
 * Checks the rules for Windows paths as plain string comparisons. The first test covers the
 * win_path helpers for absolute paths, joining, parent folders and comparison keys; the second
 * covers resolve_include, which turns an include address into a path, taken from a base folder
 * where it is relative, or into an empty string.
 */
#include "data/landscape.h"
#include "data/win_path.h"

#include <gtest/gtest.h>

using namespace kelmarin;

TEST(LandscapePaths, WindowsPathRules) {
  EXPECT_TRUE(win_path::is_absolute("C:\\x\\y.xml"));
  EXPECT_TRUE(win_path::is_absolute("c:/x"));
  EXPECT_TRUE(win_path::is_absolute("\\\\server\\share\\a.xml"));
  // A drive without a slash still depends on that drive's current folder, and a leading single
  // backslash on the current drive, so neither counts as absolute.
  EXPECT_FALSE(win_path::is_absolute("C:x.xml"));
  EXPECT_FALSE(win_path::is_absolute("\\x.xml"));
  EXPECT_FALSE(win_path::is_absolute("sub\\x.xml"));

  struct Case {
    const char* base;
    const char* p;
    const char* joined;
  };
  // join turns slashes into backslashes and adds a separator only where one is lacking, but it
  // leaves ".." in place; folding is left to compare_key.
  for (const Case& c : std::initializer_list<Case>{
           {"C:\\land", "sub/a.xml", "C:\\land\\sub\\a.xml"},
           {"C:\\land\\", "a.xml", "C:\\land\\a.xml"},
           {"C:\\land", "\\top.xml", "C:\\top.xml"},        // rooted: keeps the drive
           {"C:\\land", "D:\\b.xml", "D:\\b.xml"},          // another drive replaces the base
           {"C:\\land", "c:rel.xml", "c:\\land\\rel.xml"},  // the same drive, relative
           {"\\\\srv\\share", "a.xml", "\\\\srv\\share\\a.xml"},
           {"\\\\srv\\share\\dir", "..\\a.xml", "\\\\srv\\share\\dir\\..\\a.xml"},
           {"", "a.xml", "a.xml"},
       })
    EXPECT_EQ(win_path::join(c.base, c.p), c.joined) << c.base << " + " << c.p;

  EXPECT_EQ(win_path::dirname("C:\\land\\main.xml"), "C:\\land");
  // At a root the backslash stays, because a bare "C:" would mean the current folder of that
  // drive.
  EXPECT_EQ(win_path::dirname("C:\\main.xml"), "C:\\");
  EXPECT_EQ(win_path::dirname("\\\\srv\\share\\a.xml"), "\\\\srv\\share\\");
  EXPECT_EQ(win_path::dirname("main.xml"), "");

  // Two spellings of one file meet under one key; a relative one is taken from the folder given.
  const QString key = win_path::compare_key("C:\\Land\\main.xml", "D:\\cwd");
  EXPECT_EQ(key, "c:\\land\\main.xml");
  // ".." cancels "sub", while "." and the doubled slash vanish; lower case does the rest.
  EXPECT_EQ(win_path::compare_key("c:/land/sub/.././/main.xml", "D:\\cwd"), key);
  EXPECT_EQ(win_path::compare_key("..\\land\\main.xml", "C:\\other"), key);
  EXPECT_EQ(win_path::compare_key("\\\\Srv\\Share\\x\\..\\a.xml", "C:\\"), "\\\\srv\\share\\a.xml");
}

TEST(LandscapePaths, IncludeAddresses) {
  struct Case {
    QString url;
    QString resolved;  // empty: skipped as remote
  };
  const QString base = "C:\\land";
  // Plain absolute paths stay as written, even with forward slashes. File addresses are rebuilt
  // with backslashes: %20 and UTF-8 sequences are decoded, "|" becomes the drive's colon, and
  // query and fragment are dropped. The host localhost means this machine, while another host
  // becomes a UNC path.
  for (const Case& c : QList<Case>{
           {"sub\\inc.xml", "C:\\land\\sub\\inc.xml"},
           {"../up.xml", "C:\\land\\..\\up.xml"},
           {"C:\\x\\y.xml", "C:\\x\\y.xml"},
           {"d:/x/y.xml", "d:/x/y.xml"},
           {"\\\\server\\share\\a.xml", "\\\\server\\share\\a.xml"},
           {"file:///C:/Users/a%20b/SAPUILandscapeGlobal.xml", "C:\\Users\\a b\\SAPUILandscapeGlobal.xml"},
           {"FILE:///c|/x.xml", "c:\\x.xml"},
           {"file://server/share/a%C3%A7.xml", QString::fromUtf8("\\\\server\\share\\aç.xml")},
           {"file:////server/share/a.xml", "\\\\server\\share\\a.xml"},
           {"file:///C:/x.xml?query#frag", "C:\\x.xml"},
           {"file://localhost/C:/Users/a%20b/x.xml", "C:\\Users\\a b\\x.xml"},
           {"file://LocalHost/d|/x.xml", "d:\\x.xml"},
           {"file://localhost", ""},
           {"file://localhost.example/x.xml", "\\\\localhost.example\\x.xml"},
           {"file:", ""},
           {"file://", ""},
           {"", ""},
           {"http://host.example/a.xml", ""},
           {"HTTPS://host.example/a.xml", ""},
           {"ftp://host.example/a.xml", "C:\\land\\ftp:\\\\host.example\\a.xml"},
       })
    EXPECT_EQ(resolve_include(c.url, base), c.resolved) << c.url.toStdString();
}
