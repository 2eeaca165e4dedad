// Older data files outside the program's own folders against real access lists. (Wine keeps
// neither owners nor whole access lists, only what maps to owner and world permission bits, so
// the owner half of the check is covered on the seam only.)
#include "app/paths.h"
#include "data/legacy_data_file.h"
#include "platform/file_ops.h"
#include "platform/file_trust.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

using namespace kelmarin;

namespace {

// Replaces the access list of `path` by the protected one of an SDDL text.
void set_dacl(const QString& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
  std::wstring name = QDir::toNativeSeparators(path).toStdWString();
  const DWORD rc = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
  LocalFree(sd);
  ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
}

// SYSTEM and the Administrators full control, everyone else may read.
constexpr const wchar_t* kProtected = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;WD)";
// The same, and everyone may change it.
constexpr const wchar_t* kOthersMayWrite = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FRFW;;;WD)";

struct Folders {
  QString root = test::temp_dir();
  QString app = root + QStringLiteral("/app");
  QString old = root + QStringLiteral("/Druvelkamp");
  QString profile_file = root + QStringLiteral("/data/kelmarin_data.json");
  Folders() {
    QDir().mkpath(app);
    QDir().mkpath(old);
    QDir().mkpath(root + QStringLiteral("/data"));
  }
  std::optional<QString> migrate() const {
    return migrate_legacy_data_file(profile_file, legacy_data_candidates(app, old), {app}, platform::real_file_ops(),
                                    platform::system_file_trust());
  }
};

}  // namespace

TEST(WindowsLegacyTrust, FileOthersMayChangeIsPassedOver) {
  Folders f;
  const QString planted = f.old + QStringLiteral("/kelmarin_data.json");
  const QString older = f.old + QStringLiteral("/sap_profiles.json");
  test::write_file(planted, R"({"settings": {"update_url": "https://elsewhere.example"}})");
  test::write_file(older, R"({"settings": {"theme": "light"}})");
  set_dacl(f.old, kProtected);
  set_dacl(planted, kOthersMayWrite);
  set_dacl(older, kProtected);
  EXPECT_EQ(f.migrate(), older);
  EXPECT_EQ(test::read_file(f.profile_file), test::read_file(older));
}

TEST(WindowsLegacyTrust, FolderOthersMayChangeIsPassedOver) {
  Folders f;
  const QString file = f.old + QStringLiteral("/kelmarin_data.json");
  test::write_file(file, "{}");
  set_dacl(file, kProtected);
  set_dacl(f.old, kOthersMayWrite);
  EXPECT_FALSE(f.migrate());
  EXPECT_FALSE(QFileInfo::exists(f.profile_file));

  set_dacl(f.old, kProtected);
  EXPECT_EQ(f.migrate(), file);
}
