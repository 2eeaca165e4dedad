// Packages of a large user (8,000 landscape services and 2,000 own connections with 3
// logins each: 10,000 connections), in the window shown offscreen:
// - export of everything (entries, document, file) against write_export of that same
//   document. Goal: <= 2x.
// - apply_import of all 10,000 entries (merged into the known connections) against one
//   persist plus one reload_landscape. Goal: <= 1.5x.
// - opening ImportDialog on the 10,000 entries and its first paint against a bare
//   QStandardItemModel of the same checkable rows on a shown QListView. Goal: <= 3x.
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "transfer/package_file.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_list.h"
#include "ui/main/packages.h"
#include "ui/transfer/import_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kelmarin;

namespace {

const bench::FixtureSize kSize{.services = 8000, .own = 2000};

// The window is made on the first call and shared by the benchmarks, so what one of them changes
// in it is there for the next.
BrenvikApp& window() {
  std::unique_ptr<BrenvikApp>& w = bench::held<BrenvikApp>();
  if (!w) w = bench::shown_window();
  return *w;
}

using bench::ms_since;

QStringList all_ids(BrenvikApp& w) { return conns_under(w.parts().list->model(), {}); }

// Stops at the document in memory. The caller writes the file itself, which lets the export
// benchmark time that step alone as its floor.
ExportDocument everything(BrenvikApp& w) {
  const ExportContent all{true, true, true, true};
  return build_export(w.parts().packages->build_export_entries(all_ids(w), {}, all));
}

void BM_ExportEverything(benchmark::State& state) {
  BrenvikApp& w = window();
  QTemporaryDir dir;
  const QString file = dir.filePath("all.kelmarin");
  double total = 0, floor = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const ExportDocument doc = everything(w);
    write_export(file, doc);
    const double ms = ms_since(t);
    // The library wants seconds: 250 ms is passed as 0.25. Only this value enters the reported
    // time, so the floor work that follows in the same iteration stays out of it.
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    t.restart();
    write_export(file, doc);
    floor += ms_since(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(all_ids(w).size());
  state.counters["export_ms"] = total / n;
  state.counters["floor_ms"] = floor / n;
  // Both sums cover the same iterations, so their ratio equals that of the means: 600 / 400 is
  // 1.5, as is 120 / 80.
  state.counters["ratio"] = total / floor;
  state.counters["goal_ratio"] = 2;
}
BENCHMARK(BM_ExportEverything)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ApplyImport(benchmark::State& state) {
  BrenvikApp& w = window();
  // The document comes from this same window, so its entries meet connections the window already
  // has and the import has something to merge with.
  const ExportDocument doc = everything(w);
  // Indexes into doc.connections; 0 to size - 1 chooses every entry.
  std::vector<int> chosen(doc.connections.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = static_cast<int>(i);
  double total = 0, floor = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const ImportResult r = w.parts().packages->apply_import(doc, chosen, {}, POLICY_MERGE);
    const double ms = ms_since(t);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    benchmark::DoNotOptimize(r.updated);
    t.restart();
    w.persist();
    w.parts().list->reload_landscape();
    floor += ms_since(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(chosen.size());
  state.counters["apply_ms"] = total / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = total / floor;
  state.counters["goal_ratio"] = 1.5;
}
// Eight rounds: with three, one slow round on a busy machine moved the ratio by a tenth.
BENCHMARK(BM_ApplyImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_OpenImportDialog(benchmark::State& state) {
  BrenvikApp& w = window();
  const ExportDocument doc = everything(w);
  const IdentityIndex known = w.parts().packages->identity_index();
  double total = 0, floor = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    {
      ImportTarget target;
      // A copy, since known is needed again for the floor's rows and the next round. It is made
      // inside the timed span.
      target.known = known;
      auto* d = new ImportDialog(&w, doc, "all.kelmarin", false, std::move(target));
      d->show();
      // show() may leave the painting to the event loop; repaint() forces it now, so that it falls
      // inside the timed span.
      d->list->repaint();
      const double ms = ms_since(t);
      state.SetIterationTime(ms / 1000.0);
      total += ms;
      // Deleted after the time is taken, so tearing the dialog down counts neither for it nor for
      // the floor, whose timer restarts below.
      delete d;
    }
    t.restart();
    {
      QStandardItemModel model;
      for (const ExportEntry& e : doc.connections) {
        auto* item = new QStandardItem(import_row_text(e, known.contains(entry_identity(e))));
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        model.appendRow(item);
      }
      QListView view;
      // Lets the view measure one row in place of all 10,000, which keeps the floor low.
      view.setUniformItemSizes(true);
      view.setModel(&model);
      view.resize(612, 400);
      view.show();
      view.repaint();
      // Read before the block ends, so destroying the view and the model is not counted.
      floor += ms_since(t);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(doc.connections.size());
  state.counters["open_ms"] = total / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = total / floor;
  state.counters["goal_ratio"] = 3;
}
BENCHMARK(BM_OpenImportDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Static, so the object lasts until the program ends. It is registered before the run because
  // the window is first made inside a benchmark.
  static const bench::FixtureDirs fx(kSize);
  bench::use_fixture(fx);
  return bench::run_widget_benchmarks<BrenvikApp>(argc, argv);
}
