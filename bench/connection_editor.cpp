// The editor of own connections for a large user (10,000 landscape services, 2,000 own
// connections with 3 logins each), shown offscreen at 1260 x 790: from opening the editor,
// through filling name, system id and host and Save, to the new connection selected in the
// list and the editor gone; against the floor of reload_landscape and select_conn of the
// same connection in the same run (what Save must do anyway to show it). Goal: <= 1.2x.
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/connection_list.h"

#include <QElapsedTimer>
#include <QLineEdit>

using namespace kelmarin;

namespace {

using bench::ms_since;

void BM_SaveNewConnection(benchmark::State& state) {
  BrenvikApp w;
  bench::show_through_first_step(w);
  ConnectionList& list = *w.parts().list;
  double total = 0, floor = 0;
  int n = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto* d = new ConnectionDialog(w);
    d->open();
    d->e_name->setText(QStringLiteral("Bench %1").arg(++n));
    d->e_sid->setText(QStringLiteral("BEN"));
    d->e_host->setText(QStringLiteral("10.1.2.3"));
    d->save();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double ms = ms_since(t);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    const QString id = list.current_id().value_or(QString());
    if (id.isEmpty()) state.SkipWithError("the new connection is not current");
    t.restart();
    list.reload_landscape();
    list.select_conn(id);
    floor += ms_since(t);
  }
  state.counters["editor_ms"] = total / static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor / static_cast<double>(state.iterations());
  state.counters["ratio"] = total / floor;
  state.counters["goal_ratio"] = 1.2;
}
BENCHMARK(BM_SaveNewConnection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  bench::use_large_user();
  return bench::run_widget_benchmarks(argc, argv);
}
