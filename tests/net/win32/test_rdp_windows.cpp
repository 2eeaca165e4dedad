// Remote Desktop start against the real Credential Manager, with a stand-in mstsc found on
// the search path.
#include "net/links.h"

#include "data/vault.h"
#include "platform/credentials.h"
#include "platform/system.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {
// Puts a fake client on the search path for one test and restores the old path at its end. `old`
// is filled before the constructor's body changes PATH, so it holds the original value.
struct PathWithFakeMstsc {
  QString dir = test::temp_dir();
  QString old = platform::environment_variable("PATH").value_or(QString());
  PathWithFakeMstsc() {
    EXPECT_TRUE(QFile::copy(test::test_tools_dir() + "/fake_mstsc.exe", dir + "/mstsc.exe"));
    // The folder goes in front, so a search of the path meets the fake before any other mstsc.exe
    // listed there.
    platform::set_environment_variable("PATH", QDir::toNativeSeparators(dir) + ";" + old);
  }
  ~PathWithFakeMstsc() { platform::set_environment_variable("PATH", old); }
  // The client runs as a separate process, so its record is awaited for up to 30 seconds. After
  // that the empty list makes the caller's comparison fail.
  QStringList received() const {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
      QFile f(dir + "/mstsc_args.txt");
      if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(f.readAll());
        // The fake creates its file before it writes to it, so an empty file means "not yet" and
        // the wait goes on.
        if (!text.isEmpty()) return text.split('\n', Qt::SkipEmptyParts);
      }
      QTest::qWait(100);
    }
    return {};
  }
};
}  // namespace

TEST(RdpWindows, StoresTheCredentialWritesTheFileAndStartsMstsc) {
  PathWithFakeMstsc fake;
  const QString data = test::temp_dir();
  const QString path = open_rdp("rdp-test.example:3390", "CORP\\ayşe", "Pä$$ wörd\"1", data);

  // The credential is filed under the host without its port: "rdp-test.example:3390" becomes
  // "TERMSRV/rdp-test.example".
  const auto cred = platform::credential_store().read("TERMSRV/rdp-test.example");
  ASSERT_TRUE(cred.has_value());
  EXPECT_EQ(cred->user, "CORP\\ayşe");
  EXPECT_EQ(cred->secret, "Pä$$ wörd\"1");
  EXPECT_FALSE(platform::credential_store().read("TERMSRV/rdp-test.example:3390").has_value());

  // Windows does not allow a colon in a file name, so the one before the port becomes an
  // underscore.
  EXPECT_EQ(QFileInfo(path).fileName(), "rdp-test.example_3390.rdp");
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(data + "/rdp").absoluteFilePath());
  EXPECT_EQ(test::read_file(path), rdp_file_bytes("rdp-test.example:3390", "CORP\\ayşe"));
  EXPECT_FALSE(test::read_file(path).contains(QString("wörd").toUtf8()));
  EXPECT_EQ(fake.received(), QStringList{path});

  // Takes the address with its port, as open_rdp does, and must arrive at the same credential
  // name. It also clears the test's entry from the real store.
  forget_rdp_credentials({"rdp-test.example:3390"});
  EXPECT_FALSE(platform::credential_store().read("TERMSRV/rdp-test.example").has_value());
}

TEST(RdpWindows, RefusesBadHostsAndUsersBeforeStoringAnything) {
  const QString data = test::temp_dir();
  // `error` is the exception's text, which names the field at fault. An .rdp file holds one
  // setting a line, so a line break in the host or user would add a setting of its own.
  struct Case {
    QString host, user, error;
  } cases[] = {
      {"   ", "u", "host"},
      {"evil.example\r\nalternate shell:s:cmd.exe", "u", "host"},
      {"ok.example", "u\nshell working directory:s:C:\\", "user"},
      {"tab\thost", "", "host"},
  };
  for (const auto& c : cases) {
    try {
      open_rdp(c.host, c.user, "secret", data);
      // Reached only when open_rdp did not throw.
      ADD_FAILURE() << "accepted " << c.host.toStdString();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(QString(e.what()), c.error);
    }
  }
  EXPECT_FALSE(QDir(data + "/rdp").exists());
  // This is the only row with a valid host, so it shows that the user is checked before the
  // credential is stored.
  EXPECT_FALSE(platform::credential_store().read("TERMSRV/ok.example").has_value());
}

TEST(RdpWindows, NoCredentialWithoutBothUserAndPassword) {
  PathWithFakeMstsc fake;
  const QString data = test::temp_dir();
  // With either half missing the connection file is still written and only the credential is left
  // out.
  const QString nopw = open_rdp("nopw.example", "someone", "", data);
  const QString nouser = open_rdp("nouser.example", "", "secret", data);
  EXPECT_FALSE(platform::credential_store().read("TERMSRV/nopw.example").has_value());
  EXPECT_FALSE(platform::credential_store().read("TERMSRV/nouser.example").has_value());
  EXPECT_EQ(test::read_file(nopw), rdp_file_bytes("nopw.example", "someone"));
  EXPECT_EQ(test::read_file(nouser), rdp_file_bytes("nouser.example", ""));

  // A second start for the same host rewrites the same file.
  EXPECT_EQ(open_rdp("nopw.example", "other", "", data), nopw);
  EXPECT_EQ(test::read_file(nopw), rdp_file_bytes("nopw.example", "other"));
}

// Started by name, Windows would take an mstsc.exe in the current folder before the
// system's own one.
TEST(RdpWindows, StartsTheSystemFoldersMstscNotOneInTheCurrentFolder) {
  const QDir system(platform::system_directory());
  // Must come before `placed` exists, because its destructor deletes mstsc.exe from the system
  // folder and would take a real client with it.
  if (QFileInfo::exists(system.filePath("mstsc.exe"))) GTEST_SKIP() << "a real Remote Desktop client is installed";
  struct Placed {
    QString exe, args;
    ~Placed() { QFile::remove(exe), QFile::remove(args); }
  } placed{system.filePath("mstsc.exe"), system.filePath("mstsc_args.txt")};
  if (!QFile::copy(test::test_tools_dir() + "/fake_mstsc.exe", placed.exe))
    GTEST_SKIP() << "the system folder is not writable here";
  const QString cwd = test::temp_dir();
  EXPECT_TRUE(QFile::copy(test::test_tools_dir() + "/fake_mstsc.exe", cwd + "/mstsc.exe"));
  const QString old_cwd = QDir::currentPath();
  // The current folder belongs to the whole process. It is set back before the final checks, and
  // no ASSERT stands in between that could leave the test early.
  QDir::setCurrent(cwd);

  const QString path = open_rdp("cwd-test.example", "", "", test::temp_dir());
  const auto received = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
  };
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000 && received(placed.args).isEmpty()) QTest::qWait(100);
  QDir::setCurrent(old_cwd);
  EXPECT_EQ(received(placed.args), QStringList{path});
  // Each copy of the fake writes beside itself, so a missing file here shows that the one in the
  // current folder did not run.
  EXPECT_FALSE(QFileInfo::exists(cwd + "/mstsc_args.txt"));
}
