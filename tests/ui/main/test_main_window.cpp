#include "ui/main/brenvik_app.h"

#include "platform/system.h"
#include "platform/top_windows.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {
QString screenshot_dir() {
  const QString dir = test::binary_dir() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}
}  // namespace

TEST(MainWindow, OpensTitledWithTheApplicationName) {
  BrenvikApp w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Kelmarin");
  EXPECT_GE(w.width(), 1040);
  const QPixmap shot = w.grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(screenshot_dir() + "/main_window.png"));
}

// The real program, started as a user would: its window appears with the right title,
// is captured from the screen, and closes cleanly on a close request.
TEST(MainWindow, ProgramStartsShowsItsWindowAndExitsCleanly) {
  if (!platform::is_windows()) GTEST_SKIP() << "needs a desktop whose windows can be listed";
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KELMARIN_DATA_DIR", QDir::toNativeSeparators(test::temp_dir()));
  p.setProcessEnvironment(env);
  p.start(test::kelmarin_exe(), {});
  ASSERT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();

  platform::TopWindow found;
  QElapsedTimer clock;
  clock.start();
  while (!found.handle && clock.elapsed() < 60000) {
    for (const auto& w : platform::top_level_windows())
      if (w.process_id == p.processId() && w.visible && w.title == "Kelmarin") found = w;
    if (!found.handle) QTest::qWait(200);
  }
  ASSERT_NE(found.handle, 0u) << "no window titled Kelmarin";
  QTest::qWait(500);  // let it paint before reading it back from the screen
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(found.handle));
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(screenshot_dir() + "/kelmarin_exe.png"));

  ASSERT_TRUE(platform::request_close(found.handle));
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}
