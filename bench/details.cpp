// The details panel's share of a search keystroke for a large user: 10,000 landscape
// services and 2,000 own connections, every connection with 3 logins, shown offscreen at
// 1260 x 790. Measured in one run:
// - keystroke: from a key click into the search box (the list rebuilt for the new text,
//   the current connection shown again) to the end of a synchronous repaint of the window;
// - the hint choice and show_details of the shown pair, each alone.
// Goal: hint and show_details together take at most 10 % of the keystroke.
#include "data/config_store.h"
#include "data/records.h"
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/login_records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kelmarin;

namespace {

struct Shown : bench::LargeUserWindow {
  Shown() {
    // Every connection gets three logins (in memory only).
    ConfigStore& store = window->store();
    for (const ConnectionEntry& e : list->model().entries) {
      if (!logins(store, e.id).empty()) continue;
      Json& p = ensure_profile(store, e.id, e.name, e.sid);
      for (int i = 0; i < 2; ++i) p["logins"].push_back(new_login("EN"));
      for (Json& l : p["logins"]) l["user"] = "USER", l["client"] = "100";
    }
    list->refresh_list();
    QApplication::processEvents();
  }
};

using bench::ms_since;

void BM_SearchKeystroke(benchmark::State& state) {
  Shown& s = bench::made_once<Shown>();
  double key = 0, hint = 0, details = 0;
  int keys = 0, calls = 0;
  for (auto _ : state) {
    s.window->search->clear();
    s.list->refresh_list();
    s.window->search->setFocus();
    double iteration = 0;
    for (const char* c = "s04"; *c; ++c) {
      QElapsedTimer t;
      t.start();
      QTest::keyClick(s.window->search, *c);
      s.window->repaint();
      const double ms = ms_since(t);
      iteration += ms;
      key += ms;
      ++keys;
      // The two shares alone, on the state the keystroke left.
      for (int i = 0; i < 5; ++i) {
        t.restart();
        benchmark::DoNotOptimize(s.list->hint_key());
        hint += ms_since(t);
        t.restart();
        s.panel->show_details(s.list->current_id(), s.list->current_lid());
        details += ms_since(t);
        ++calls;
      }
    }
    state.SetIterationTime(iteration / 1000.0);
  }
  const double per_key = key / keys;
  const double share = (hint / calls + details / calls) / per_key;
  state.counters["keystroke_ms"] = per_key;
  state.counters["hint_ms"] = hint / calls;
  state.counters["show_details_ms"] = details / calls;
  state.counters["share"] = share;
  state.counters["goal_share"] = 0.10;
  s.window->search->clear();
  s.list->refresh_list();
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks<Shown>(argc, argv); }
