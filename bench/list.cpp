// The connection list of a large user (10,000 landscape services, 2,000 own connections
// with 3 logins each), shown offscreen at 1260 x 790:
// - rebuild: refresh_list without a search and a synchronous repaint, against the floor of
//   a QStandardItemModel with the same rows (parents, five texts) on a shown QTreeView of
//   the same size, the same rows expanded, the same repaint. Goals: <= 30 ms, <= 2x floor.
// - keystroke: from a key click into the search box to the end of the repaint (the event
//   loop runs between two keys), for every
//   letter of a word found nearly everywhere, of one found in about 1 % and of one found
//   nowhere; the slowest against 16 ms and against the bare fill of the rows it shows.
// - reload_landscape: read, merge and rebuild, reported apart.
#include "app/paths.h"
#include "data/config_store.h"
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"
#include "ui/main/profile_logins.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace kelmarin;

namespace {

struct Shown {
  std::unique_ptr<BrenvikApp> window;
  ConnectionList* list = nullptr;
  QTreeView* tree = nullptr;
  // The floor's view, of the tree's size.
  QStandardItemModel floor_model;
  QTreeView floor_view;

  Shown() {
    window = bench::shown_window();
    list = window->parts().list.get();
    tree = list->tree();
    floor_view.setModel(&floor_model);
    floor_view.setUniformRowHeights(true);
    floor_view.resize(tree->size());
    floor_view.show();
    QApplication::processEvents();
  }
};

Shown& shown() { return bench::made_once<Shown>(); }

using bench::ms_since;

// The rows of the list put into the plain model, then the same rows opened and one repaint.
// Freeing the rows of the last fill is not timed, as the list frees the rows a rebuild
// replaced only once the event loop is back.
double floor_fill_ms(Shown& s, const ListRows& rows) {
  s.floor_model.clear();
  QElapsedTimer t;
  t.start();
  s.floor_model.setColumnCount(5);
  std::vector<QStandardItem*> items(rows.rows.size());
  QList<QList<QStandardItem*>> roots;
  for (size_t i = 0; i < rows.rows.size(); ++i) {
    const ListRow& r = rows.rows[i];
    QList<QStandardItem*> line{new QStandardItem(r.text())};
    for (const QString& v : r.values()) line << new QStandardItem(v);
    items[i] = line.front();
    // Children go into parents not yet in the model, which costs no signal per row.
    if (r.parent < 0) roots << line;
    else items[static_cast<size_t>(r.parent)]->appendRow(line);
  }
  for (const auto& line : roots) s.floor_model.appendRow(line);
  for (size_t i = 0; i < rows.rows.size(); ++i)
    if (rows.rows[i].open && !rows.rows[i].children.empty()) s.floor_view.expand(items[i]->index());
  s.floor_view.repaint();
  return ms_since(t);
}

void BM_Rebuild(benchmark::State& state) {
  Shown& s = shown();
  s.window->search->clear();
  s.list->refresh_list();
  double total = 0, floor = 0, worst = 0, rows_only = 0, drop = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    s.list->refresh_list();
    s.tree->repaint();
    const double ms = ms_since(t);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    worst = std::max(worst, ms);
    floor += floor_fill_ms(s, s.list->rows());
    t.restart();
    const ConfigStore& store = s.window->store();
    const ProfileIndex profiles(store.profiles());
    const Json colours = store.get_setting(QStringLiteral("folder_colors"), Json::object());
    ListRows rows = build_list_rows({s.list->model(), store.profiles(), profiles, colours, s.list->open_iids(), {}});
    rows_only += ms_since(t);
    t.restart();
    { ListRows gone = std::move(rows); }
    drop += ms_since(t);
  }
  state.counters["rows_only_ms"] = rows_only / static_cast<double>(state.iterations());
  state.counters["drop_ms"] = drop / static_cast<double>(state.iterations());
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(s.list->rows().rows.size());
  state.counters["rebuild_ms"] = total / n;
  state.counters["worst_ms"] = worst;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = total / floor;
  state.counters["goal_ms"] = 30;
  state.counters["goal_ratio"] = 2;
}
BENCHMARK(BM_Rebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Every letter of `word` typed into an empty search box; the slowest keystroke.
void BM_Keystroke(benchmark::State& state, const char* word) {
  Shown& s = shown();
  double slowest = 0, slowest_floor = 0, slowest_rows = 0, between = 0;
  for (auto _ : state) {
    s.window->search->clear();
    s.list->refresh_list();
    s.window->search->setFocus();
    double iteration = 0;
    for (const char* c = word; *c; ++c) {
      // Between two keys the event loop runs, as it does while a user types: it frees the
      // rows the last rebuild replaced. Reported beside the keystroke (from the second key
      // on, after one of ours), not hidden.
      QElapsedTimer t;
      t.start();
      QApplication::processEvents();
      if (c != word) between = std::max(between, ms_since(t));
      t.restart();
      QTest::keyClick(s.window->search, *c);
      s.tree->repaint();
      const double ms = ms_since(t);
      iteration = std::max(iteration, ms);
      if (ms > slowest) {
        slowest = ms;
        slowest_rows = static_cast<double>(s.list->rows().rows.size());
        slowest_floor = floor_fill_ms(s, s.list->rows());
      }
    }
    state.SetIterationTime(iteration / 1000.0);
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["rows_shown"] = slowest_rows;
  state.counters["floor_ms"] = slowest_floor;
  state.counters["ratio"] = slowest / std::max(slowest_floor, 1e-3);
  state.counters["goal_ms"] = 16;
  state.counters["between_keys_ms"] = between;
  s.window->search->clear();
  s.list->refresh_list();
}
BENCHMARK_CAPTURE(BM_Keystroke, nearly_every_name, "system")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Keystroke, about_one_percent, "s04")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Keystroke, nowhere, "zqx")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReloadLandscape(benchmark::State& state) {
  Shown& s = shown();
  s.window->search->clear();
  ConfigStore& store = s.window->store();
  const std::optional<QString> path = DEFAULT_LANDSCAPE();
  double read = 0, merge = 0, rebuild = 0, whole = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const LandscapeLoad load = load_landscape(path);
    read += ms_since(t);
    t.restart();
    const ConnectionModel m = build_connection_model(&*load.read, store.connections());
    merge += ms_since(t);
    t.restart();
    s.list->refresh_list();
    s.tree->repaint();
    rebuild += ms_since(t);
    t.restart();
    s.list->reload_landscape();
    s.tree->repaint();
    const double ms = ms_since(t);
    whole += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = read / n;
  state.counters["merge_ms"] = merge / n;
  state.counters["rebuild_ms"] = rebuild / n;
  state.counters["reload_ms"] = whole / n;
}
BENCHMARK(BM_ReloadLandscape)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  bench::use_large_user();
  return bench::run_widget_benchmarks<Shown>(argc, argv);
}
