// The logon fill and the window watch with the real desktop calls, against helper programs
// that stand in for SAP GUI (built from tests/tools, copied under SAP GUI's program names).
#include "launch/logon_fill.h"
#include "launch/window_watch.h"

#include "platform/sap_windows.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace kelmarin;
using namespace kelmarin::platform;

namespace {

// Also searched for in the debug log, where it must not appear.
const QString PASSWORD = QStringLiteral("S3cret!pw#77");

// A temporary folder that plays the SAP GUI program folder for one test. The constructor copies
// the helpers in under SAP GUI's names, start() runs them from there, and the destructor finds
// their windows again by that folder's path.
struct FakeSapInstall {
  QString dir = test::temp_dir();
  ProcessNameCache names;
  // Built from dir, so it has to stay declared after it.
  QString log = dir + QStringLiteral("/kelmarin_debug.log");
  std::vector<qint64> started;

  explicit FakeSapInstall(const QJsonObject& scenario) {
    const QString tools = test::test_tools_dir();
    EXPECT_TRUE(QFile::copy(tools + "/fake_sapshcut.exe", dir + "/sapshcut.exe"));
    // One helper serves under two names, since the code under test tells programs apart by the
    // file name of their image.
    EXPECT_TRUE(QFile::copy(tools + "/fake_sapgui.exe", dir + "/sapgui.exe"));
    EXPECT_TRUE(QFile::copy(tools + "/fake_sapgui.exe", dir + "/saplogon.exe"));
    // Written before any program is started, so that the helpers find it in their working
    // directory.
    test::write_file(dir + "/scenario.json", QJsonDocument(scenario).toJson());
  }
  ~FakeSapInstall() {
    // Close every window of the programs started from this folder; each then ends itself.
    Desktop& d = system_desktop();
    const QString root = QDir(dir).absolutePath();
    // The close message is posted in the first round only; the later rounds just look whether
    // windows remain. With 50 rounds of 100 ms the wait ends after about 5 seconds, even if a
    // frozen window never closes.
    for (int round = 0; round < 50; ++round) {
      bool any = false;
      for (WindowHandle h : d.enum_windows(0)) {
        // Windows reports the path with backslashes while QDir uses forward slashes, so one form
        // is needed before the prefix is compared.
        const QString path = d.process_image_path(d.window_process_id(h)).replace('\\', '/');
        if (!path.startsWith(root, Qt::CaseInsensitive)) continue;
        any = true;
        if (round == 0) d.post_message(h, MESSAGE_CLOSE);
      }
      if (!any) break;
      QThread::msleep(100);
    }
  }

  // Holds pointers to the system objects and to this object's name cache, so it must not outlive
  // the install.
  WindowAutomation env() { return {&system_desktop(), &system_clock(), &names, log}; }

  void start(const QString& exe, const QStringList& args) {
    qint64 pid = 0;
    // A failed ASSERT leaves only this function, not the calling test; the test goes on and then
    // stops at its own check for the window.
    ASSERT_TRUE(QProcess::startDetached(dir + "/" + exe, args, dir, &pid)) << exe.toStdString();
    started.push_back(pid);
  }

  // A visible top-level window with this title, waiting up to `seconds`.
  WindowHandle wait_for(const QString& title, double seconds = 15) {
    Desktop& d = system_desktop();
    // One round per 100 ms: 15 seconds give 150 looks at the desktop, 1 second gives 10. The title
    // must match exactly.
    for (int i = 0; i < seconds * 10; ++i) {
      for (WindowHandle h : d.enum_windows(0))
        if (d.is_window_visible(h) && d.window_title(h) == title) return h;
      QThread::msleep(100);
    }
    // Zero stands for no window, which is why callers assert against 0 before using the handle.
    return 0;
  }

