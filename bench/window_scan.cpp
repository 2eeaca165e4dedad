// One look of the logon search at a crowded desktop: 300 new top-level windows of SAP GUI,
// each with 50 controls and no password field, so every control is inspected. The floor
// walks the same number of plain records and makes the same class and style tests.
#include "app/constants.h"
#include "launch/logon_fill.h"
#include "platform/fake/fake_desktop.h"

#include <benchmark/benchmark.h>

using namespace kelmarin;
using namespace kelmarin::platform;
using namespace kelmarin::platform::fake;

namespace {

constexpr int TOP = 300;
constexpr int CONTROLS = 50;
constexpr std::uint32_t CHILD = 0x50010000;

// Ten of a window's 50 controls are edits (j = 0, 5, up to 45), the other 40 are buttons.
QString control_class(int j) { return j % 5 == 0 ? QStringLiteral("Edit") : QStringLiteral("Button"); }

void BM_WindowScanFloor(benchmark::State& state) {
  // parent is -1 for a top-level window, otherwise the number of the window the control belongs
  // to.
  struct Plain {
    QString cls;
    QString title;
    std::uint32_t style;
    bool visible;
    int parent;
  };
  std::vector<Plain> items;
  for (int i = 0; i < TOP; ++i) {
    items.push_back({QStringLiteral("#32770"), QStringLiteral("ABC window %1").arg(i), 0x94C800C4, true, -1});
    for (int j = 0; j < CONTROLS; ++j) items.push_back({control_class(j), QString(), CHILD, true, i});
  }
  for (auto _ : state) {
    int password_fields = 0, windows = 0;
    for (const Plain& p : items) {
      if (p.parent < 0) {
        windows += p.visible && p.title.toUpper().contains(QLatin1String("ABC"));
      } else if (p.cls.toUpper().contains(QLatin1String("EDIT")) && p.visible) {
        // Reached by 10 controls of each window, 3,000 in a pass; the buttons drop out at the
        // class test.
        password_fields += (p.style & STYLE_PASSWORD_EDIT) != 0;
      }
    }
    benchmark::DoNotOptimize(password_fields);
    benchmark::DoNotOptimize(windows);
  }
  // Counts windows and controls: 300 * 51 = 15,300 per iteration. BM_WindowScan uses the same
  // figure, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * TOP * (CONTROLS + 1));
}
BENCHMARK(BM_WindowScanFloor);

void BM_WindowScan(benchmark::State& state) {
  FakeClock clock;
  FakeDesktop desk(clock);
  ProcessNameCache names;
  const ProcessId pid = desk.add_process(QStringLiteral("C:\\SAP\\FrontEnd\\SAPgui\\sapgui.exe"));
  for (int i = 0; i < TOP; ++i) {
    // The window comes first because its handle is the parent of the controls added next.
    const WindowHandle top = desk.add_window(
        {.pid = pid, .cls = "#32770", .text = QStringLiteral("ABC window %1").arg(i), .style = 0x94C800C4});
    for (int j = 0; j < CONTROLS; ++j) desk.add_window({.parent = top, .cls = control_class(j), .style = CHILD});
  }
  // Holds pointers to three of the locals above, which must outlive it.
  const WindowAutomation env{&desk, &clock, &names, QString()};
  // Left empty, so none of the 300 windows counts as already there before the search.
  const WindowSet before;
  for (auto _ : state) {
    // A fresh list for each look, so no candidates carry over from the last one.
    std::vector<WindowHandle> candidates;
    auto target = find_logon_window(env, QStringLiteral("ABC"), before, candidates);
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(candidates.data());
  }
  state.SetItemsProcessed(state.iterations() * TOP * (CONTROLS + 1));
}
BENCHMARK(BM_WindowScan);

}  // namespace

BENCHMARK_MAIN();
