// Title-bar attributes through the recording double, and the window icon file.
#include "platform/fake/fake_window_chrome.h"
#include "test_support.h"
#include "ui/look/chrome.h"
#include "ui/look/images.h"
#include "ui/look/theme.h"

#include <QDialog>
#include <QFileInfo>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

using platform::fake::FakeWindowChrome;
using Call = FakeWindowChrome::Call;

// Checks the attribute calls made for a window's title bar and the icon file written for it, with
// FakeWindowChrome recording the calls. apply_window_chrome makes one pass of calls at once, while
// set_window_icon supplies the icon and lets later passes run from timers. The recorded lists are
// compared whole, so the order of the calls counts. A flag on the fake stands for a system without
// themed title bars, where neither calls nor an icon file are expected.
TEST(Chrome, ColorrefIsRedInTheLowByte) {
  // Red 0f, green 6e and blue 60 come out as 0x606E0F, with the bytes in reverse order.
  EXPECT_EQ(colorref("#0f6e60"), 0x606E0Fu);
  EXPECT_EQ(colorref("#ffffff"), 0xFFFFFFu);
}

TEST(Chrome, AttributesInOrderWithFallback) {
  QWidget top;
  QWidget child(&top);
  const quintptr handle = static_cast<quintptr>(top.winId());
  {
    FakeWindowChrome fake;
    set_appearance_mode("dark");
    apply_window_chrome(&child);  // goes to the top-level window
    // Each entry holds the handle, the attribute number and its value. The greys read the same in
    // either byte order.
    const QVector<Call> want = {
        {handle, 20, 1}, {handle, 35, 0x202020}, {handle, 36, 0xFFFFFF}, {handle, 34, 0x3A3A3A}};
    EXPECT_EQ(fake.calls, want);
  }
  {
    FakeWindowChrome fake;
    fake.results[20] = 0x80070057;  // an older system refuses the new number
    set_appearance_mode("light");
    apply_window_chrome(&top);
    // The refused 20 is followed by 19 with the same value, and the remaining attributes are still
    // sent.
    const QVector<Call> want = {
        {handle, 20, 0}, {handle, 19, 0}, {handle, 35, 0xF3F3F3}, {handle, 36, 0x1B1B1B}, {handle, 34, 0xE5E5E5}};
    EXPECT_EQ(fake.calls, want);
  }
  {
    FakeWindowChrome fake;
    fake.supported_ = false;
    apply_window_chrome(&top);
    EXPECT_TRUE(fake.calls.isEmpty());
  }
}

TEST(Chrome, TimersFireTwiceAndNotAfterClose) {
  FakeWindowChrome fake;
  const QString temp = test::temp_dir();
  {
    QDialog open;
    set_window_icon(&open, temp);
    open.show();
    QTest::qWait(400);
    EXPECT_EQ(fake.calls.size(), 8);  // twice the four attributes
  }
  fake.calls.clear();
  {
    QDialog closed;
    set_window_icon(&closed, temp);
    closed.show();
    closed.close();
    // The same wait that let both passes through for the open dialog, so an empty list here means
    // they were dropped.
    QTest::qWait(400);
    EXPECT_TRUE(fake.calls.isEmpty());
  }
  {
    auto* destroyed = new QDialog;
    set_window_icon(destroyed, temp);
    delete destroyed;
    QTest::qWait(400);
    EXPECT_TRUE(fake.calls.isEmpty());
  }
}

TEST(Chrome, IconFileIsWrittenOnceAndUsed) {
  FakeWindowChrome fake;
  const QString temp = test::temp_dir();
  const QString path = icon_file_path(temp);
  EXPECT_EQ(QFileInfo(path).fileName(), "kelmarin_" + APP_VERSION + "_2.ico");
  QWidget win;
  set_window_icon(&win, temp);
  EXPECT_EQ(test::read_file(path), QByteArray::fromBase64(ICON_ICO_B64().toLatin1()));
  EXPECT_FALSE(win.windowIcon().isNull());
  EXPECT_GE(win.windowIcon().availableSizes().size(), 9);
  // A second start finds the file and leaves it alone.
  const QDateTime written = QFileInfo(path).lastModified();
  // Lets time move on, so that a rewrite would show as a later modification time.
  QTest::qWait(20);
  EXPECT_EQ(ensure_icon_file(temp), path);
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

TEST(Chrome, BrokenIconFileGivesNoIcon) {
  FakeWindowChrome fake;
  const QString temp = test::temp_dir();
  // Put in place beforehand: that the file exists decides whether it is written, not what it
  // holds.
  test::write_file(icon_file_path(temp), "not an icon");
  QWidget win;
  set_window_icon(&win, temp);
  EXPECT_TRUE(win.windowIcon().availableSizes().isEmpty());
  EXPECT_EQ(test::read_file(icon_file_path(temp)), "not an icon");  // used unchanged
}

TEST(Chrome, WithoutThemedTitleBarsOnlyTheLogos) {
  FakeWindowChrome fake;
  fake.supported_ = false;
  const QString temp = test::temp_dir();
  QWidget win;
  set_window_icon(&win, temp);
  EXPECT_FALSE(QFileInfo::exists(icon_file_path(temp)));
  EXPECT_EQ(win.windowIcon().availableSizes(), (QList<QSize>{{64, 64}, {32, 32}}));
}

}  // namespace
}  // namespace kelmarin
