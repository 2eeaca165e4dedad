// Typing into a real window of another process through the system's input injection.
#include "launch/keystroke_typing.h"
#include "launch/password_gen.h"
#include "platform/keyboard.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// The file's bytes once another process has written it; empty after `ms` without it.
// Reads are retried, since the writer's rename may still hold the file for a moment.
QByteArray wait_for_file(const QString& path, int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = f.readAll();
      if (!bytes.isEmpty()) return bytes;
    }
    if (deadline.hasExpired()) return {};
    QThread::msleep(50);
  }
}

// Ends the target process when the test leaves early.
struct KillOnExit {
  QProcess& p;
  ~KillOnExit() {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
};

}  // namespace

TEST(TypingWine, DeliversThePasswordExactly) {
  const QString dir = test::temp_dir();
  const QString out = dir + QStringLiteral("/typed.txt");
  const QString signal = dir + QStringLiteral("/stop");
  QString exe = test::test_tools_dir() + QStringLiteral("/fake_type_target");
  if (QFile::exists(exe + QStringLiteral(".exe"))) exe += QStringLiteral(".exe");
  QProcess target;
  target.start(exe, {out, signal, QStringLiteral("20000")});
  ASSERT_TRUE(target.waitForStarted(10000));
  KillOnExit guard{target};
  const QByteArray ready = wait_for_file(out + QStringLiteral(".ready"), 15000);
  ASSERT_FALSE(ready.isEmpty()) << "the target window never came up";
  const auto handle = ready.toULongLong();
  platform::bring_window_to_front(static_cast<std::uintptr_t>(handle));
  QThread::msleep(300);

  const QString pw = generate_password() + QStringLiteral("ğüşİ€");
  const TypeResult r = type_new_password(pw, [] { return true; });
  EXPECT_EQ(r, (TypeResult{true, ""})) << r.reason.toStdString();

  // Enter in the second field makes the target write and exit; the signal is the fallback.
  const bool ended_by_enter = target.waitForFinished(10000);
  EXPECT_TRUE(ended_by_enter) << "Enter never reached the second field";
  if (!ended_by_enter) {
    test::write_file(signal, "");
    target.waitForFinished(5000);
  }
  EXPECT_EQ(wait_for_file(out, 2000).toStdString(), (pw + QLatin1Char('\n') + pw).toStdString());
}
