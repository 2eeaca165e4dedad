// Starts a real program with each command line exactly as built and compares the
// arguments Windows hands it with the intended ones.
#include "launch/sap_command.h"
#include "platform/raw_command.h"

#include "launch/test_sap_command_cases.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kelmarin;

// Quoting is judged by its effect: the command line goes to Windows as one string, and the echo
// program reports as JSON how it was split.
TEST(SapCommandWindows, ProgramReceivesTheIntendedArguments) {
  ASSERT_TRUE(platform::raw_command_supported());
  const QString echo = QDir::toNativeSeparators(
      QFileInfo(test::test_tools_dir() + QStringLiteral("/kelmarin_echo.exe")).absoluteFilePath());
  ASSERT_TRUE(QFileInfo::exists(echo)) << echo.toStdString();
  // The cases come from a shared header and carry the connection, the logon and the arguments
  // expected from them.
  for (const test::SapCommandCase& c : test::sap_command_cases()) {
    SCOPED_TRACE(c.what);
    const SapCommand cmd = sap_command(echo, c.conn, c.logon);
    const platform::RawCommandResult run = platform::run_raw_command(echo, cmd.cmd, 60000);
    ASSERT_TRUE(run.started) << run.error.toStdString();
    EXPECT_EQ(run.exit_code, 0);
    QStringList got;
    for (const auto& v : QJsonDocument::fromJson(run.out).object().value(QStringLiteral("args")).toArray())
      got << v.toString();
    // Whole lists are compared, so an argument that is lost, split in two or out of order fails as
    // well as a changed one.
    EXPECT_EQ(got, c.args) << run.out.toStdString();
  }
}
