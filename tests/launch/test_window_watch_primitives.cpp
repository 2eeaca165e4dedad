// Helpers the fill and the watch build on: titles, process names and their cache.
#include "launch/window_watch.h"

#include "platform/fake/fake_desktop.h"
#include "platform/sap_windows.h"

#include <gtest/gtest.h>

using namespace kelmarin;
using namespace kelmarin::platform;
using namespace kelmarin::platform::fake;

// A title passes only if exactly "SAP" is left once its ends are stripped and case is ignored. "
// sap \t" passes, and so does a leading U+001F control character; any extra text, as in "SAPX",
// fails.
TEST(SapWindows, LogonTitle) {
  const std::pair<QString, bool> cases[] = {
      {"SAP", true},
      {"  sap \t", true},
      {QString(QChar(0x1F)) + "Sap", true},
      {"SAP Easy Access", false},
      {"SAP Logon 800", false},
      {"", false},
      {"SAPX", false},
  };
  for (const auto& [title, logon] : cases) EXPECT_EQ(is_logon_title(title), logon) << title.toStdString();
}

// The name is what follows the last separator of either kind, in lower case: "a/b\c.exe" gives
// "c.exe". An empty path stays empty.
TEST(SapWindows, ImageBaseName) {
  EXPECT_EQ(image_base_name(QStringLiteral("C:\\Program Files\\SAP\\SAPGUI.EXE")), QStringLiteral("sapgui.exe"));
  EXPECT_EQ(image_base_name(QStringLiteral("Z:/tmp/x/SapLogon.exe")), QStringLiteral("saplogon.exe"));
  EXPECT_EQ(image_base_name(QStringLiteral("a/b\\c.exe")), QStringLiteral("c.exe"));
  EXPECT_EQ(image_base_name(QString()), QString());
}

TEST(SapWindows, ProcessNamesAreCachedPerProcess) {
  FakeClock clock;
  FakeDesktop desk(clock);
  ProcessNameCache cache;
  const ProcessId sap = desk.add_process(QStringLiteral("C:\\SAP\\SAPgui.exe"));
  // The false argument makes this a process whose image cannot be read, so its name comes back
  // empty below.
  const ProcessId locked = desk.add_process(QStringLiteral("C:\\Windows\\System32\\csrss.exe"), false);
  const WindowHandle a = desk.add_window({.pid = sap, .text = "a"});
  const WindowHandle b = desk.add_window({.pid = sap, .text = "b"});
  const WindowHandle c = desk.add_window({.pid = locked, .text = "c"});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window_process_name(desk, a, cache), QStringLiteral("sapgui.exe"));
    EXPECT_EQ(window_process_name(desk, b, cache), QStringLiteral("sapgui.exe"));
    EXPECT_EQ(window_process_name(desk, c, cache), QString());
  }
  // Windows a and b share one process, so six lookups cost a single image query. The size of 2
  // shows that the unreadable process has an entry too.
  EXPECT_EQ(desk.image_queries(sap), 1);
  EXPECT_EQ(desk.image_queries(locked), 0);
  EXPECT_EQ(cache.size(), 2u);

  // The process ends and Windows hands its id to another program: looked up afresh.
  desk.close_window(a);
  // Window b keeps the same process id, but the id now belongs to another image. A cache keyed on
  // the id alone would still answer sapgui.exe here.
  desk.reuse_process_id(sap, QStringLiteral("C:\\Tools\\lookalike.exe"));
  EXPECT_EQ(window_process_name(desk, b, cache), QStringLiteral("lookalike.exe"));
  // A window that is gone has no process.
  EXPECT_EQ(window_process_name(desk, a, cache), QString());
}

TEST(SapWindows, ForegroundIsSap) {
  FakeClock clock;
  FakeDesktop desk(clock);
  EXPECT_FALSE(foreground_is_sap(desk));  // nothing in front
  // The front window is judged by its program name, and saplgpad.exe counts as well as sapgui.exe.
  const WindowHandle w = desk.add_window({.pid = desk.add_process(QStringLiteral("C:\\SAP\\saplgpad.exe"))});
  const WindowHandle n = desk.add_window({.pid = desk.add_process(QStringLiteral("C:\\x\\notepad.exe"))});
  desk.set_foreground(w);
  EXPECT_TRUE(foreground_is_sap(desk));
  desk.set_foreground(n);
  EXPECT_FALSE(foreground_is_sap(desk));
}
