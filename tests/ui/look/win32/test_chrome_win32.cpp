// The title-bar attributes and the icon file on a real Windows window.
#include "platform/window_chrome.h"
#include "test_support.h"
#include "ui/look/chrome.h"
#include "ui/look/images.h"
#include "ui/look/theme.h"

#include <QFile>
#include <QTest>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// The first test sends title-bar attributes to the native handle of a shown window and then lets
// the kit's own chrome and icon steps run on it. The second writes an icon file to a temporary
// folder and checks its header, directory entries and decoded images against ICON_FILE_SIZES.
TEST(ChromeWin32, AttributesOnARealWindow) {
  platform::WindowChrome& chrome = platform::window_chrome();
  ASSERT_TRUE(chrome.supported());
  QWidget win;
  win.resize(200, 120);
  win.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
  const quintptr handle = static_cast<quintptr>(win.winId());
  // Zero means success. Which of the two attribute numbers works depends on the Windows build, so
  // one success is enough.
  const long dark = chrome.set_attribute(handle, platform::DWMWA_USE_IMMERSIVE_DARK_MODE, 1);
  const long dark_old = chrome.set_attribute(handle, platform::DWMWA_USE_IMMERSIVE_DARK_MODE_OLD, 1);
  EXPECT_TRUE(dark == 0 || dark_old == 0) << dark << " " << dark_old;
  for (int attribute : {platform::DWMWA_CAPTION_COLOR, platform::DWMWA_TEXT_COLOR, platform::DWMWA_BORDER_COLOR})
    EXPECT_EQ(chrome.set_attribute(handle, attribute, static_cast<qint32>(colorref("#202020"))), 0) << attribute;
  // A handle that is no window is refused, not followed.
  EXPECT_NE(chrome.set_attribute(0, platform::DWMWA_CAPTION_COLOR, 0), 0);
  set_appearance_mode("dark");
  apply_window_chrome(&win);
  set_window_icon(&win);
  QTest::qWait(350);  // both pending steps run on the live window
  win.close();
  EXPECT_FALSE(win.isVisible());
}

TEST(ChromeWin32, IconFileHasNinePngImages) {
  const QString temp = test::temp_dir();
  QWidget win;
  set_window_icon(&win, temp);
  const QByteArray ico = test::read_file(icon_file_path(temp));
  // The 6-byte header and nine 16-byte entries make 150 bytes, so the entry reads below stay
  // inside the data.
  ASSERT_GE(ico.size(), 6 + 16 * 9);
  EXPECT_EQ(qFromLittleEndian<quint16>(ico.constData() + 2), 1);  // an icon, not a cursor
  ASSERT_EQ(qFromLittleEndian<quint16>(ico.constData() + 4), 9);
  const QList<QImage> images = ico_images(ico);
  ASSERT_EQ(images.size(), 9);
  for (int i = 0; i < 9; ++i) {
    const int size = ICON_FILE_SIZES()[static_cast<size_t>(i)];
    const char* e = ico.constData() + 6 + 16 * i;
    // The width has a single byte, so 256 is stored as 0.
    EXPECT_EQ(static_cast<uchar>(e[0]), size == 256 ? 0 : size);
    // Bytes 12 to 15 of an entry give the image's offset in the file, where the PNG signature must
    // stand.
    EXPECT_EQ(ico.mid(qFromLittleEndian<quint32>(e + 12), 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(images[i].size(), QSize(size, size));
  }
  EXPECT_FALSE(win.windowIcon().isNull());
}

}  // namespace
}  // namespace kelmarin
