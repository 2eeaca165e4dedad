// A press in the list's star column for a user of 10,000 landscape connections, shown
// offscreen at 1260 x 790: from the mouse press to the end of a synchronous repaint of the
// window (the flag stored, the data file saved, the list rebuilt and the panel refilled).
// Floor, in the same run: the save and the list rebuild alone, with the same repaint.
// Goal: the press takes at most 1.1 times the floor.
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"
#include "ui/main/connection_tree.h"
#include "ui/main/list_rows.h"
#include "ui/main/status_line.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kelmarin;

namespace {

struct Shown {
  std::unique_ptr<BrenvikApp> window;
  ConnectionList* list = nullptr;

  Shown() {
    bench::FixtureSize size;
    size.own = 0;
    static const bench::FixtureDirs fx(size);
    bench::use_fixture(fx);
    window = bench::shown_window();
    list = window->parts().list.get();
    // The first folders open, so connection rows are in view (rebuilds keep them open).
    ConnectionTree* tree = list->tree();
    QModelIndex at = tree->model()->index(0, 0);
    for (int depth = 0; depth < 3 && at.isValid(); ++depth) {
      tree->expand(at);
      at = tree->model()->index(0, 0, at);
    }
    QApplication::processEvents();
  }

  // The centre of the star cell of the first connection row in view.
  QPoint star_cell() {
    ConnectionTree* tree = list->tree();
    const int x = tree->header()->sectionViewportPosition(1 + ColFav) + tree->header()->sectionSize(1 + ColFav) / 2;
    for (int y = 2; y < tree->viewport()->height(); y += 4) {
      const QModelIndex at = tree->indexAt(QPoint(x, y));
      const ListRow* r = list->tree_model().row_at(at);
      if (r && r->mapped() && !r->lid()) {
        return tree->visualRect(at).center();
      }
    }
    return {};
  }
};

using bench::ms_since;

void BM_StarPress(benchmark::State& state) {
  Shown& s = bench::made_once<Shown>();
  // One press before timing: the first one also makes the connection current and fills the
  // panel for it, which every later press of the same star finds done.
  QTest::mouseClick(s.list->tree()->viewport(), Qt::LeftButton, {}, s.star_cell());
  s.window->repaint();
  double press = 0, floor = 0;
  int n = 0;
  for (auto _ : state) {
    const QPoint at = s.star_cell();
    const QString before = s.window->status_line().text();
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(s.list->tree()->viewport(), Qt::LeftButton, {}, at);
    s.window->repaint();
    const double ms = ms_since(t);
    press += ms;
    // Every press must have toggled a favourite, or the figure means nothing.
    if (s.window->status_line().text() == before) state.SkipWithError("the press toggled nothing");
    t.restart();
    s.window->persist();
    s.list->refresh_list();
    s.window->repaint();
    floor += ms_since(t);
    ++n;
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["press_ms"] = press / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = press / floor;
  state.counters["goal_ratio"] = 1.1;
}
BENCHMARK(BM_StarPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks<Shown>(argc, argv); }
