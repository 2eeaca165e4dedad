// Start-up of the program for a large user (10,000 landscape services, 2,000 own
// connections with 3 logins each): the time from spawning the program until the first
// paint after its first start-up step has ended, and its peak resident set then. Each
// iteration runs a child process that builds the window as the program does; the floor is
// a child that shows a bare tree view on a plain item model of the same rows, measured in
// the same run. Goals: at most 250 ms (the step's fixed 100 ms included) and 80 MB.
//
// A new user's first start: the time until the welcome has painted, against the first paint
// after the first step of the same run plus the fixed 200 ms before the second step. Goal:
// at most 1.1 times that, so the welcome itself adds little to the wait the steps impose.
#include "app/paths.h"
#include "support/fixture_model.h"
#include "support/startup_fixture.h"
#include "ui/first_run/welcome_dialog.h"
#include "ui/main/brenvik_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace kelmarin;

namespace {

// Peak resident set of this process in kB, from the kernel's own account.
long peak_rss_kb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Prints `word` and the peak resident set once the paint under way has ended; the last
// report ends the process.
void report_after_paint(const char* word, bool last) {
  QTimer::singleShot(0, [word, last] {
    std::printf("%s %ld\n", word, peak_rss_kb());
    std::fflush(stdout);
    if (last) std::_Exit(0);
  });
}

// Reports the first paint of any widget once `armed` is set, after that paint has ended.
class FirstPaint : public QObject {
 public:
  bool armed = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (armed && !done_ && e->type() == QEvent::Paint) {
      done_ = true;
      report_after_paint("VmHWM", true);
    }
    return false;
  }

 private:
  bool done_ = false;
};

// A new user's start: "paint" once the first paint after the first step has ended, then
// "welcome" once the welcome has painted, which ends the process.
class WelcomePaint : public QObject {
 public:
  bool armed = false;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!armed || e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    if (!painted_) {
      painted_ = true;
      report_after_paint("paint", false);
    }
    if (!welcomed_ && qobject_cast<WelcomeDialog*>(static_cast<QWidget*>(watched)->window())) {
      welcomed_ = true;
      report_after_paint("welcome", true);
    }
    return false;
  }

 private:
  bool painted_ = false;
  bool welcomed_ = false;
};

// Builds the window as the program does; `Paint` is armed once the first start-up step has ended.
template <class Paint>
int run_window_child(int argc, char** argv) {
  QApplication app(argc, argv);
  (void)DATA_DIR();
  Paint paint;
  app.installEventFilter(&paint);
  BrenvikApp window;
  QObject::connect(&window, &BrenvikApp::startup_step_finished, [&](int step) {
    if (step == 1) {
      paint.armed = true;
      window.update();  // in case the step changed nothing that shows
    }
  });
  window.show();
  return app.exec();
}

int run_floor_child(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint paint;
  paint.armed = true;
  app.installEventFilter(&paint);
  QStandardItemModel model;
  bench::fill_fixture_model(model);
  QTreeView tree;
  tree.setModel(&model);
  tree.resize(1260, 790);
  tree.show();
  return app.exec();
}

using Fixture = bench::FixtureDirs;

struct ChildResult {
  double ms = 0;
  double mb = 0;
};

// Spawns this program as a child of the given kind on the fixture; the clock runs from the spawn.
QElapsedTimer start_child(QProcess& p, const Fixture& fx, const char* kind) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("KELMARIN_DATA_DIR"), fx.data);
  env.insert(QStringLiteral("APPDATA"), fx.roaming);
  p.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(kind)});
  return clock;
}

ChildResult run_child(const Fixture& fx, const char* kind) {
  QProcess p;
  const QElapsedTimer clock = start_child(p, fx, kind);
  QByteArray out;
  while (!out.contains('\n') && p.waitForReadyRead(30000)) out += p.readAllStandardOutput();
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  p.kill();
  p.waitForFinished();
  const QList<QByteArray> parts = out.trimmed().split(' ');
  if (parts.size() != 2 || parts[0] != "VmHWM") {
    std::fprintf(stderr, "child %s said: %s %s\n", kind, out.constData(), p.readAllStandardError().constData());
    std::abort();
  }
  return {ms, parts[1].toDouble() / 1024.0};
}

void BM_StartupToFirstPaint(benchmark::State& state) {
  static const Fixture fx;
  double shell_ms = 0, floor_ms = 0, shell_mb = 0, floor_mb = 0;
  for (auto _ : state) {
    const ChildResult floor = run_child(fx, "floor");
    const ChildResult shell = run_child(fx, "shell");
    state.SetIterationTime(shell.ms / 1000.0);
    shell_ms += shell.ms;
    floor_ms += floor.ms;
    shell_mb = std::max(shell_mb, shell.mb);
    floor_mb = std::max(floor_mb, floor.mb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["shell_ms"] = shell_ms / n;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["ratio"] = shell_ms / floor_ms;
  state.counters["shell_MB"] = shell_mb;
  state.counters["floor_MB"] = floor_mb;
  state.counters["mem_ratio"] = shell_mb / floor_mb;
  state.counters["goal_ms"] = 250;
  state.counters["goal_MB"] = 80;
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Spawns a first-start child and notes when each of its two lines arrives.
struct FirstStartResult {
  double paint_ms = 0;
  double welcome_ms = 0;
  double mb = 0;
};

FirstStartResult run_first_start(const Fixture& fx) {
  QProcess p;
  const QElapsedTimer clock = start_child(p, fx, "first-start");
  FirstStartResult r;
  QByteArray out;
  bool welcomed = false;
  while (!welcomed && p.waitForReadyRead(30000)) {
    out += p.readAllStandardOutput();
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (r.paint_ms == 0 && out.contains("paint ")) r.paint_ms = now;
    if (const qsizetype at = out.indexOf("welcome "); at >= 0 && out.indexOf('\n', at) > at) {
      r.welcome_ms = now;
      r.mb = out.mid(at + 8, out.indexOf('\n', at) - at - 8).trimmed().toDouble() / 1024.0;
      welcomed = true;
    }
  }
  p.kill();
  p.waitForFinished();
  if (!welcomed || r.paint_ms == 0) {
    std::fprintf(stderr, "first-start child said: %s %s\n", out.constData(), p.readAllStandardError().constData());
    std::abort();
  }
  return r;
}

void BM_FirstStartWelcome(benchmark::State& state) {
  static const Fixture fx(bench::FixtureSize{.first_start = true});
  double welcome_ms = 0, floor_ms = 0, mb = 0;
  for (auto _ : state) {
    const FirstStartResult r = run_first_start(fx);
    state.SetIterationTime(r.welcome_ms / 1000.0);
    welcome_ms += r.welcome_ms;
    floor_ms += r.paint_ms + 200.0;  // the second step's fixed wait
    mb = std::max(mb, r.mb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["welcome_ms"] = welcome_ms / n;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["ratio"] = welcome_ms / floor_ms;
  state.counters["welcome_MB"] = mb;
  state.counters["goal_ratio"] = 1.1;
}
BENCHMARK(BM_FirstStartWelcome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--child") {
    if (std::string_view(argv[2]) == "shell") return run_window_child<FirstPaint>(argc, argv);
    if (std::string_view(argv[2]) == "first-start") return run_window_child<WelcomePaint>(argc, argv);
    return run_floor_child(argc, argv);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
