// The window watch on a scripted desktop with a virtual clock.
#include "launch/window_watch.h"

#include "app/constants.h"
#include "platform/fake/fake_desktop.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kelmarin;
using namespace kelmarin::platform;
using namespace kelmarin::platform::fake;

namespace {

constexpr std::uint32_t MAIN = 0x14CF0000;   // overlapped window with a maximise box
constexpr std::uint32_t POPUP = 0x94C80000;  // no maximise box

// Windows of sapgui are judged and maximised, those of saplogon are minimised, and those of other
// must be ignored.
struct Scene {
  FakeClock clock;
  FakeDesktop desk{clock};
  ProcessNameCache names;
  QString log = test::temp_dir() + QStringLiteral("/kelmarin_debug.log");
  ProcessId sapgui = desk.add_process(QStringLiteral("C:\\SAP\\FrontEnd\\SAPgui\\sapgui.exe"));
  ProcessId saplogon = desk.add_process(QStringLiteral("C:\\SAP\\FrontEnd\\SAPgui\\saplogon.exe"));
  ProcessId other = desk.add_process(QStringLiteral("C:\\Windows\\explorer.exe"));

  // The windows made here share one class name, so the watch can tell foreign ones by their
  // process alone. pid 0 stands for sapgui, as a default argument cannot name a member, and until
  // = 1e9 lies beyond the deadlines used here.
  WindowHandle add(const QString& title, std::uint32_t style, double at = 0, double until = 1e9, ProcessId pid = 0) {
    return desk.add_window({.pid = pid ? pid : sapgui,
                            .cls = "SAP_FRONTEND_SESSION",
                            .text = title,
                            .style = style,
                            .appear_at = at,
                            .close_at = until});
  }
  // The order differs from watch_sap_windows, where timeout stands between the two flags. bool and
  // double convert into each other silently, so a swap would compile.
  QString watch(bool maximize, bool minimize_pad = true, double timeout = 25, const WindowSet& before = {}) {
    return watch_sap_windows(before, QStringLiteral("ABC"), maximize, timeout, minimize_pad,
                             {&desk, &clock, &names, log});
  }
  QString log_text() {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

}  // namespace

TEST(WindowWatch, VerdictTable) {
  struct Win {
    QString title;
    std::uint32_t style;
    double at, until;
    bool foreign = false;
  };
  struct Case {
    const char* name;
    std::vector<Win> windows;
    bool maximize;
    QString verdict;
    double ends_after, ends_before;
  };
  // "ok" needs a titled window with a maximise box whose title is not just "SAP", compared without
  // outer blanks and letter case. "fail" needs the logon screen open at the deadline and no other
  // titled SAP window seen; the popup shown from 3 to 4 s is enough to prevent it. With maximising
  // on, a success at 0.6 s keeps the watch going to 8 s, while one at 12.2 s is past that mark and
  // ends it with the same poll.
  const Case cases[] = {
      {"success without maximising ends with its poll",
       {{"ABC (1) 100 SAP Easy Access", MAIN, 1.2, 1e9}},
       false,
       "ok",
       1.4,
       1.6},
      {"success with maximising goes on past 8 s",
       {{"ABC (1) 100 SAP Easy Access", MAIN, 0.6, 1e9}},
       true,
       "ok",
       8.0,
       8.6},
      {"success after 8 s ends with its poll",
       {{"ABC (1) 100 SAP Easy Access", MAIN, 12.2, 1e9}},
       true,
       "ok",
       12.4,
       12.6},
      {"logon screen open at the deadline", {{"SAP", POPUP, 0, 1e9}}, true, "fail", 25, 25.6},
      {"logon screen with a maximise box is no success", {{" sap ", MAIN, 0, 1e9}}, true, "fail", 25, 25.6},
      {"a popup seen once makes it undecided",
       {{"SAP", POPUP, 0, 1e9}, {"Information", POPUP, 3, 4}},
       true,
       "unknown",
       25,
       25.6},
      {"logon screen closed before the end", {{"SAP", POPUP, 0, 20}}, true, "unknown", 25, 25.6},
      {"untitled window is not judged", {{"", MAIN, 0, 1e9}}, true, "unknown", 25, 25.6},
      {"other programs are ignored", {{"ABC (1) 100 SAP Easy Access", MAIN, 0, 1e9, true}}, true, "unknown", 25, 25.6},
      {"nothing at all", {}, true, "unknown", 25, 25.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    for (const Win& w : c.windows) s.add(w.title, w.style, w.at, w.until, w.foreign ? s.other : 0);
    EXPECT_EQ(s.watch(c.maximize), c.verdict);
    EXPECT_GE(s.clock.now(), c.ends_after);
    EXPECT_LT(s.clock.now(), c.ends_before);
  }
}

TEST(WindowWatch, MaximisesEachNewMainWindowOnce) {
  Scene s;
  const WindowHandle main1 = s.add(QStringLiteral("ABC (1) 100 SAP Easy Access"), MAIN, 0.4);
  const WindowHandle zoomed = s.add(QStringLiteral("ABC (2) 100 SAP Easy Access"), MAIN, 0.4);
  // Counts as one show command, so the check below expects 1; a second would mean that the watch
  // maximised the window again.
  s.desk.show_window(zoomed, SHOW_MAXIMIZED);
  const WindowHandle popup = s.add(QStringLiteral("Copyright"), POPUP, 0.4);
  // It has a maximise box and is open from the start; being in before is what keeps it untouched.
  const WindowHandle old = s.add(QStringLiteral("XYZ (1) 200 SAP Easy Access"), MAIN);
  const WindowHandle foreign = s.add(QStringLiteral("ABC report"), MAIN, 0.4, 1e9, s.other);
  // The logon screen is maximised too; an untitled window is left alone.
  const WindowHandle logon = s.add(QStringLiteral("SAP"), MAIN, 0.4, 5);
  const WindowHandle untitled = s.add(QString(), MAIN, 0.4);
  const WindowSet before{old};
  // The user restores the window meanwhile: it is not maximised again.
  s.desk.change_at(main1, 3, [](FakeWindow& w) { w.zoomed = false; });
  EXPECT_EQ(s.watch(true, true, 25, before), QStringLiteral("ok"));
  EXPECT_FALSE(s.desk.window(main1).zoomed);
  EXPECT_EQ(s.desk.show_commands(main1), 1);
  EXPECT_EQ(s.desk.show_commands(zoomed), 1);  // only the test's own
  EXPECT_EQ(s.desk.show_commands(popup), 0);
  EXPECT_EQ(s.desk.show_commands(old), 0);
  EXPECT_EQ(s.desk.show_commands(foreign), 0);
  EXPECT_EQ(s.desk.show_commands(logon), 1);
  EXPECT_EQ(s.desk.show_commands(untitled), 0);

  Scene off;
  const WindowHandle w = off.add(QStringLiteral("ABC (1) 100 SAP Easy Access"), MAIN, 0.4);
  EXPECT_EQ(off.watch(false), QStringLiteral("ok"));
  EXPECT_EQ(off.desk.show_commands(w), 0);
}

TEST(WindowWatch, MinimisesSapLogonOnceAndNeverJudgesIt) {
  Scene s;
  const WindowHandle pad = s.add(QStringLiteral("SAP Logon 800"), MAIN, 0, 1e9, s.saplogon);
  const WindowHandle new_pad = s.add(QStringLiteral("SAP Logon Pad 800"), MAIN, 2, 1e9, s.saplogon);
  s.desk.show_window(new_pad, SHOW_MINIMIZED);  // already minimised when first met
  // The pad in the snapshot is minimised all the same: before holds back session windows, not SAP
  // Logon. Both pads have a maximise box and a longer title than "SAP", which would be "ok" for
  // sapgui; from saplogon they leave the verdict unknown.
  EXPECT_EQ(s.watch(true, true, 3, WindowSet{pad}), QStringLiteral("unknown"));
  EXPECT_TRUE(s.desk.window(pad).iconic);
  EXPECT_EQ(s.desk.show_commands(pad), 1);
  EXPECT_EQ(s.desk.show_commands(new_pad), 1);  // only the test's own
  EXPECT_FALSE(s.log_text().contains(QStringLiteral("SAP Logon")));

  Scene off;
  const WindowHandle pad2 = off.add(QStringLiteral("SAP Logon 800"), MAIN, 0, 1e9, off.saplogon);
  // With minimising off, SAP Logon is still recognised and so neither judged nor logged.
  EXPECT_EQ(off.watch(true, false, 3), QStringLiteral("unknown"));
  EXPECT_EQ(off.desk.show_commands(pad2), 0);
  EXPECT_FALSE(off.log_text().contains(QStringLiteral("SAP Logon")));
}

TEST(WindowWatch, RestoredSapLogonIsLeftAlone) {
  Scene s;
  const WindowHandle pad = s.add(QStringLiteral("SAP Logon 800"), MAIN, 0, 1e9, s.saplogon);
  // The pad is minimised before this; restoring it at 2 s leaves 3 s in which a repeated command
  // would show.
  s.desk.change_at(pad, 2, [](FakeWindow& w) { w.iconic = false; });
  EXPECT_EQ(s.watch(true, true, 5), QStringLiteral("unknown"));
  EXPECT_FALSE(s.desk.window(pad).iconic);
  EXPECT_EQ(s.desk.show_commands(pad), 1);
}

TEST(WindowWatch, LogBlockListsLatestTitlesOnce) {
  Scene s;
  s.add(QStringLiteral("SAP"), POPUP, 0, 1.2);
  const WindowHandle main1 = s.add(QStringLiteral("SAP"), MAIN, 0.4);
  // The log holds the newer title for this window; the [SAP] line comes from the popup above.
  s.desk.change_at(main1, 0.9, [](FakeWindow& w) { w.text = QStringLiteral("ABC (1) 100 SAP Easy Access"); });
  // Two windows with one title give a single line, and it stays although both close before the
  // watch ends.
  s.add(QStringLiteral("Information"), POPUP, 0, 0.6);
  s.add(QStringLiteral("Information"), POPUP, 0, 0.6);
  EXPECT_EQ(s.watch(false), QStringLiteral("ok"));
  EXPECT_EQ(s.log_text(), QStringLiteral("\r\n=== 05.03.2024 14:07:10  watch SID=ABC -> ok ===\r\n"
                                         "    [SAP]\r\n    [ABC (1) 100 SAP Easy Access]\r\n"
                                         "    [Information]\r\n"));
}

TEST(WindowWatch, ZeroTimeoutMakesNoPoll) {
  Scene s;
  // A single poll would find this window and give "ok".
  s.add(QStringLiteral("ABC (1) 100 SAP Easy Access"), MAIN);
  EXPECT_EQ(s.watch(true, true, 0), QStringLiteral("unknown"));
  EXPECT_EQ(s.clock.sleep_count(), 0);
  // The block is written even so, with its head line and no titles.
  EXPECT_EQ(s.log_text(), QStringLiteral("\r\n=== 05.03.2024 14:07:09  watch SID=ABC -> unknown ===\r\n"));
}

// A frozen SAP GUI must not hold the watch: resizing only asks, and a window that does not
// answer takes the request when it answers again.
TEST(WindowWatch, FrozenWindowsDoNotHoldTheWatch) {
  Scene s;
  const WindowHandle pad = s.desk.add_window({.pid = s.saplogon,
                                              .cls = "SAP_FRONTEND_SESSION",
                                              .text = "SAP Logon 800",
                                              .style = MAIN,
                                              .answer = Answer::Slow});
  const WindowHandle main1 = s.desk.add_window({.pid = s.sapgui,
                                                .cls = "SAP_FRONTEND_SESSION",
                                                .text = "ABC (1) 100 SAP Easy Access",
                                                .style = MAIN,
                                                .appear_at = 0.4,
                                                .answer = Answer::Hung});
  // This lies far beyond the 6 s timeout, so the window is hung for the whole watch.
  s.desk.change_at(main1, 30, [](FakeWindow& w) { w.answer = Answer::Normal; });
  // The verdict is "ok", so a hung window is judged without waiting for its answer. The success
  // does not end the watch early: maximising is on and the timeout comes before the 8 s mark.
  EXPECT_EQ(s.watch(true, true, 6), QStringLiteral("ok"));
  EXPECT_LT(s.clock.now(), 6.6);
  EXPECT_TRUE(s.log_text().contains(QStringLiteral("watch SID=ABC -> ok")));
  // One request each is counted though neither has taken effect; the watch does not ask again.
  EXPECT_EQ(s.desk.show_commands(pad), 1);
  EXPECT_EQ(s.desk.show_commands(main1), 1);
  EXPECT_FALSE(s.desk.window(pad).iconic);
  EXPECT_FALSE(s.desk.window(main1).zoomed);
  // Moves the clock past 30 s, when main1 answers and carries out the waiting request. The pad is
  // still slow and stays as it was.
  s.clock.sleep(30);
  EXPECT_TRUE(s.desk.is_zoomed(main1));
  EXPECT_FALSE(s.desk.is_iconic(pad));
}
