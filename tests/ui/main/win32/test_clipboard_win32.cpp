// A copied secret on the real Windows clipboard carries the formats that keep it out of
// the clipboard history, cloud sync and clipboard monitors; a plain copy carries none.
#include "platform/clipboard_privacy.h"
#include "ui/look/kit.h"
#include "ui/main/clipboard_copy.h"
#include "ui/main/status_line.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <windows.h>

namespace kelmarin {
namespace {

// Which of the marks the system clipboard offers now.
std::vector<bool> marks_on_clipboard() {
  std::vector<bool> found;
  for (const QString& name : platform::secret_clipboard_format_names()) {
    const UINT format = RegisterClipboardFormatW(reinterpret_cast<LPCWSTR>(name.utf16()));
    found.push_back(format != 0 && IsClipboardFormatAvailable(format));
  }
  return found;
}

TEST(ClipboardWin32, ASecretCarriesTheExclusionFormatsAPlainCopyDoesNot) {
  ASSERT_EQ(platform::secret_clipboard_format_names().size(), 3u);
  QObject owner;
  StatusLine status;
  ClipboardCopy copier(&owner, status);

  copier.copy(QStringLiteral("s3cret"), QStringLiteral("Password"), true);
  QTest::qWait(50);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "s3cret");
  EXPECT_EQ(marks_on_clipboard(), (std::vector<bool>{true, true, true}));

  copier.copy(QStringLiteral("NWP"), QStringLiteral("SID"));
  QTest::qWait(50);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "NWP");
  EXPECT_EQ(marks_on_clipboard(), (std::vector<bool>{false, false, false}));
}

}  // namespace
}  // namespace kelmarin
