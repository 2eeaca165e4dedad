// The whole window built anew (a change of language, theme or density) for a large user
// (10,000 landscape services, 2,000 own connections with 3 logins each), shown offscreen
// at 1260 x 790 with every folder opened and then a search shown: rebuild_ui up to the old
// widgets deleted and the new window painted, against the floor of reload_landscape of
// the same data and the same repaint in the same run (the rebuild only adds tearing down
// and building widgets). Goal: <= 2x the floor.
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"

#include <QElapsedTimer>
#include <QLineEdit>

using namespace kelmarin;

namespace {

using bench::ms_since;

void BM_RebuildUi(benchmark::State& state) {
  BrenvikApp w;
  bench::show_through_first_step(w);
  w.parts().list->expand_all();
  // Found in about 1 % of the connections: the search shows a few hundred rows.
  w.search->setText(QStringLiteral("s04"));
  w.parts().list->search_edited(w.search->text());
  double total = 0, floor = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    w.rebuild_ui();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.repaint();
    const double ms = ms_since(t);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    t.restart();
    w.parts().list->reload_landscape();
    w.repaint();
    floor += ms_since(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(w.parts().list->rows().rows.size());
  state.counters["rebuild_ms"] = total / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = total / floor;
  state.counters["goal_ratio"] = 2;
}
BENCHMARK(BM_RebuildUi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  bench::use_large_user();
  return bench::run_widget_benchmarks(argc, argv);
}
