// Start-up of the program for a large user (10,000 landscape services, 2,000 own
// connections with 3 logins each): the time from spawning the program until the first
// paint after its first start-up step has ended, and its peak resident set then. Each
// iteration runs a child process that builds the window as the program does; the floor is
// a child that shows a bare tree view on a plain item model of the same rows, measured in
// the same run. Goals: at most 250 ms (the step's fixed 100 ms included) and 80 MB.
#include "app/paths.h"
#include "support/fixture_model.h"
#include "support/startup_fixture.h"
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

// Reports the first paint of any widget once `armed` is set, after that paint has ended.
class FirstPaint : public QObject {
 public:
  bool armed = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (armed && !done_ && e->type() == QEvent::Paint) {
      done_ = true;
      QTimer::singleShot(0, [] {
        std::printf("VmHWM %ld\n", peak_rss_kb());
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool done_ = false;
};

int run_shell_child(int argc, char** argv) {
  QApplication app(argc, argv);
  (void)DATA_DIR();
  FirstPaint paint;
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

ChildResult run_child(const Fixture& fx, const char* kind) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("KELMARIN_DATA_DIR"), fx.data);
  env.insert(QStringLiteral("APPDATA"), fx.roaming);
  p.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(kind)});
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

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--child") {
    if (std::string_view(argv[2]) == "shell") return run_shell_child(argc, argv);
    return run_floor_child(argc, argv);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
