/*
 * Checks what is settled before a window opens: the data folder, the places of older data files,
 * the landscape file, the command line and the fixed colours. The resolving functions take
 * environment values and system folders as arguments, so the tests need not change the real
 * environment. One test looks at the folders of the running process itself.
 */
#include "app/command_line.h"
#include "app/constants.h"
#include "app/paths.h"

#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kelmarin;

TEST(DataFolder, RulesInOrder) {
  const QString app = "/opt/kelmarin";
  // The first usable source wins: env_data as it stands, then env_local and system_local with the
  // program's folder added, then the application folder. An empty variable counts as unset, so ""
  // with "C:/L" gives "C:/L/Kelmarin".
  struct Case {
    std::optional<QString> env_data, env_local;
    QString system_local, want;
  } cases[] = {
      {QString("D:/mine"), QString("C:/Users/a/AppData/Local"), "X", "D:/mine"},
      {QString(" spaced "), std::nullopt, "", " spaced "},  // used unchanged
      {QString(""), QString("C:/L"), "X", "C:/L/Kelmarin"},
      {std::nullopt, QString(""), "C:/Sys", "C:/Sys/Kelmarin"},
      {std::nullopt, std::nullopt, "C:/Sys", "C:/Sys/Kelmarin"},
      {std::nullopt, std::nullopt, "", app},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_data_dir(c.env_data, c.env_local, c.system_local, app), c.want);
}

TEST(DataFolder, LegacyCandidatesAndLandscape) {
  EXPECT_EQ(legacy_data_candidates("C:/Apps/Kelmarin", "C:\\Druvelkamp"),
            (QStringList{"C:/Apps/Kelmarin/kelmarin_data.json", "C:/Apps/Kelmarin/sap_profiles.json",
                         "C:\\Druvelkamp\\kelmarin_data.json", "C:\\Druvelkamp\\sap_profiles.json"}));
  // Both arguments name one folder with different separators, so its two files are listed once and
  // not as four entries.
  EXPECT_EQ(legacy_data_candidates("C:/Druvelkamp", "C:\\Druvelkamp").size(), 2);
  EXPECT_EQ(resolve_default_landscape(QString("C:/Users/a/AppData/Roaming"), "X"),
            "C:/Users/a/AppData/Roaming/SAP/Common/SAPUILandscape.xml");
  EXPECT_EQ(resolve_default_landscape(std::nullopt, ""), "SAP/Common/SAPUILandscape.xml");
  // As Windows names the folder: one separator style, not "Roaming/SAP/Common".
  EXPECT_EQ(resolve_default_landscape(QString("C:\\Users\\a\\AppData\\Roaming"), "X"),
            "C:\\Users\\a\\AppData\\Roaming\\SAP\\Common\\SAPUILandscape.xml");
  // The backslash at the end must not be doubled, and the added part follows the separator style
  // of the folder.
  EXPECT_EQ(resolve_default_landscape(std::nullopt, "C:\\Users\\b\\AppData\\Roaming\\"),
            "C:\\Users\\b\\AppData\\Roaming\\SAP\\Common\\SAPUILandscape.xml");
}

TEST(DataFolder, ProcessFolderIsCreatedAndHoldsTheFiles) {
  EXPECT_TRUE(QDir(DATA_DIR()).exists());
  EXPECT_TRUE(PROFILE_FILE().endsWith("/kelmarin_data.json"));
  EXPECT_TRUE(DEBUG_LOG().endsWith("/kelmarin_debug.log"));
  EXPECT_TRUE(LEGAL_DIR().endsWith("/legal"));
}

TEST(CommandLine, PurgeAndPackage) {
  const QString dir = test::temp_dir();
  const QString pkg = dir + "/Team A.KELMARIN";
  test::write_file(pkg, "{}");
  // A folder with the right ending, to show that the name alone does not make an argument a
  // package.
  QDir().mkpath(dir + "/folder.kelmarin");
  // The ending is matched in any case, as in "Team A.KELMARIN", but the option is not. Purging
  // leaves the package empty even when one is given, and a missing file is passed over in favour
  // of the next argument.
  struct Case {
    QStringList args;
    bool purge;
    QString package;
  } cases[] = {
      {{}, false, ""},
      {{"--purge-secrets"}, true, ""},
      {{"", pkg, "--purge-secrets"}, true, ""},
      {{"--PURGE-SECRETS"}, false, ""},
      {{dir + "/missing.kelmarin", pkg}, false, pkg},
      {{dir + "/folder.kelmarin"}, false, ""},
      {{pkg + ".txt"}, false, ""},
      {{"", pkg}, false, pkg},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse_command_line(c.args);
    EXPECT_EQ(cl.purge_secrets, c.purge) << c.args.join(' ').toStdString();
    EXPECT_EQ(cl.package_path, c.package) << c.args.join(' ').toStdString();
  }
}

TEST(Constants, PaletteAndMarks) {
  // Adding or removing a role means changing this number too.
  EXPECT_EQ(brand_roles().size(), 26u);
  EXPECT_EQ(BRAND("accent"), (ColorPair{"#0f6e60", "#5cc8b2"}));
  EXPECT_EQ(BRAND("info_bg").dark, "#2f2f2f");
  EXPECT_THROW(BRAND("nope"), std::out_of_range);
  EXPECT_EQ(mark_colors()[0].name, "red");
  EXPECT_EQ(mark_swatch("gray"), "#69797E");
  // ASSERT and not EXPECT, because the pointer is dereferenced next. An unknown tint gives a null
  // pointer, whereas an unknown brand role throws.
  ASSERT_NE(row_tint("teal"), nullptr);
  EXPECT_EQ(row_tint("teal")->dark, "#1e3534");
  EXPECT_EQ(row_tint("pink"), nullptr);
}
