/*
 * Tests the platform layer's view of the process and the machine: its own path, environment
 * variables, the interface language and the user's folders. One test starts the helper
 * kelmarin_echo, which reports its arguments and a variable back as JSON, to show that Unicode
 * text survives the way into a child process.
 */
#include "platform/system.h"

#include "test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {
// The emoji needs two UTF-16 units, so code that handles single units wrongly shows up here.
const QString kNonAscii = QString::fromUtf8("çğüİş ß € 😀");
}

TEST(PlatformSystem, ProgramPathAndEnvironment) {
  const QString self = platform::program_path();
  EXPECT_TRUE(QFileInfo(self).isFile()) << self.toStdString();
  EXPECT_TRUE(QFileInfo(self).fileName().startsWith("test_platform"));
  EXPECT_FALSE(platform::environment_variable("KELMARIN_SURELY_UNSET_VARIABLE").has_value());
  platform::set_environment_variable("KELMARIN_TEST_ENV", kNonAscii);
  EXPECT_EQ(platform::environment_variable("KELMARIN_TEST_ENV").value_or("unset"), kNonAscii);
}

TEST(PlatformSystem, ChildReceivesUnicodeArgumentsAndEnvironment) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KELMARIN_ECHO", kNonAscii);
  p.setProcessEnvironment(env);
  // The blank and the empty last argument test the quoting; an unquoted empty argument would
  // vanish from the list.
  const QStringList args{kNonAscii, "two words", ""};
  p.start(test::test_tools_dir() + "/kelmarin_echo", args);
  // Also false when the program could not be started.
  ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
  const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  EXPECT_EQ(out.value("env").toString(), kNonAscii);
  QStringList got;
  for (const auto& v : out.value("args").toArray()) got << v.toString();
  EXPECT_EQ(got, args);
}

TEST(PlatformSystem, UiLanguageAndFolders) {
  // Whatever the machine's language, the query answers with a plausible primary id or nothing.
  if (auto id = platform::ui_language_primary_id()) {
    EXPECT_GT(*id, 0);
    // A Windows language id keeps its primary part in the low ten bits, so the largest possible
    // value is 0x3FF.
    EXPECT_LT(*id, 0x400);
  }
  if (platform::is_windows()) {
    EXPECT_TRUE(platform::ui_language_primary_id().has_value());
    EXPECT_FALSE(platform::local_appdata_folder().isEmpty());
    EXPECT_FALSE(platform::roaming_appdata_folder().isEmpty());
  }
}
