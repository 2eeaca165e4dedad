// The per-user registry read against values that reg.exe writes, of every type.
#include "platform/registry.h"

#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// True only if reg.exe started, ended by itself within 30 seconds and returned 0.
bool reg(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("reg"), args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(RegistryWindows, ValuesOfEachTypeReadAsText) {
  // A random key name keeps values left by another run out of this one.
  const QString subkey =
      QStringLiteral("Software\\KelmarinTest\\") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  // reg.exe wants the root in the path, while user_registry_text takes the path below it.
  const QString full = QStringLiteral("HKCU\\") + subkey;
  struct Case {
    const char* name;
    const char* type;
    const char* data;
    std::optional<QString> expected;
  };
  // Strings come back exactly, with the blank in "1 " and the zero in "01". 4294967295 is the
  // largest 32-bit number and would read as -1 if taken as signed. Binary and multi-string values
  // give no text at all.
  const Case cases[] = {
      {"sz", "REG_SZ", "1", QStringLiteral("1")},
      {"sz_blank", "REG_SZ", "1 ", QStringLiteral("1 ")},
      {"sz_zero", "REG_SZ", "01", QStringLiteral("01")},
      {"sz_umlaut", "REG_SZ", "Größe", QStringLiteral("Größe")},
      {"expand", "REG_EXPAND_SZ", "1", QStringLiteral("1")},
      {"dword", "REG_DWORD", "1", QStringLiteral("1")},
      {"dword_big", "REG_DWORD", "4294967295", QStringLiteral("4294967295")},
      {"qword", "REG_QWORD", "1", QStringLiteral("1")},
      {"binary", "REG_BINARY", "01", std::nullopt},
      {"multi", "REG_MULTI_SZ", "1", std::nullopt},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(reg({"add", full, "/v", c.name, "/t", c.type, "/d", QString::fromUtf8(c.data), "/f"})) << c.name;
  // Reading starts only after every value is written, so a failure here lies in the reading and
  // not in the setup.
  for (const Case& c : cases)
    EXPECT_EQ(platform::user_registry_text(subkey, QString::fromLatin1(c.name)), c.expected) << c.name;
  EXPECT_EQ(platform::user_registry_text(subkey, QStringLiteral("absent")), std::nullopt);
  EXPECT_EQ(platform::user_registry_text(subkey + QStringLiteral("\\none"), QStringLiteral("sz")), std::nullopt);
  // "/f" suppresses the question whether to delete, which nobody would answer here.
  reg({"delete", QStringLiteral("HKCU\\Software\\KelmarinTest"), "/f"});
}

}  // namespace
