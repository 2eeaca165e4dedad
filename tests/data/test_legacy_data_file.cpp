// The one-time copy of an older version's data file, over the file seams.
#include "data/legacy_data_file.h"

#include "app/paths.h"
#include "platform/fake/fake_file_ops.h"
#include "platform/fake/fake_file_trust.h"
#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kelmarin;
using kelmarin::platform::fake::FaultyFileOps;
using Op = FaultyFileOps::Op;

namespace {

// The odd milliseconds make the later comparison strict: a copy that kept only whole seconds would
// not match.
const QDateTime kOldTime = QDateTime::fromString(QStringLiteral("2020-01-02T03:04:05.678Z"), Qt::ISODateWithMs);

// ExistingOnly makes a wrong path fail here instead of creating an empty file. The function
// returns void because the ASSERT macros need that.
void set_mtime(const QString& path, const QDateTime& t) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
  ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

QDateTime mtime(const QString& path) { return QFileInfo(path).lastModified(); }

// Members are initialised in the order they are declared, so root has to stay first: the other
// paths are built from it.
struct LegacySetup {
  QString root = test::temp_dir();
  QString app = root + QStringLiteral("/app");
  QString old = root + QStringLiteral("/Druvelkamp");
  QString data = root + QStringLiteral("/data");
  QString profile_file = data + QStringLiteral("/kelmarin_data.json");
  LegacySetup() {
    QDir().mkpath(app);
    QDir().mkpath(old);
    QDir().mkpath(data);
  }
  // The order decides which file wins. As the tests below show, the program folder's
  // kelmarin_data.json comes before the old folder's, and within one folder that name comes before
  // sap_profiles.json.
  QStringList candidates() const { return legacy_data_candidates(app, old); }
};
}  // namespace

TEST(LegacyDataFile, PresentDataFileStopsTheCopy) {
  LegacySetup s;
  // Even a file of zero bytes counts as present: existence decides, not content, and the file must
  // stay empty.
  test::write_file(s.profile_file, "");
  test::write_file(s.app + QStringLiteral("/kelmarin_data.json"), "{}");
  FaultyFileOps ops;
  platform::fake::FakeFileTrust trust;
  // The result converts to false when nothing was copied; otherwise it holds the path of the
  // source.
  EXPECT_FALSE(migrate_legacy_data_file(s.profile_file, s.candidates(), {s.app}, ops, trust));
  EXPECT_EQ(test::read_file(s.profile_file), QByteArray());
}

TEST(LegacyDataFile, FirstExistingCandidateIsCopiedWithItsTime) {
  LegacySetup s;
  const QString first = s.app + QStringLiteral("/kelmarin_data.json");
  test::write_file(first, R"({"settings": {"theme": "light"}})");
  test::write_file(s.app + QStringLiteral("/sap_profiles.json"), "{}");
  test::write_file(s.old + QStringLiteral("/kelmarin_data.json"), "{}");
  set_mtime(first, kOldTime);
  FaultyFileOps ops;
  platform::fake::FakeFileTrust trust;
  EXPECT_EQ(migrate_legacy_data_file(s.profile_file, s.candidates(), {s.app}, ops, trust), first);
  EXPECT_EQ(test::read_file(s.profile_file), test::read_file(first));
  EXPECT_EQ(mtime(s.profile_file), kOldTime);
  EXPECT_TRUE(QFileInfo::exists(first)) << "copied, not moved";
  // s.app is passed in the list of own folders, so the trust check must not be asked even once.
  EXPECT_EQ(trust.asked, 0) << "the program folder needs no ownership check";
}

TEST(LegacyDataFile, DataFileItselfAndFailedCopiesAreSkipped) {
  LegacySetup s;
  // The data folder is the program folder and holds only the oldest file name.
  const QString oldest = s.app + QStringLiteral("/sap_profiles.json");
  test::write_file(oldest, "{}");
  FaultyFileOps ops;
  platform::fake::FakeFileTrust trust;
  // The target is itself one of the candidate paths. It does not exist yet, so the search has to
  // go on to the older name.
  const QString target = s.app + QStringLiteral("/kelmarin_data.json");
  EXPECT_EQ(migrate_legacy_data_file(target, s.candidates(), {s.app}, ops, trust), oldest);
  EXPECT_EQ(test::read_file(target), QByteArray("{}"));

  LegacySetup t;
  test::write_file(t.app + QStringLiteral("/kelmarin_data.json"), "{\"a\": 1}");
  test::write_file(t.app + QStringLiteral("/sap_profiles.json"), "{\"b\": 2}");
  // The injected failure hits the first candidate. The two files differ in content, so {"b": 2} in
  // the target shows that the second one was copied and nothing of the first remained.
  ops.fail(Op::Copy, 1);
  EXPECT_EQ(migrate_legacy_data_file(t.profile_file, t.candidates(), {t.app}, ops, trust),
            t.app + QStringLiteral("/sap_profiles.json"));
  EXPECT_EQ(test::read_file(t.profile_file), QByteArray("{\"b\": 2}"));
}

TEST(LegacyDataFile, ForeignOwnedFolderOutsideOwnFoldersIsSkipped) {
  LegacySetup s;
  const QString planted = s.old + QStringLiteral("/kelmarin_data.json");
  const QString second = s.old + QStringLiteral("/sap_profiles.json");
  test::write_file(planted, R"({"settings": {"update_url": "https://evil.example"}})");
  test::write_file(second, "{}");
  FaultyFileOps ops;
  platform::fake::FakeFileTrust trust;
  // s.old is not among the own folders, so its files are checked. Distrusting one file rules out
  // that file alone, and the next candidate in the same folder is still used.
  trust.distrust(planted);
  EXPECT_EQ(migrate_legacy_data_file(s.profile_file, s.candidates(), {s.app}, ops, trust), second);

  LegacySetup t;
  test::write_file(t.old + QStringLiteral("/kelmarin_data.json"), "{}");
  platform::fake::FakeFileTrust folder_distrusted;
  // Distrusting the folder rules out what lies in it, even though the file itself was not marked.
  // With no other candidate left, no data file may appear.
  folder_distrusted.distrust(t.old);
  EXPECT_FALSE(migrate_legacy_data_file(t.profile_file, t.candidates(), {t.app}, ops, folder_distrusted));
  EXPECT_FALSE(QFileInfo::exists(t.profile_file));
}
