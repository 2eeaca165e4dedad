/*
 * Checks how a downloaded package is turned into a started process, with a recording starter so
 * that nothing really runs. run_update() decides by the file's extension: an .exe is started
 * directly with silent switches, while a .zip is unpacked into "pkg" beside it and its install.bat
 * is handed to the cmd.exe of the given system folder. The other names tried here are refused with
 * UpdateValueError. Archive members must land below "pkg" whatever their names say, and the name
 * cleaning has a table of its own at the end.
 */
#include "update/package_start.h"

#include "platform/fake/fake_detached_start.h"
#include "update/update_errors.h"
#include "update/update_fixture.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kelmarin::test {
namespace {

const QString SYSTEM = QStringLiteral("/sys32");  // stands for the system folder

struct PackageStartTest : ::testing::Test {
  // The package written into a download folder of its own.
  QString write_package(const QString& name, const QByteArray& bytes) {
    const QString dir = temp_dir() + QStringLiteral("/kelmarin_update_t");
    QDir().mkpath(dir);
    write_file(dir + QLatin1Char('/') + name, bytes);
    return dir + QLatin1Char('/') + name;
  }
  // Every file below `root`, relative to it.
  static QStringList files_below(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
  }

  platform::fake::RecordingDetachedStarter starter;
};

TEST_F(PackageStartTest, AnInstallerStartsSilently) {
  const QString path = write_package(QStringLiteral("Setup.EXE"), "MZ");
  run_update(path, starter, SYSTEM);
  ASSERT_EQ(starter.starts().size(), 1u);
  const auto s = starter.starts()[0];
  EXPECT_FALSE(s.whole_line);
  EXPECT_EQ(s.program, path);
  EXPECT_EQ(s.args, (QStringList{"/SILENT", "/SP-", "/NOCANCEL"}));

  starter.fail_with(QStringLiteral("access denied"));
  // A start that fails must arrive as UpdateError with the starter's own text. UpdateValueError,
  // which other tests expect for a package that cannot be used, and a normal return both fail the
  // test.
  try {
    run_update(path, starter, SYSTEM);
    ADD_FAILURE();
  } catch (const UpdateValueError&) {
    ADD_FAILURE() << "a failed start is no value error";
  } catch (const UpdateError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("access denied"));
  }
}

TEST_F(PackageStartTest, AnArchiveRunsItsScriptThroughTheSystemInterpreter) {
  struct Case {
    std::vector<ZipMember> members;
    QString script;  // relative to pkg
  };
  // The second archive has a script at both levels, and the top one wins although it comes later.
  // The script is found whatever the case of its letters, and its path keeps the archive's
  // spelling.
  const Case cases[] = {
      {{{"tools/INSTALL.BAT", "nested"}, {"tools/readme.txt", "r"}}, QStringLiteral("tools/INSTALL.BAT")},
      {{{"tools/INSTALL.BAT", "nested"}, {"Install.Bat", "top"}}, QStringLiteral("Install.Bat")},
  };
  for (const Case& c : cases) {
    platform::fake::RecordingDetachedStarter rec;
    const QString path = write_package(QStringLiteral("p.ZIP"), make_zip(c.members));
    run_update(path, rec, SYSTEM);
    const QString pkg = QFileInfo(path).absolutePath() + QStringLiteral("/pkg");
    const QString script = QDir::toNativeSeparators(pkg + QLatin1Char('/') + c.script);
    const QString cmd = QDir::toNativeSeparators(SYSTEM + QStringLiteral("/cmd.exe"));
    ASSERT_EQ(rec.starts().size(), 1u);
    const auto s = rec.starts()[0];
    EXPECT_TRUE(s.whole_line);
    EXPECT_EQ(s.program, cmd);
    // With /s, cmd.exe strips just the first and the last quote after /c, which leaves the quoted
    // script path followed by --update. Without the outer pair the path would lose its own quotes
    // and split at a space. /d skips the AutoRun commands.
    EXPECT_EQ(s.command_line, QStringLiteral("\"%1\" /d /s /c \"\"%2\" --update\"").arg(cmd, script));
    EXPECT_EQ(s.folder, QDir::toNativeSeparators(QFileInfo(pkg + QLatin1Char('/') + c.script).absolutePath()));
  }
}

TEST_F(PackageStartTest, ArchiveMembersStayInsideTheFolder) {
  // Drive and ".." parts are dropped, not resolved: x/../../../up.txt becomes x/up.txt. The
  // archive holds no script, so its members are unpacked before run_update() throws.
  const QByteArray zip = make_zip({
      {"../evil.txt", "1"},
      {"/abs.txt", "2"},
      {"C:\\win\\drive.txt", "3"},
      {"a\\b.txt", "4"},
      {"x/../../../up.txt", "5"},
      {"link", "../../outside", true},
      {"odd:name?.txt", "6"},
  });
  const QString path = write_package(QStringLiteral("p.zip"), zip);
  const QString download = QFileInfo(path).absolutePath();
  try {
    run_update(path, starter, SYSTEM);
    ADD_FAILURE() << "started without a script";
  } catch (const UpdateValueError& e) {
    EXPECT_EQ(e.text(), ERR_NO_SCRIPT);
  }
  // Nothing lands beside the package or higher up: every member is below "pkg".
  EXPECT_EQ(files_below(download), (QStringList{"p.zip", "pkg/a/b.txt", "pkg/abs.txt", "pkg/evil.txt", "pkg/link",
                                                "pkg/odd_name_.txt", "pkg/win/drive.txt", "pkg/x/up.txt"}));
  EXPECT_FALSE(QFileInfo::exists(download + QStringLiteral("/../evil.txt")));
  const QFileInfo link(download + QStringLiteral("/pkg/link"));
  // The link member becomes a plain file holding its target as text, so nothing can be written
  // through it to a place outside.
  EXPECT_FALSE(link.isSymLink());
  EXPECT_EQ(read_file(link.filePath()), QByteArray("../../outside"));
  EXPECT_TRUE(starter.starts().empty());
}

TEST_F(PackageStartTest, RefusesWhatItCannotStart) {
  const QString msi = write_package(QStringLiteral("setup.msi"), "x");
  const QString bare = write_package(QStringLiteral("kelmarin_update"), "x");
  const QString broken = write_package(QStringLiteral("broken.zip"), "PK not really");
  for (const QString& p : {msi, bare}) {
    try {
      run_update(p, starter, SYSTEM);
      ADD_FAILURE() << p.toStdString();
    } catch (const UpdateValueError& e) {
      EXPECT_EQ(e.text(), ERR_UNKNOWN_PACKAGE);
    }
  }
  // The extension is accepted here and the content fails, so just the general error type is
  // required.
  EXPECT_THROW(run_update(broken, starter, SYSTEM), UpdateError);
  EXPECT_TRUE(starter.starts().empty());
}

TEST(UpdateMemberName, CleansByWindowsRules) {
  // Backslashes separate like slashes, and characters that Windows forbids in names each become an
  // underscore, as the three in a<b>|c do. An empty result means that no usable name was left, as
  // for ".." or "d:".
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/c.txt", "a/b/c.txt"}, {"..\\..\\x", "x"}, {"C:/x/y", "x/y"},   {"\\\\server\\share\\f", "server/share/f"},
      {"./a/./b", "a/b"},         {"dir/", "dir"},    {"name...", "name"}, {"..", ""},
      {"a<b>|c", "a_b__c"},       {"d:", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(clean_member_name(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

}  // namespace
}  // namespace kelmarin::test