  // A file that is missing or is not a JSON object gives an empty object, so the caller's
  // comparison fails instead of the read.
  QJsonObject read_json(const QString& name) {
    QFile f(dir + "/" + name);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
  }
  QByteArray log_bytes() {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// The logon title is fixed and the session title is chosen by the test: a title with the system id
// stands for a session, a bare "SAP" for a logon that did not get through.
QJsonObject scenario(const QString& session_title) {
  return {{"logon_title", "SAP GUI for Windows - ABC"},
          {"session_title", session_title},
          {"session_maximizable", true},
          {"lifetime_ms", 90000}};
}

}  // namespace

TEST(SapAutomation, FillsLogonFormThenWatchArrangesSession) {
  FakeSapInstall sap(scenario(QStringLiteral("ABC (1) 100 SAP Easy Access")));
  sap.start("saplogon.exe", {"--title", "SAP Logon 800", "--maximizable"});
  const WindowHandle pad = sap.wait_for(QStringLiteral("SAP Logon 800"));
  ASSERT_NE(pad, 0u);

  // Taken after the logon pad is up but before sapshcut.exe starts. The pad is therefore in the
  // snapshot, while the logon form and the session are not.
  const WindowSet before = win_snapshot(system_desktop());
  sap.start("sapshcut.exe", {"-system=ABC", "-client=100", "-user=DEVUSER", "-language=EN"});
  const auto [ok, reason] = fill_logon_dialog("ABC", "DEVUSER", PASSWORD, before, 30, sap.env());
  EXPECT_TRUE(ok) << reason.toStdString() << "\n" << sap.log_bytes().toStdString();

  // The stand-in writes what it received once the form has closed, then opens the session.
  ASSERT_NE(sap.wait_for(QStringLiteral("ABC (1) 100 SAP Easy Access")), 0u);
  const QJsonObject received = sap.read_json("logon_received.json");
  EXPECT_EQ(received.value("user").toString(), QStringLiteral("DEVUSER"));
  EXPECT_EQ(received.value("password").toString(), PASSWORD);
  EXPECT_EQ(sap.read_json("sapshcut_args.json").value("args").toVariant().toStringList(),
            QStringList({"-system=ABC", "-client=100", "-user=DEVUSER", "-language=EN"}));
  EXPECT_EQ(watch_sap_windows(before, "ABC", true, 25, true, sap.env()), QStringLiteral("ok"));
  // The session is already known to be open, so one second is enough to fetch its handle.
  const WindowHandle session = sap.wait_for(QStringLiteral("ABC (1) 100 SAP Easy Access"), 1);
  ASSERT_NE(session, 0u);
  Desktop& d = system_desktop();
  // The watch has to do both: maximise the new session and minimise the pad, although the pad was
  // open before the snapshot.
  EXPECT_TRUE(d.is_zoomed(session));
  EXPECT_TRUE(d.is_iconic(pad));

  const QByteArray log = sap.log_bytes();
  EXPECT_TRUE(log.contains("watch SID=ABC -> ok")) << log.toStdString();
  EXPECT_TRUE(log.contains("    [ABC (1) 100 SAP Easy Access]"));
  EXPECT_FALSE(log.contains(PASSWORD.toUtf8()));
}

TEST(SapAutomation, WatchJudgesAFailedLogon) {
  FakeSapInstall sap(scenario(QStringLiteral("SAP")));
  const WindowSet before = win_snapshot(system_desktop());
  sap.start("sapshcut.exe", {"-system=ABC", "-client=100"});
  // Filling the form succeeds here; it is the window that follows, titled just "SAP", that shows
  // the logon failed.
  EXPECT_TRUE(fill_logon_dialog("ABC", "DEVUSER", PASSWORD, before, 30, sap.env()).first);
  ASSERT_NE(sap.wait_for(QStringLiteral("SAP")), 0u);
  // The watch runs with 3 seconds and must report "fail", because no window with a session title
  // turns up in that time.
  EXPECT_EQ(watch_sap_windows(before, "ABC", true, 3, true, sap.env()), QStringLiteral("fail"));
  EXPECT_FALSE(sap.log_bytes().contains(PASSWORD.toUtf8()));
}

// Frozen SAP GUI windows are resized without waiting for them: the watch keeps its time.
TEST(SapAutomation, WatchEndsInTimeWhateverFrozenWindowsDo) {
  FakeSapInstall sap(scenario(QStringLiteral("SAP")));
  // Both programs start after this snapshot, so the pad is a new window here, unlike in the first
  // test.
  const WindowSet before = win_snapshot(system_desktop());
  sap.start("saplogon.exe", {"--title", "SAP Logon 800", "--maximizable", "--freeze", "20000"});
  sap.start("sapgui.exe", {"--title", "ABC (1) 100 SAP Easy Access", "--maximizable", "--freeze", "20000"});
  ASSERT_NE(sap.wait_for(QStringLiteral("SAP Logon 800")), 0u);
  ASSERT_NE(sap.wait_for(QStringLiteral("ABC (1) 100 SAP Easy Access")), 0u);
  QThread::msleep(1500);  // both have stopped answering now

  QElapsedTimer t;
  t.start();
  EXPECT_EQ(watch_sap_windows(before, "ABC", true, 6, true, sap.env()), QStringLiteral("ok"));
  // The watch gets 6 seconds and 3 more as slack. Waiting for even one window frozen with the
  // value 20000 would run past this limit.
  EXPECT_LT(t.elapsed(), 9000);
  EXPECT_TRUE(sap.log_bytes().contains("watch SID=ABC -> ok"));
}

TEST(SapAutomation, LookAlikeFormOfAnotherProgramIsNeverFilled) {
  FakeSapInstall sap(scenario(QStringLiteral("SAP")));
  // The same logon form, shown by a program that is not SAP GUI's.
  const QString other = sap.dir + "/other";
  // The folder lies below the install's own, so the destructor's path prefix also matches
  // helper.exe and closes its window.
  QDir().mkpath(other);
  // The same helper binary shows the same title and window class, which leaves the program name as
  // the difference that has to stop the fill.
  ASSERT_TRUE(QFile::copy(test::test_tools_dir() + "/fake_sapshcut.exe", other + "/helper.exe"));
  test::write_file(other + "/scenario.json", QJsonDocument(scenario("SAP")).toJson());
  const WindowSet before = win_snapshot(system_desktop());
  qint64 pid = 0;
  ASSERT_TRUE(QProcess::startDetached(other + "/helper.exe", {}, other, &pid));
  ASSERT_NE(sap.wait_for(QStringLiteral("SAP GUI for Windows - ABC")), 0u);
  const auto [ok, reason] = fill_logon_dialog("ABC", "DEVUSER", PASSWORD, before, 3, sap.env());
  EXPECT_FALSE(ok);
  // The helper writes this file when it has received a logon, so its absence shows that the form
  // was not submitted.
  EXPECT_FALSE(QFile::exists(other + "/logon_received.json"));
  const QByteArray log = sap.log_bytes();
  // A refused fill still has to leave a description of the window and its controls in the log, so
  // that the reason can be traced.
  EXPECT_TRUE(log.contains("[SAP GUI for Windows - ABC]  class=KelmarinStandInLogon")) << log.toStdString();
  EXPECT_TRUE(log.contains("text='OK'"));
  EXPECT_FALSE(log.contains(PASSWORD.toUtf8()));
}

TEST(SapAutomation, DesktopReadsOfLongTitlesAndClosedWindows) {
  FakeSapInstall sap(scenario(QStringLiteral("SAP")));
  // 4 + 596 = 600 characters, well over the 511 that a title read returns. The wait compares whole
  // titles and so must look for the cut one.
  const QString title = QStringLiteral("ABC ") + QString(596, QLatin1Char('x'));
  sap.start("sapgui.exe", {"--title", title, "--fixed"});
  const WindowHandle w = sap.wait_for(title.left(511));
  ASSERT_NE(w, 0u) << "the window never came up with its title cut to 511 characters";
  Desktop& d = system_desktop();
  EXPECT_EQ(d.window_class(w), QStringLiteral("KelmarinStandInMain"));
  EXPECT_EQ(window_process_name(d, w, sap.names), QStringLiteral("sapgui.exe"));

  d.post_message(w, MESSAGE_CLOSE);
  // The close message is only posted, so the window may live on for a while; this waits up to 100
  // x 50 ms = 5 seconds.
  for (int i = 0; i < 100 && d.is_window(w); ++i) QThread::msleep(50);
  ASSERT_FALSE(d.is_window(w));
  EXPECT_EQ(d.window_title(w), QString());
  EXPECT_EQ(d.window_class(w), QString());
  EXPECT_EQ(d.window_style(w), 0u);
  // A handle that is gone has no children. The result must not turn into the list of top-level
  // windows, which is what a handle of 0 asks for.
  EXPECT_TRUE(d.enum_windows(w).empty());
  // The cache already holds sapgui.exe from the lookup above, yet a closed window no longer leads
  // to a process, so the name is empty.
  EXPECT_EQ(window_process_name(d, w, sap.names), QString());
}
