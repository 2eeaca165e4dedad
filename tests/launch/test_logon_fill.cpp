// The logon fill on a scripted desktop with a virtual clock.
#include "launch/logon_fill.h"

#include "app/constants.h"
#include "app/texts.h"
#include "platform/fake/fake_desktop.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kelmarin;
using namespace kelmarin::platform;
using namespace kelmarin::platform::fake;

namespace {

constexpr std::uint32_t CHILD = 0x50010000;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP
constexpr std::uint32_t DIALOG = 0x94C800C4;

struct LogonWindow {
  WindowHandle window = 0, label = 0, user = 0, password = 0, ok = 0;
};

// Exact reason texts are compared below, so the UI language is fixed to English. As desk takes
// clock by reference, clock must be declared first.
struct Scene {
  Scene() { set_ui_language(QStringLiteral("en")); }
  FakeClock clock;
  FakeDesktop desk{clock};
  ProcessNameCache names;
  QString log = test::temp_dir() + QStringLiteral("/kelmarin_debug.log");
  ProcessId sapshcut = desk.add_process(QStringLiteral("C:\\Program Files (x86)\\SAP\\FrontEnd\\SAPgui\\sapshcut.exe"));

  WindowAutomation env() { return {&desk, &clock, &names, log}; }

  // closes is the time from confirmation to closing; std::nullopt makes a window that takes the
  // confirmation but stays open. The two edit fields differ in STYLE_PASSWORD_EDIT alone, which is
  // what the fill has to tell them apart by.
  LogonWindow add_logon(const QString& title, ProcessId pid, double at, std::optional<double> closes = 0.5) {
    LogonWindow l;
    FakeWindow w;
    w.pid = pid;
    w.cls = QStringLiteral("#32770");
    w.text = title;
    w.style = DIALOG;
    w.appear_at = at;
    w.close_after_confirm = closes;
    l.window = desk.add_window(w);
    l.label = desk.add_window({.parent = l.window, .cls = "Static", .text = "User", .style = CHILD});
    l.user = desk.add_window({.parent = l.window, .cls = "Edit", .style = CHILD | 0x80});
    l.password = desk.add_window({.parent = l.window, .cls = "Edit", .style = CHILD | 0x80 | STYLE_PASSWORD_EDIT});
    l.ok = desk.add_window({.parent = l.window, .cls = "Button", .text = "OK", .style = CHILD | STYLE_DEFAULT_BUTTON});
    return l;
  }

  // Runs the fill with a fixed password and a limit of 40 virtual seconds. An empty sid accepts
  // any title from an SAP program, and windows in before are passed over.
  std::pair<bool, QString> fill(const QString& sid, const QString& user = QStringLiteral("DEVUSER"),
                                const WindowSet& before = {}) {
    return fill_logon_dialog(sid, user, QStringLiteral("Geheim-42"), before, 40, env());
  }

  // Returns the messages for one window in the order they were sent, length queries included, so
  // an empty result means the fill left the window alone.
  std::vector<FakeMessage> sent_to(WindowHandle h) {
    std::vector<FakeMessage> out;
    for (const auto& m : desk.messages())
      if (m.target == h) out.push_back(m);
    return out;
  }

