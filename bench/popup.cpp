// Menus: an 8-row menu from construction to its first paint, as a ratio to a bare
// frameless window of 8 stock push buttons (the floor), target at most 2x; and the cost of
// the main window's application-wide menu rules on ordinary work: a wheel sweep over a
// 10,000-row tree view with the rules in place, as a ratio to the same sweep without
// them, target at most 1.05x. Both measured in the same run.
#include "support/widget_bench_main.h"
#include "ui/dialogs/popup_menu.h"
#include "ui/look/kit.h"
#include "ui/look/theme.h"
#include "ui/main/popup_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace kelmarin;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void flush() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

std::vector<PopupEntry> eight_rows() {
  std::vector<PopupEntry> items;
  for (int i = 0; i < 8; ++i)
    items.push_back(PopupItem{.label = QStringLiteral("Menu entry %1").arg(i), .command = [] {}});
  return items;
}

// Construction, layout, showing and one paint of the window's content.
template <typename Make>
double first_paint_ns(Make make) {
  QElapsedTimer t;
  t.start();
  QWidget* w = make();
  const QPixmap painted = w->grab();
  const double ns = static_cast<double>(t.nsecsElapsed());
  benchmark::DoNotOptimize(painted.cacheKey());
  w->hide();
  w->deleteLater();
  flush();
  return ns;
}

void BM_MenuToFirstPaint(benchmark::State& state) {
  apply_brand_theme();
  set_manual_clock_for_testing(true);  // the menu's timers stay out of the measurement
  QWidget master;
  master.setGeometry(100, 100, 800, 600);
  master.show();
  const auto items = eight_rows();
  auto menu = [&] { return static_cast<QWidget*>(new PopupMenu(&master, items, QPoint(200, 200))); };
  auto bare = [&] {
    auto* w = new QWidget(&master, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto* l = new QVBoxLayout(w);
    for (int i = 0; i < 8; ++i) l->addWidget(new QPushButton(QStringLiteral("Menu entry %1").arg(i), w));
    w->adjustSize();
    w->move(200, 200);
    w->show();
    return w;
  };
  for (int i = 0; i < 5; ++i) first_paint_ns(menu), first_paint_ns(bare);  // warm caches
  std::vector<double> menus, floors;
  for (auto _ : state) {
    for (int i = 0; i < 40; ++i) {
      menus.push_back(first_paint_ns(menu));
      floors.push_back(first_paint_ns(bare));
    }
  }
  state.counters["menu_us"] = median(menus) / 1e3;
  state.counters["floor_us"] = median(floors) / 1e3;
  state.counters["menu_per_floor"] = median(menus) / median(floors);
  set_manual_clock_for_testing(false);
}
BENCHMARK(BM_MenuToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// Wheel steps from the top of the list to its bottom, each painted at once.
double sweep_ns(QTreeView& view) {
  view.scrollToTop();
  QWidget* vp = view.viewport();
  const QPointF at(vp->rect().center());
  QElapsedTimer t;
  t.start();
  while (view.verticalScrollBar()->value() < view.verticalScrollBar()->maximum()) {
    QWheelEvent e(at, vp->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
    vp->repaint();
  }
  return static_cast<double>(t.nsecsElapsed());
}

void BM_ScrollSweepWithMenuRules(benchmark::State& state) {
  apply_brand_theme();
  QStandardItemModel model(10000, 2);
  for (int r = 0; r < 10000; ++r) {
    model.setItem(r, 0, new QStandardItem(QStringLiteral("PRD %1 (Production)").arg(r)));
    model.setItem(r, 1, new QStandardItem(QStringLiteral("Client 100")));
  }
  QTreeView view;
  view.setModel(&model);
  view.setUniformRowHeights(true);
  view.setGeometry(100, 100, 700, 600);
  view.show();
  QCoreApplication::processEvents();
  sweep_ns(view);  // warm
  std::vector<double> bare, ruled;
  for (auto _ : state) {
    bare.push_back(sweep_ns(view));
    {
      // The rules go in place with the first menu and stay; no menu is open during the sweep.
      PopupHost host(&view);
      host.show_popup(eight_rows(), QPoint(200, 200));
      host.close_popup();
      flush();
      ruled.push_back(sweep_ns(view));
    }
  }
  // The fastest sweep of each kind: other work on the machine only ever adds time.
  const double floor = *std::min_element(bare.begin(), bare.end());
  state.counters["sweep_ms"] = floor / 1e6;
  state.counters["with_rules_per_without"] = *std::min_element(ruled.begin(), ruled.end()) / floor;
}
BENCHMARK(BM_ScrollSweepWithMenuRules)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return kelmarin::bench::run_widget_benchmarks(argc, argv); }
