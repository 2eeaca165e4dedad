/*
 * Checks which file legal_text reads for a document kind and the current interface language, and
 * what it returns when there is none to read. The fixture writes small files into a temporary
 * folder, and the tests pass that folder in; the last test uses the folder beside the built
 * program instead. The interface language is shared by the whole process, so a test sets it before
 * calling legal_text or T, and the fixture puts it back afterwards.
 */
#include "app/legal_text.h"

#include "app/texts.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kelmarin;
using kelmarin::test::temp_dir;
using kelmarin::test::write_file;

namespace {

struct LegalTextTest : ::testing::Test {
  // Runs even when a test ended early, so a language chosen by one test does not leak into the
  // next.
  void TearDown() override { set_ui_language(QStringLiteral("en")); }
  QString folder_with(const std::vector<std::pair<QString, QByteArray>>& files) {
    const QString dir = temp_dir();
    for (const auto& [name, bytes] : files) write_file(QDir(dir).filePath(name), bytes);
    return dir;
  }
};

TEST_F(LegalTextTest, PicksTheUiLanguageThenEnglishAndNoticesOnce) {
  struct Case {
    const char* lang;
    const char* kind;
    std::vector<std::pair<QString, QByteArray>> files;
    QString expected;  // empty: the missing-file notice
  };
  // Besides the order of languages, the last two rows fix the decoding: a byte-order mark
  // disappears, CR LF and a lone CR both become LF, and the invalid byte 0xFF becomes U+FFFD
  // instead of failing the whole text.
  const Case cases[] = {
      {"de", "eula", {{"EULA_de.txt", "Lizenz"}, {"EULA_en.txt", "Licence"}}, "Lizenz"},
      {"de", "eula", {{"EULA_en.txt", "Licence"}}, "Licence"},
      {"tr", "privacy", {{"PRIVACY_tr.txt", "Gizlilik"}, {"PRIVACY_en.txt", "Privacy"}}, "Gizlilik"},
      {"en", "privacy", {{"PRIVACY_de.txt", "Datenschutz"}, {"PRIVACY_en.txt", "Privacy"}}, "Privacy"},
      // The notices are one file whatever the language; per-language copies are not read.
      {"de", "notices", {{"THIRD_PARTY_NOTICES.txt", "zlib"}, {"THIRD_PARTY_NOTICES_de.txt", "x"}}, "zlib"},
      {"tr", "notices", {{"THIRD_PARTY_NOTICES_en.txt", "x"}}, QString()},
      // Encoding and line ends.
      {"en", "eula", {{"EULA_en.txt", "\xEF\xBB\xBFOne\r\nTwo\rThree\nFour"}}, "One\nTwo\nThree\nFour"},
      {"en", "eula", {{"EULA_en.txt", "caf\xC3\xA9 \xFF!"}}, QStringLiteral("café \uFFFD!")},
  };
  for (const Case& c : cases) {
    set_ui_language(QString::fromLatin1(c.lang));
    const QString text = legal_text(QString::fromLatin1(c.kind), folder_with(c.files));
    // T is called after the language was set, so the notice is expected in the language of the
    // case.
    if (c.expected.isEmpty()) EXPECT_EQ(text, T(QStringLiteral("legal_missing"))) << c.lang << " " << c.kind;
    else EXPECT_EQ(text, c.expected) << c.lang << " " << c.kind;
  }
}

TEST_F(LegalTextTest, MissingInTurkishIsTheTurkishNoticeAndTitle) {
  set_ui_language(QStringLiteral("tr"));
  const QString text = legal_text(QStringLiteral("eula"), temp_dir());
  EXPECT_EQ(text, T(QStringLiteral("legal_missing")));
  // Comparing with T alone would also pass if the key were missing from the table and both sides
  // showed its name, so the Turkish words are checked as well.
  EXPECT_TRUE(text.startsWith(QStringLiteral("Metin dosyası"))) << text.toStdString();
  EXPECT_EQ(T(legal_title_key(QStringLiteral("eula"))), QStringLiteral("Lisans sözleşmesi"));
}

TEST_F(LegalTextTest, AFolderOfTheNameIsSkippedAndAnUnreadableFileIsMissing) {
  set_ui_language(QStringLiteral("de"));
  const QString dir = folder_with({{"EULA_en.txt", "Licence"}});
  // A test for mere existence would pick this folder, so the fallback to English shows that a
  // regular file is asked for.
  ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("EULA_de.txt")));
  EXPECT_EQ(legal_text(QStringLiteral("eula"), dir), QStringLiteral("Licence"));

  const QString locked = folder_with({{"PRIVACY_de.txt", "Datenschutz"}, {"PRIVACY_en.txt", "Privacy"}});
  QFile file(QDir(locked).filePath(QStringLiteral("PRIVACY_de.txt")));
  // Clearing the permissions does not stop a privileged user, so opening the file is tried before
  // anything is concluded.
  if (!file.setPermissions(QFileDevice::Permissions()) || file.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "a file cannot be made unreadable here (root, or Windows without an ACL)";
  // The language is still German: a German file that exists but cannot be read gives the notice,
  // although the English one is readable.
  EXPECT_EQ(legal_text(QStringLiteral("privacy"), locked), T(QStringLiteral("legal_missing")));
  // EXPECT_EQ does not end the test, so access is given back even after a mismatch.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(LegalTextTest, TheShippedDocumentsAreBesideTheProgram) {
  // The build copies them into legal/ next to the executable.
  const QString dir = QDir(QFileInfo(test::kelmarin_exe()).absolutePath()).filePath(QStringLiteral("legal"));
  for (const char* lang : {"tr", "en", "de"}) {
    // The notice is translated, so the language must be set before T supplies the text to compare
    // with.
    set_ui_language(QString::fromLatin1(lang));
    for (const char* kind : {"eula", "privacy", "notices"})
      EXPECT_NE(legal_text(QString::fromLatin1(kind), dir), T(QStringLiteral("legal_missing"))) << lang << " " << kind;
  }
}

}  // namespace
