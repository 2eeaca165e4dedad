// A Remote Desktop shortcut opened for real under Windows: the fake mstsc on the search
// path receives the connection file, and the host is to be remembered only when a stored
// password went along and the start succeeded.
#include "ui/links/shortcut_rows.h"

#include "platform/fake/fake_credentials.h"
#include "platform/system.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

struct SearchPath {
  QString old = platform::environment_variable("PATH").value_or(QString());
  explicit SearchPath(const QString& dir) {
    platform::set_environment_variable("PATH", QDir::toNativeSeparators(dir) + ";" + old);
  }
  ~SearchPath() { platform::set_environment_variable("PATH", old); }
};

// Polls every 100 ms for up to 30 s. A file that exists but is still empty counts as not ready,
// and an empty result means the time ran out.
QString received(const QString& dir) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    QFile f(dir + "/mstsc_args.txt");
    if (f.open(QIODevice::ReadOnly)) {
      const QString text = QString::fromUtf8(f.readAll()).trimmed();
      if (!text.isEmpty()) return text;
    }
    QTest::qWait(100);
  }
  return {};
}

Json rdp(const char* id, const char* url, const char* user) {
  return Json{{"id", id}, {"type", "rdp"}, {"name", "TS"}, {"url", url}, {"user", user}};
}

TEST(OpenRdpShortcut, TheHostWithoutPortIsRememberedOnlyWithAStoredPasswordAfterAStart) {
  const QString dir = test::temp_dir();
  if (QFileInfo::exists(QDir(platform::system_directory()).filePath("mstsc.exe")))
    GTEST_SKIP() << "a real Remote Desktop client is installed";
  platform::fake::ScopedFakeCredentials vault;
  // The key joins the connection id c1 and the shortcut id k-1, so the k-2 shortcut below has no
  // password.
  vault->put({"c1|link|k-1@Kelmarin", "c1|link|k-1", "ts-pw"});

  ASSERT_TRUE(QFile::copy(test::test_tools_dir() + "/fake_mstsc.exe", dir + "/mstsc.exe"));
  SearchPath path(dir);
  const LinkOpened with_pw = open_shortcut(rdp("k-1", "ts1.example:3390", "CORP\\me"), "c1", {}, {});
  EXPECT_EQ(with_pw.rdp_host, std::optional<QString>("ts1.example"));
  // A Windows file name cannot hold a colon, so ts1.example:3390 becomes ts1.example_3390; the
  // host and the credential target drop the port.
  EXPECT_TRUE(received(dir).endsWith("ts1.example_3390.rdp"));
  EXPECT_EQ(vault->get("TERMSRV/ts1.example")->secret, "ts-pw");

  const LinkOpened without = open_shortcut(rdp("k-2", "ts2.example", "CORP\\me"), "c1", {}, {});
  EXPECT_EQ(without.rdp_host, std::nullopt);

  Json hosts;
  EXPECT_TRUE(add_rdp_host(hosts, *with_pw.rdp_host));
  EXPECT_FALSE(add_rdp_host(hosts, "ts1.example"));
  EXPECT_EQ(hosts, Json::array({"ts1.example"}));
}

}  // namespace
