// One connect of a large user (10,000 landscape services, 2,000 own connections with 3
// logins each), the start of SAP GUI recorded instead of made: the UI thread's time from
// the command until the start report has been handled (stamps saved, list rebuilt),
// against the floor of what that report must do anyway, measured alone in the same run:
// two saves of the data file (the quiet save of the logon fields and the stamp) and one
// rebuild of the list. Goal: at most 1.2 times the floor.
#include "data/config_store.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_program_start.h"
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/login_records.h"
#include "ui/main/ui_queue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kelmarin;

namespace {

using bench::ms_since;

void BM_Connect(benchmark::State& state) {
  static const bench::FixtureDirs fx;
  bench::use_fixture(fx);
  auto window = bench::shown_window();

  ConfigStore& store = window->store();
  store.set_setting(QStringLiteral("reach_check"), false);
  store.set_setting(QStringLiteral("sap_maximize"), false);
  store.set_setting(QStringLiteral("minimize_saplogon"), false);
  ConnectionList& list = *window->parts().list;
  // The first own connection, its default login entered by hand (no password to check).
  QString cid;
  for (const ConnectionEntry& e : list.model().entries)
    if (e.source == QLatin1String("custom")) {
      cid = e.id;
      break;
    }
  const QString lid = default_lid(store, cid).value_or(QString());
  (*get_login(store, cid, lid))["pw_mode"] = "manual";

  platform::fake::FakeClock clock;
  platform::fake::FakeDesktop desk{clock};
  platform::ProcessNameCache names;
  platform::fake::RecordingStarter starter;
  ConnectFlow& flow = *window->parts().connect;
  flow.seams.starter = &starter;
  flow.seams.automation = {&desk, &clock, &names, fx.data + "/kelmarin_debug.log"};
  flow.seams.file_exists = [](const QString&) { return true; };
  store.set_setting(QStringLiteral("sapshcut_path"), "C:\\SAP\\sapshcut.exe");
  UiQueue& queue = *window->queue();
  auto on_error = [](const QString& e) { qFatal("%s", qPrintable(e)); };

  double total = 0, floor = 0, command = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    flow.connect(cid, lid);
    double ms = ms_since(t);
    command += ms;
    flow.wait_for_workers();  // the worker's own time is not the UI thread's
    t.restart();
    drain(queue, on_error);
    ms += ms_since(t);
    state.SetIterationTime(ms / 1000.0);
    total += ms;

    t.restart();
    window->persist();
    window->persist();
    list.refresh_list();
    floor += ms_since(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["connect_ms"] = total / n;
  state.counters["command_ms"] = command / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = total / floor;
  state.counters["goal_ratio"] = 1.2;
  window->close();
}
BENCHMARK(BM_Connect)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks(argc, argv); }
