// The program started with --purge-secrets against the real Windows Credential Manager.
#include "data/vault.h"
#include "platform/credentials.h"

#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace kelmarin;
using platform::GenericCredential;

namespace {

// Seeds the real credential store, runs the program as a child process on a temporary copy of the
// fixture, then reads the store back. The entries in one list must be gone, those in the other
// intact in every field, and the data file unchanged byte for byte. The store outlives the
// process, so the test clears its own targets at both ends.
const QString CID = QStringLiteral("Kelmarin Purge Test|PRG");

platform::CredentialStore& sys() { return platform::system_credential_store(); }

}  // namespace

TEST(WindowsPurge, ProgramDeletesExactlyTheDataFilesEntries) {
  // The fixture's entries, under both service names and in both layouts.
  const QList<GenericCredential> gone = {
      {CID + "@Kelmarin", CID, "oldest"},
      {pw_key(CID, "l-0a1b2c3d4e") + "@Kelmarin", pw_key(CID, "l-0a1b2c3d4e"), "Şifre1"},
      {pw_key(CID, "l-5f6a7b8c9d") + "@Druvelkamp", pw_key(CID, "l-5f6a7b8c9d"), "Grüße2"},
      {"Druvelkamp", vpn_key(CID), "vpn 🔒"},
      {"Kelmarin", link_key(CID, "k-1a2b3c4d5e"), "link"},
      {"TERMSRV/jump.kelmarin-purge.test", "alice", "rdp"},
  };
  // Near misses: another host, another connection, and a login under the same CID. A purge that
  // deleted by CID prefix would take the third one too.
  const QList<GenericCredential> kept = {
      {"TERMSRV/other.kelmarin-purge.test", "carol", "rdp"},
      {pw_key("Kelmarin Purge Other|QAS", "l-0000000000") + "@Kelmarin",
       pw_key("Kelmarin Purge Other|QAS", "l-0000000000"), "keep"},
      {pw_key(CID, "l-ffffffffff") + "@Druvelkamp", pw_key(CID, "l-ffffffffff"), "not in the file"},
  };
  auto wipe = [&] {
    for (const auto& c : gone + kept) sys().remove(c.target);
  };
  // A failed ASSERT below returns before the last wipe, so leftovers of an earlier run are cleared
  // here.
  wipe();
  for (const auto& c : gone + kept) sys().write(c);

  const QString dir = test::temp_dir();
  const QString data = dir + "/kelmarin_data.json";
  const QByteArray before = test::read_file(test::fixtures_dir() + "/data/purge/kelmarin_data.json");
  test::write_file(data, before);

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KELMARIN_DATA_DIR", dir);
  p.setProcessEnvironment(env);
  p.start(test::kelmarin_exe(), {"--purge-secrets"});
  ASSERT_TRUE(p.waitForStarted(30000));
  // A window would keep the event loop, and the process, alive.
  const bool ended = p.waitForFinished(60000);
  // Killed before the assertion, because a failed ASSERT leaves the test at once.
  if (!ended) p.kill();
  ASSERT_TRUE(ended);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());

  for (const auto& c : gone) EXPECT_FALSE(sys().read(c.target)) << c.target.toStdString();
  for (const auto& c : kept) EXPECT_EQ(sys().read(c.target), c) << c.target.toStdString();
  EXPECT_EQ(test::read_file(data), before);
  // The listing must hold this one name, so a backup or log left beside the data file fails the
  // test.
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kelmarin_data.json"});
  wipe();
}