  QByteArray log_bytes() {
    // A file that cannot be opened reads as empty, so isEmpty() also covers a log that was not
    // written. Without the Text flag line ends stay as they are, which the byte comparisons with
    // the fixtures need.
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

}  // namespace

TEST(LogonFill, FillsAndConfirmsAWindowThatAppearsLater) {
  Scene s;
  const LogonWindow l = s.add_logon(QStringLiteral("SAP GUI Logon - abc"), s.sapshcut, 3.0);
  // The id is given in capitals while the title holds "abc": the match ignores case.
  const auto [ok, reason] = s.fill(QStringLiteral("ABC"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(reason, QString());
  EXPECT_EQ(s.desk.window(l.user).text, QStringLiteral("DEVUSER"));
  EXPECT_EQ(s.desk.window(l.password).text, QStringLiteral("Geheim-42"));
  const auto to_ok = s.sent_to(l.ok);
  ASSERT_EQ(to_ok.size(), 1u);
  EXPECT_TRUE(to_ok[0].posted);
  EXPECT_EQ(to_ok[0].msg, MESSAGE_BUTTON_CLICK);
  EXPECT_GE(s.clock.now(), 3.0);
  EXPECT_LT(s.clock.now(), 5.0);
  EXPECT_TRUE(s.log_bytes().isEmpty());
}

TEST(LogonFill, DisabledDefaultButtonFallsBackToOkCommand) {
  Scene s;
  LogonWindow l = s.add_logon(QStringLiteral("SAP"), s.sapshcut, 0.0);
  FakeWindow ok = s.desk.window(l.ok);
  ASSERT_TRUE(ok.enabled);
  // Replace the button by a disabled one; the fill then posts the OK command to the window.
  s.desk.close_window(l.ok);
  s.desk.add_window(
      {.parent = l.window, .cls = "Button", .text = "OK", .style = CHILD | STYLE_DEFAULT_BUTTON, .enabled = false});
  // The fake window closes after a confirmation, so a true result means the command was taken as
  // one.
  EXPECT_TRUE(s.fill(QString()).first);
  const auto to_window = s.sent_to(l.window);
  ASSERT_EQ(to_window.size(), 1u);
  EXPECT_EQ(to_window[0].msg, MESSAGE_COMMAND);
  EXPECT_EQ(to_window[0].wparam, COMMAND_OK);
  EXPECT_EQ(to_window[0].lparam, 0);
}

TEST(LogonFill, WindowThatStaysOpenIsReportedAfterFiveSeconds) {
  Scene s;
  s.add_logon(QStringLiteral("SAP ABC"), s.sapshcut, 1.0, std::nullopt);
  const auto [ok, reason] = s.fill(QStringLiteral("abc"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(reason, QStringLiteral("logon window did not close (password may be wrong)"));
  // 1.2 s of passes, 0.3 s pause, then 5 s of close wait.
  EXPECT_NEAR(s.clock.now(), 1.2 + 0.3 + 5.0, 0.31);
  // The log block is for windows not found; here one was found and filled.
  EXPECT_TRUE(s.log_bytes().isEmpty());
}

TEST(LogonFill, WindowHiddenAfterConfirmationCountsAsClosed) {
  // SAP GUI may hide its logon window instead of destroying it.
  Scene s;
  const LogonWindow l = s.add_logon(QStringLiteral("SAP"), s.sapshcut, 0.0, std::nullopt);
  // The confirmation is due well before 2 s for a window open from 0, so the hiding comes after
  // it. The fill must then end soon; waiting for the window to be destroyed would run past 5 s and
  // fail.
  s.desk.change_at(l.window, 2.0, [](FakeWindow& w) { w.visible = false; });
  EXPECT_EQ(s.fill(QString()), std::make_pair(true, QString()));
  EXPECT_LT(s.clock.now(), 3.0);
}

TEST(LogonFill, NothingFoundGivesReasonAndLogBlockAfterFortySeconds) {
  Scene s;
  const auto [ok, reason] = s.fill(QStringLiteral("ABC"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(reason, QStringLiteral("logon window not found (details: kelmarin_debug.log)"));
  // The fill uses its whole limit and may overrun it by less than half a second.
  EXPECT_GE(s.clock.now(), 40.0);
  EXPECT_LT(s.clock.now(), 40.5);
  EXPECT_EQ(s.log_bytes(), test::read_file(test::fixtures_dir() + "/launch/automation/fill_nothing_seen.log"));
}

TEST(LogonFill, LogBlockListsCandidatesWithoutEditContents) {
  Scene s;
  const ProcessId sapgui = s.desk.add_process(QStringLiteral("C:\\SAP\\sapgui.exe"));
  // Names the system but has no password field: examined, listed with its controls.
  const WindowHandle form =
      s.desk.add_window({.pid = sapgui, .cls = "SAP_FRONTEND_SESSION", .text = "ABC: note", .style = 0x14CF0000});
  s.desk.add_window({.parent = form, .cls = "Static", .text = "Client's \"100\"\tnew", .style = CHILD});
  s.desk.add_window({.parent = form, .cls = "Static", .text = "", .style = CHILD});
  // The control holds the very password, to prove that rich edit contents stay out of the log and
  // not just those of the class Edit.
  s.desk.add_window({.parent = form, .cls = "RichEdit20W", .text = "Geheim-42", .style = CHILD});
  s.desk.add_window({.parent = form, .cls = "Button", .text = "Don't", .style = 0xD0010001});
  // Mentions SAP without the system id: a candidate that is never examined.
  s.desk.add_window({.pid = sapgui, .cls = "#32770", .text = "SAP Logon 800", .style = DIALOG});
  // Neither: ignored. Closed before the deadline: no line.
  s.desk.add_window({.pid = sapgui, .cls = "Notepad", .text = "readme.txt", .style = DIALOG});
  s.desk.add_window({.pid = sapgui, .cls = "#32770", .text = "ABC gone", .style = DIALOG, .close_at = 10});
  EXPECT_FALSE(s.fill(QStringLiteral("abc")).first);
  const QByteArray log = s.log_bytes();
  EXPECT_EQ(log, test::read_file(test::fixtures_dir() + "/launch/automation/fill_candidates.log"));
  // Checked apart from the fixture, so a fixture that itself held the password could not hide a
  // leak.
  EXPECT_FALSE(log.contains("Geheim"));
}

TEST(LogonFill, PasswordGoesOnlyToWindowsOfSapPrograms) {
  struct Case {
    QString image;
    bool openable;
    bool filled;
  };
  // The file name after the last slash of either kind decides, in any letter case and as a whole:
  // fake-sap-logon.exe has similar words but is refused. A process whose image cannot be read is
  // refused too, even under the right name.
  const Case cases[] = {
      {"C:\\Program Files (x86)\\SAP\\FrontEnd\\SAPgui\\sapshcut.exe", true, true},
      {"C:\\SAP\\SAPGUI.EXE", true, true},
      {"C:/SAP/saplogon.exe", true, true},
      {"C:\\Tools\\fake-sap-logon.exe", true, false},
      {"C:\\Windows\\notepad.exe", true, false},
      {"C:\\SAP\\sapgui.exe", false, false},  // cannot be read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image.toStdString());
    Scene s;
    const ProcessId pid = s.desk.add_process(c.image, c.openable);
    // The title fits in each row, so the program alone decides.
    const LogonWindow l = s.add_logon(QStringLiteral("SAP Logon ABC"), pid, 2.0);
    const auto [ok, reason] = s.fill(QStringLiteral("ABC"));
    EXPECT_EQ(ok, c.filled);
    // One message means the text alone: the password field gets no length query first, as the user
    // field does.
    EXPECT_EQ(s.sent_to(l.password).size(), c.filled ? 1u : 0u);
    EXPECT_EQ(s.desk.window(l.password).text.isEmpty(), !c.filled);
    // A look-alike is still listed for the user to see.
    if (!c.filled) {
      EXPECT_TRUE(s.log_bytes().contains("[SAP Logon ABC]"));
    }
  }
}

TEST(LogonFill, TitleAndSnapshotDecideWhichWindowsAreExamined) {
  struct Case {
    QString sid, title;
    bool in_before, filled;
  };
  // With an id the title must contain it: "SAP Logon XYZ" names SAP but not ABC and is refused.
  // With an empty id even "Anmeldung" will do. The last row matches by title and is refused
  // because the window was in the snapshot.
  const Case cases[] = {
      {"ABC", "Logon abc (100)", false, true}, {"ABC", "SAP Logon XYZ", false, false},
      {"ABC", "Anmeldung", false, false},      {"", "Anmeldung", false, true},
      {"ABC", "SAP ABC", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.sid + " / " + c.title).toStdString());
    Scene s;
    const LogonWindow l = s.add_logon(c.title, s.sapshcut, 0.0);
    WindowSet before;
    if (c.in_before) before.insert(l.window);
    EXPECT_EQ(s.fill(c.sid, QStringLiteral("DEVUSER"), before).first, c.filled);
    EXPECT_EQ(s.desk.window(l.password).text.isEmpty(), !c.filled);
  }
}

TEST(LogonFill, UserFieldRules) {
  {  // a user name already there is kept
    Scene s;
    const LogonWindow l = s.add_logon(QStringLiteral("SAP"), s.sapshcut, 0.0);
    // The field is filled before the fill starts; DEVUSER must not overwrite it.
    s.desk.set_window_text(l.user, QStringLiteral("FROMCMD"));
    EXPECT_TRUE(s.fill(QString()).first);
    EXPECT_EQ(s.desk.window(l.user).text, QStringLiteral("FROMCMD"));
  }
  {  // without a user name no user field is touched
    Scene s;
    const LogonWindow l = s.add_logon(QStringLiteral("SAP"), s.sapshcut, 0.0);
    EXPECT_TRUE(s.fill(QString(), QString()).first);
    EXPECT_TRUE(s.sent_to(l.user).empty());
  }
  {  // two password fields: the first takes the password, the second counts as the user field;
     // a hidden edit control is not a field at all
    Scene s;
    FakeWindow w{.pid = s.sapshcut, .cls = "#32770", .text = "SAP", .style = DIALOG, .close_after_confirm = 1.0};
    const WindowHandle win = s.desk.add_window(w);
    // It stands first and has the password style, so a fill that counted hidden controls would put
    // the password here.
    const WindowHandle hidden =
        s.desk.add_window({.parent = win, .cls = "Edit", .style = 0x40000000 | STYLE_PASSWORD_EDIT, .visible = false});
    const WindowHandle pw1 = s.desk.add_window({.parent = win, .cls = "Edit", .style = CHILD | STYLE_PASSWORD_EDIT});
    const WindowHandle pw2 = s.desk.add_window({.parent = win, .cls = "Edit", .style = CHILD | STYLE_PASSWORD_EDIT});
    EXPECT_TRUE(s.fill(QString()).first);
    EXPECT_TRUE(s.sent_to(hidden).empty());
    EXPECT_EQ(s.desk.window(pw1).text, QStringLiteral("Geheim-42"));
    EXPECT_EQ(s.desk.window(pw2).text, QStringLiteral("DEVUSER"));
  }
}

TEST(LogonFill, SlowFieldsDelayButDoNotStopTheFill) {
  Scene s;
  const LogonWindow l = s.add_logon(QStringLiteral("SAP"), s.sapshcut, 0.0);
  // The normal user field has to go, or the fill could use it in place of the slow one.
  s.desk.close_window(l.user);
  // A user field that never answers: its length query times out, counts as empty, and the
  // user name is sent (and times out) too.
  const WindowHandle slow =
      s.desk.add_window({.parent = l.window, .cls = "Edit", .style = CHILD, .answer = Answer::Slow});
  EXPECT_TRUE(s.fill(QString()).first);
  const auto to_slow = s.sent_to(slow);
  ASSERT_EQ(to_slow.size(), 2u);
  EXPECT_EQ(to_slow[1].text, QStringLiteral("DEVUSER"));
  // The first test fills and closes within 2 s of the window's appearance, so about 4 of these 6 s
  // go to waiting on the two unanswered messages.
  EXPECT_GE(s.clock.now(), 6.0);
}
