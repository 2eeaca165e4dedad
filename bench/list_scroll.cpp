// Scrolling the connection list of a large user (the start-up fixture: 10,000 landscape
// services, 2,000 own connections) with every folder open, in a 1260 x 790 window: from top
// to bottom a page at a time, then a wheel notch at a time, each step followed by a
// synchronous repaint of the list and timed. Goal: every frame under 16 ms, also at
// QT_SCALE_FACTOR=2. The floor is the same sweep over a bare tree view on a plain item
// model of the same rows, measured in the same run; the slowest frame is given as a ratio.
#include "support/fixture_model.h"
#include "support/startup_fixture.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"
#include "ui/main/shell_parts.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace kelmarin;

namespace {

struct Sweep {
  double slowest_ms = 0;
  double total_ms = 0;
  int frames = 0;
  void add(double ms) {
    slowest_ms = std::max(slowest_ms, ms);
    total_ms += ms;
    ++frames;
  }
};

double timed_repaint(QTreeView* tree, const std::function<void()>& step) {
  QElapsedTimer clock;
  clock.start();
  step();
  tree->viewport()->repaint();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Top to bottom a page at a time.
Sweep page_sweep(QTreeView* tree) {
  QScrollBar* bar = tree->verticalScrollBar();
  bar->setValue(0);
  Sweep s;
  while (bar->value() < bar->maximum())
    s.add(timed_repaint(tree, [bar] { bar->setValue(bar->value() + bar->pageStep()); }));
  return s;
}

// Top to bottom a wheel notch at a time, as the wheel reaches the list.
Sweep wheel_sweep(QTreeView* tree) {
  QScrollBar* bar = tree->verticalScrollBar();
  bar->setValue(0);
  QWidget* vp = tree->viewport();
  const QPointF pos = vp->rect().center();
  Sweep s;
  while (bar->value() < bar->maximum()) {
    s.add(timed_repaint(tree, [&] {
      QWheelEvent e(pos, vp->mapToGlobal(pos), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QApplication::sendEvent(vp, &e);
    }));
  }
  return s;
}

// The program's window on the fixture, started, with every folder open.
struct Program {
  bench::FixtureDirs fx;
  std::unique_ptr<BrenvikApp> window;
  QTreeView* tree = nullptr;

  Program() {
    bench::use_fixture(fx);
    window = std::make_unique<BrenvikApp>();
    window->resize(1260, 790);
    window->show();
    bool started = false;
    QObject::connect(window.get(), &BrenvikApp::startup_step_finished,
                     [&](int step) { started = started || step == 1; });
    QElapsedTimer wait;
    wait.start();
    while (!started && wait.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ConnectionList& list = *window->parts().list;
    list.expand_all();
    tree = list.tree();
    QApplication::processEvents();
  }
};

// A bare tree view on a plain model of the same rows, every folder open.
struct Floor {
  QStandardItemModel model;
  QTreeView tree;

  Floor() {
    bench::fill_fixture_model(model);
    tree.setModel(&model);
    tree.setUniformRowHeights(true);
    tree.resize(1260, 790);
    tree.expandAll();
    tree.show();
    QApplication::processEvents();
  }
};

// Made once for both sweeps and kept until the process ends (after the application).
Program& program() {
  static auto* p = new Program;
  return *p;
}
Floor& floor_view() {
  static auto* f = new Floor;
  return *f;
}

void report(benchmark::State& state, const Sweep& list, const Sweep& floor) {
  state.counters["slowest_ms"] = list.slowest_ms;
  state.counters["mean_ms"] = list.total_ms / std::max(1, list.frames);
  state.counters["frames"] = list.frames;
  state.counters["floor_slowest_ms"] = floor.slowest_ms;
  state.counters["ratio"] = list.slowest_ms / floor.slowest_ms;
  state.counters["goal_ms"] = 16;
}

// Both views through one sweep; the list's total time is the iteration's.
void run_sweep(benchmark::State& state, Sweep (*sweep)(QTreeView*)) {
  for (auto _ : state) {
    const Sweep f = sweep(&floor_view().tree);
    const Sweep l = sweep(program().tree);
    state.SetIterationTime(l.total_ms / 1000.0);
    report(state, l, f);
  }
}

void BM_ListScrollPages(benchmark::State& state) { run_sweep(state, page_sweep); }
BENCHMARK(BM_ListScrollPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListScrollWheel(benchmark::State& state) { run_sweep(state, wheel_sweep); }
BENCHMARK(BM_ListScrollWheel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks(argc, argv); }
