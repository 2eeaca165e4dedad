// The update path of the real window starting real processes: a served installer program
// and an archive's script run through the system's cmd.exe, from a temporary folder whose
// name holds the characters that split an unquoted command line.
#include "platform/system.h"
#include "ui/main/window_update_fixture.h"

#include <QDeadlineTimer>
#include <QFile>

namespace kelmarin::test {
namespace {

struct RealStartTest : WindowUpdateTest {
  void SetUp() override {
    WindowUpdateTest::SetUp();
    record = temp_dir() + QStringLiteral("/record.txt");
    platform::set_environment_variable(QStringLiteral("KELMARIN_UPDATE_RECORD"), QDir::toNativeSeparators(record));
  }
  void TearDown() override {
    qunsetenv("KELMARIN_UPDATE_RECORD");
    WindowUpdateTest::TearDown();
  }
  // Runs the automatic check, presses Update and waits until the window has closed.
  void update_and_close() {
    open_with_updates(UpdateSeams{&clock, &platform::system_detached_starter(), platform::system_directory(), 8000});
    start();
    ASSERT_TRUE(pump_until([&] { return update_button() != nullptr; }));
    update_button()->click();
    ASSERT_TRUE(pump_until([&] { return window->closed(); })) << boxes_text();
  }
  // What the started process wrote, once it is there (it runs on after the window closed).
  QByteArray recorded() const {
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(record) && !deadline.hasExpired()) QThread::msleep(20);
    QFile f(record);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The messages shown instead, when the start failed.
  std::string boxes_text() const {
    QStringList shown;
    for (const ScriptedBoxes::Call& c : boxes.calls) shown << c.text;
    return shown.join(QLatin1Char('\n')).toStdString();
  }

  QString record;
};

TEST_F(RealStartTest, AServedInstallerRunsSilently) {
  platform::set_environment_variable(QStringLiteral("KELMARIN_FAKE_INSTALLER"), QDir::toNativeSeparators(record));
  QFile tool(test_tools_dir() + QStringLiteral("/fake_installer.exe"));
  ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
  offer_package("Setup.exe", tool.readAll());
  update_and_close();
  qunsetenv("KELMARIN_FAKE_INSTALLER");

  const QStringList lines = QString::fromLocal8Bit(recorded()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"/SILENT", "/SP-", "/NOCANCEL"}));
  EXPECT_EQ(lines.size(), 4);  // and the folder it runs in
  ASSERT_EQ(temp.update_folders().size(), 1);
  EXPECT_TRUE(QFileInfo::exists(temp.update_folders()[0] + QStringLiteral("/Setup.exe")));
}

TEST_F(RealStartTest, AnArchiveScriptRunsFromATempFolderWithShellCharacters) {
  ScopedTempFolder odd(temp_dir() + QStringLiteral("/a b&(c)^"));
  // `cd` prints the working folder without the shell reading it again.
  const QByteArray script = "@echo off\r\n"
                            "echo %*>\"%KELMARIN_UPDATE_RECORD%.part\"\r\n"
                            "cd>>\"%KELMARIN_UPDATE_RECORD%.part\"\r\n"
                            "move /y \"%KELMARIN_UPDATE_RECORD%.part\" \"%KELMARIN_UPDATE_RECORD%\" >nul\r\n";
  offer_package("pkg.zip", make_zip({{QStringLiteral("readme.txt"), "x"}, {QStringLiteral("tools\\INSTALL.BAT"), script}}));
  update_and_close();

  const QStringList lines = QString::fromLocal8Bit(recorded()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
  EXPECT_EQ(lines[0].trimmed(), "--update");
  ASSERT_EQ(odd.update_folders().size(), 1);
  const QString expected = QDir::toNativeSeparators(odd.update_folders()[0] + QStringLiteral("/pkg/tools"));
  EXPECT_EQ(lines[1].toLower(), expected.toLower());
}

}  // namespace
}  // namespace kelmarin::test
