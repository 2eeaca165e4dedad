// The reachability row's share of moving through the list with the arrow keys: a large user
// (10,000 landscape services, 2,000 own connections) shown offscreen at 1260 x 790, the
// Down key pressed over 1,000 connection rows, each press showing its connection in the
// details panel. The same walk runs with reachability checks on and off, alternately in one
// run (the probe itself answers at once, so no network is touched and no worker waits).
// Reported: the walk's time with checks on as a ratio to the walk with checks off.
// Goal: at most 1.15.
#include "data/config_store.h"
#include "support/startup_fixture.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"
#include "ui/main/connection_tree.h"
#include "ui/main/connection_tree_model.h"
#include "ui/main/details_panel.h"
#include "ui/main/reach_row.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kelmarin;

namespace {

constexpr int kRows = 1000;

struct Shown : bench::LargeUserWindow {
  Shown() {
    panel->reach().probe = [](const QString&, int) { return false; };
    list->tree()->expandAll();
    QApplication::processEvents();
  }

  // Presses Down over `kRows` connection rows from the list's first connection; the time
  // in milliseconds.
  double walk(bool checks) {
    window->store().set_setting("reach_check", checks);
    QTreeView* tree = list->tree();
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    int moved = 0;
    for (int presses = 0; moved < kRows && presses < 20 * kRows; ++presses) {
      QTest::keyClick(tree, Qt::Key_Down);
      if (!tree->currentIndex().data(ConnectionTreeModel::ConnIdRole).toString().isEmpty()) ++moved;
    }
    QApplication::processEvents();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
  }
};

void BM_ArrowKeysWithReachChecks(benchmark::State& state) {
  Shown& s = bench::made_once<Shown>();
  double on = 0, off = 0;
  for (auto _ : state) {
    off += s.walk(false);
    const double ms = s.walk(true);
    on += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["off_ms"] = off / static_cast<double>(state.iterations());
  state.counters["on_ms"] = on / static_cast<double>(state.iterations());
  state.counters["ratio"] = on / off;
  state.counters["goal_ratio"] = 1.15;
}
BENCHMARK(BM_ArrowKeysWithReachChecks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks<Shown>(argc, argv); }
