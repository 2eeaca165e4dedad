// The real program, started as a user starts it, driven with the system's own key input:
// the connection's name typed into the search box and Enter log on through the fake SAP
// GUI, and the outcome lands in the data file.
#include "sap_world.h"

#include "platform/top_windows.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <windows.h>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

void send(std::vector<INPUT> in) {
  ASSERT_EQ(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)), in.size());
}
INPUT key(WORD vk, bool up) {
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = vk;
  i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return i;
}
void press(WORD vk) { send({key(vk, false), key(vk, true)}); }
void type_text(const QString& text) {
  for (const QChar c : text) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wScan = c.unicode();
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags |= KEYEVENTF_KEYUP;
    send({down, up});
    QTest::qWait(10);
  }
}

// kelmarin.exe on the world's data folder; closed and awaited at the end.
struct RunningProgram {
  QProcess p;
  platform::TopWindow window;

  explicit RunningProgram(const SapWorld& world) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KELMARIN_DATA_DIR", QDir::toNativeSeparators(world.data));
    // An empty roaming folder: SAP Logon's own landscape of this prefix plays no part.
    const QString roaming = world.root + "/roaming";
    QDir().mkpath(roaming);
    env.insert("APPDATA", QDir::toNativeSeparators(roaming));
    p.setProcessEnvironment(env);
    p.start(kelmarin_exe(), {});
    EXPECT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();
    wait_until(
        [this] {
          for (const auto& w : platform::top_level_windows())
            if (w.process_id == p.processId() && w.visible && w.title == "Kelmarin") window = w;
          return window.handle != 0;
        },
        60000);
  }
  ~RunningProgram() {
    if (p.state() == QProcess::NotRunning) return;
    if (window.handle) platform::request_close(window.handle);
    if (!p.waitForFinished(30000)) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
  HWND hwnd() const { return reinterpret_cast<HWND>(window.handle); }

  // Brings the window to the front, then Ctrl+F, the text and Enter, as keys of the system.
  void search_and_enter(const QString& text) {
    SetForegroundWindow(hwnd());
    ASSERT_TRUE(wait_until([this] { return GetForegroundWindow() == hwnd(); }, 5000));
    QTest::qWait(300);
    send({key(VK_CONTROL, false), key('F', false), key('F', true), key(VK_CONTROL, true)});
    QTest::qWait(100);
    type_text(text);
    QTest::qWait(300);  // the search filters the list as it is typed
    press(VK_RETURN);
  }
  // The program's window as the screen shows it, brought to the front first (a window of
  // another process reads back black when grabbed by its handle).
  void save_shot(const QString& file) {
    SetForegroundWindow(hwnd());
    QTest::qWait(700);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(hwnd(), &r));
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, r.left, r.top, r.right - r.left, r.bottom - r.top);
    EXPECT_TRUE(shot.save(screenshot_dir() + "/" + file));
  }
  void close() {
    ASSERT_TRUE(platform::request_close(window.handle));
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }
};

void expect_start_stamps(const QJsonObject& login) {
  EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")
                  .match(login["last_connected"].toString())
                  .hasMatch())
      << login["last_connected"].toString().toStdString();
  EXPECT_TRUE(is_iso_seconds(login["last_ts"].toString())) << login["last_ts"].toString().toStdString();
}

// The world with a server that answers and the fake acting out `scenario`, and the
// program started on it.
struct ProgramConnect : ::testing::Test {
  void start(const QJsonObject& scenario) {
    world.scenario(scenario);
    world.write_data("auto");
    world.serve();
    program = std::make_unique<RunningProgram>(world);
    ASSERT_NE(program->window.handle, 0u) << "no window titled Kelmarin";
  }
  void TearDown() override { program.reset(); }
  SapWorld world;
  std::unique_ptr<RunningProgram> program;
};

}  // namespace

TEST_F(ProgramConnect, SearchAndEnterLogsOnThroughTheLogonWindow) {
  ASSERT_NO_FATAL_FAILURE(start({}));
  program->search_and_enter(kName);
  ASSERT_TRUE(wait_until([&] { return !world.fake_received().isEmpty(); }, 30000))
      << "the fake's logon form was never confirmed\n"
      << world.log_bytes().toStdString();
  EXPECT_EQ(world.fake_received()["user"].toString(), kUser);
  EXPECT_EQ(world.fake_received()["password"].toString(), world.password);
  // The logon form takes the password; the command line never does.
  const QJsonObject args = world.fake_args();
  EXPECT_EQ(args["args"].toVariant().toStringList(),
            QStringList({"-system=" + kSid, "-sysname=" + kName, "-client=100", "-user=" + kUser, "-language=EN"}));
  EXPECT_FALSE(args["raw"].toString().contains(world.password));

  // With windows maximised the watch arranges for a few seconds before it judges.
  EXPECT_TRUE(wait_until([&] { return world.log_bytes().contains("watch SID=E2E -> ok"); }, 30000))
      << world.log_bytes().toStdString();
  QTest::qWait(500);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(shot.save(screenshot_dir() + "/e2e_connect_desktop.png"));
  world.close_sap_windows();
  program->save_shot("e2e_connect_program.png");
  program->close();

  const QJsonObject login = world.login_on_disk();
  expect_start_stamps(login);
  EXPECT_FALSE(login.contains("last_fail_ts"));
  EXPECT_EQ(cred_get(pw_key(kCid, kLid)), world.password);
  EXPECT_EQ(world.files_with_password(), QStringList());
}

// The watch needs its full 25 seconds to call a logon failed, so this run is left to
// tools/wine-e2e.sh unless KELMARIN_E2E_LONG is set.
TEST_F(ProgramConnect, SessionThatStaysSapLeavesTheFailureMark) {
  if (qEnvironmentVariableIsEmpty("KELMARIN_E2E_LONG")) GTEST_SKIP() << "long run: set KELMARIN_E2E_LONG";
  ASSERT_NO_FATAL_FAILURE(start({{"session_title", "SAP"}}));
  program->search_and_enter(kName);
  ASSERT_TRUE(wait_until([&] { return !world.fake_received().isEmpty(); }, 30000)) << world.log_bytes().toStdString();
  EXPECT_TRUE(wait_until([&] { return world.login_on_disk().contains("last_fail_ts"); }, 45000))
      << world.log_bytes().toStdString();
  world.close_sap_windows();
  program->save_shot("e2e_logon_failed.png");
  program->close();

  const QJsonObject login = world.login_on_disk();
  expect_start_stamps(login);
  EXPECT_TRUE(is_iso_seconds(login["last_fail_ts"].toString()));
  EXPECT_TRUE(world.log_bytes().contains("watch SID=E2E -> fail"));
  EXPECT_EQ(cred_get(pw_key(kCid, kLid)), world.password);
  EXPECT_EQ(world.files_with_password(), QStringList());
}
