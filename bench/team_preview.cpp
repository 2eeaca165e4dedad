// The team dialog's preview of a workbook of 10,000 rows (50 consultants, 1,000 system ids)
// over a project folder of 10,000 landscape connections: reading the workbook, planning
// against the folder (its connections, VPN details and shortcuts) and the preview text.
// The floor is read_team_sheet of the same file alone, in the same run.
// Counter x_floor = time of the preview / time of the read; goal <= 2.
#include "support/startup_fixture.h"
#include "support/widget_bench_main.h"
#include "transfer/team_workbook.h"
#include "ui/look/dropdown.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/shell_parts.h"
#include "ui/team/team_package_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace kelmarin;

namespace {

constexpr int kRows = 10'000;

// One project folder (four sub-folders) holding every service.
bench::FixtureSize folder_size() {
  bench::FixtureSize s;
  s.customers = 1;
  s.in_none = 0;
  s.own = 0;
  return s;
}

void write_workbook(const QString& path) {
  lxw_workbook* wb = workbook_new(QDir::toNativeSeparators(path).toLocal8Bit().constData());
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  const char* header[] = {"Consultant", "SID", "Client", "User", "Password", "VPN address", "Fiori URL"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
  for (int r = 1; r <= kRows; ++r) {
    const auto row = static_cast<lxw_row_t>(r);
    const QByteArray n = QByteArray::number(r);
    worksheet_write_string(ws, row, 0, ("Consultant " + QByteArray::number(r % 50)).constData(), nullptr);
    // Every tenth row names a system outside the folder.
    const QByteArray sid = r % 10 ? "S" + QByteArray::number(r % 1000).rightJustified(3, '0') : "X" + n;
    worksheet_write_string(ws, row, 1, sid.constData(), nullptr);
    worksheet_write_number(ws, row, 2, 100 + r % 3, nullptr);
    worksheet_write_string(ws, row, 3, ("user" + n).constData(), nullptr);
    worksheet_write_string(ws, row, 4, ("Init" + n + "!").constData(), nullptr);
    worksheet_write_string(ws, row, 5, ("vpn" + QByteArray::number(r % 7) + ".example").constData(), nullptr);
    worksheet_write_string(ws, row, 6, ("https://flp.example/" + n).constData(), nullptr);
  }
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("workbook_close");
}

struct Fixture {
  bench::FixtureDirs dirs{folder_size()};
  QTemporaryDir scratch;
  QString workbook;
  std::unique_ptr<BrenvikApp> window;
  TeamPackageDialog* dialog = nullptr;

  Fixture() {
    bench::use_fixture(dirs);
    workbook = scratch.filePath("team.xlsx");
    write_workbook(workbook);
    window = bench::shown_window();
    // The top folder above every service.
    const QStringList labels = window->parts().team->team_folder_labels();
    if (labels.isEmpty()) throw std::runtime_error("no folders");
    dialog = new TeamPackageDialog(window.get(), *window->parts().team, labels.first());
    dialog->xlsx->setText(QDir::toNativeSeparators(workbook));
  }
};

Fixture& fixture() { return bench::made_once<Fixture>(); }

template <class F>
double seconds_of(F fn, int reps) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void BM_floor_read_team_sheet(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(read_team_sheet(f.workbook));
}
BENCHMARK(BM_floor_read_team_sheet)->Unit(benchmark::kMillisecond);

void BM_team_preview_10000_rows_10000_connections(benchmark::State& state) {
  Fixture& f = fixture();
  // Each preview is paired with a read of the floor right before it, so that a busy
  // machine slows both alike.
  double floor = 0;
  double each = 0;
  for (auto _ : state) {
    state.PauseTiming();
    floor += seconds_of([&] { benchmark::DoNotOptimize(read_team_sheet(f.workbook)); }, 1);
    state.ResumeTiming();
    each += seconds_of([&] { f.dialog->preview(); }, 1);
  }
  std::size_t entries = 0;
  for (const auto& [consultant, plan] : f.dialog->plans) entries += plan.entries.size();
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["x_floor"] = each / floor;
}
BENCHMARK(BM_team_preview_10000_rows_10000_connections)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks<Fixture>(argc, argv); }
