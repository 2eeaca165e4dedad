/*
 * Checks how a program or landscape path is chosen from a user setting and its defaults, and how
 * folder paths become display names. Both resolvers take the file test as an argument, so the
 * tables run against an invented set of existing paths. One test uses the real file test on a
 * temporary folder instead.
 */
#include "ui/main/program_paths.h"

#include "app/constants.h"
#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

#include <set>

namespace kelmarin {
namespace {

const QString X86 = SAPSHCUT_CANDIDATES[0];
const QString X64 = SAPSHCUT_CANDIDATES[1];
const QString OWN = QStringLiteral("D:\\Tools\\shortcut.exe");
const QString FOLDER = QStringLiteral("D:\\Tools");
const QString ROAMING = QStringLiteral("C:\\Users\\u\\AppData\\Roaming\\SAP\\Common\\SAPUILandscape.xml");
const QString MINE = QStringLiteral("D:\\landscapes\\mine.xml");
const QString RELATIVE = QStringLiteral("SAP/Common/SAPUILandscape.xml");

// The set is captured by value because the returned function outlives the parameter. A path exists
// only if it matches an entry exactly.
FileTest files(std::set<QString> existing) {
  return [existing](const QString& p) { return existing.count(p) > 0; };
}

// The setting wins if it passes the file test, then the candidates are tried in order. With both
// defaults present, X86 is the result because it comes first.
TEST(ProgramPaths, SapShortcutProgram) {
  struct Case {
    const char* name;
    QString setting;
    std::set<QString> existing;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"own path wins over both defaults", OWN, {OWN, X86, X64}, OWN},
      {"a missing own path falls back to (x86)", OWN, {X86, X64}, X86},
      {"a folder is not the program", FOLDER, {X86, X64}, X86},  // the file test refuses folders
      {"the 64-bit place when only it exists", {}, {X64}, X64},
      {"nothing installed", {}, {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_sapshcut(c.setting, SAPSHCUT_CANDIDATES, files(c.existing)), c.expected) << c.name;
}

TEST(ProgramPaths, LandscapeFile) {
  struct Case {
    const char* name;
    QString setting, fallback;
    std::set<QString> existing;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"setting that exists", MINE, ROAMING, {MINE, ROAMING}, MINE},
      {"missing setting: the default", MINE, ROAMING, {ROAMING}, ROAMING},
      {"no setting: the default", {}, ROAMING, {ROAMING}, ROAMING},
      {"missing setting and no default", MINE, ROAMING, {}, std::nullopt},
      // Without a roaming folder the default is relative: it would find a file of the
      // working folder, which is no SAP Logon landscape.
      {"relative default counts as none", {}, RELATIVE, {RELATIVE}, std::nullopt},
      {"relative default, setting still used", MINE, RELATIVE, {MINE, RELATIVE}, MINE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_landscape(c.setting, c.fallback, files(c.existing)), c.expected) << c.name;
}

// A folder, a missing file and an empty path are all refused. The last check passes the folder as
// the setting, so the resolver has to move on to the candidate.
TEST(ProgramPaths, TheRealFileTestRefusesFoldersAndMissingFiles) {
  const QString dir = test::temp_dir();
  const QString file = dir + "/sapshcut.exe";
  test::write_file(file, "MZ");
  EXPECT_TRUE(is_existing_file(file));
  EXPECT_FALSE(is_existing_file(dir));
  EXPECT_FALSE(is_existing_file(dir + "/missing.exe"));
  EXPECT_FALSE(is_existing_file(QString()));
  EXPECT_EQ(resolve_sapshcut(dir, {file}), file);
}

TEST(ProgramPaths, FolderNames) {
  // Levels are joined with " / " and the NO_FOLDER entry yields no name.
  EXPECT_EQ(folder_names({{"A"}, {"A", "B"}, {NO_FOLDER}}), (QStringList{"A", "A / B"}));
  // A name that itself contains the separator is kept whole, not split into levels.
  EXPECT_EQ(folder_names({{"x / y"}, {"x / y", "z"}}), (QStringList{"x / y", "x / y / z"}));
  EXPECT_TRUE(folder_names({}).isEmpty());
}

}  // namespace
}  // namespace kelmarin
