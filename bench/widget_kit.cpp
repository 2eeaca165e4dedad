// A page of 200 kit buttons and a hover sweep across all of them: the slowest paint of one
// button during its fade, as a ratio to one frame at 60 Hz and to painting a plain widget
// of the same size (the floor, measured in the same run).
#include "support/widget_bench_main.h"
#include "ui/look/buttons.h"
#include "ui/look/kit.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace kelmarin;

constexpr double FRAME_NS = 16.7e6;

// Time of one render of `w` into `img`, in nanoseconds.
double paint_ns(QWidget* w, QImage& img) {
  QElapsedTimer t;
  t.start();
  QPainter p(&img);
  w->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  p.end();
  return static_cast<double>(t.nsecsElapsed());
}

struct Page {
  std::unique_ptr<QWidget> root;
  std::vector<PushButton*> buttons;
  QWidget* plain = nullptr;
};

Page build_page() {
  Page page;
  page.root = std::make_unique<QWidget>();
  page.root->setAttribute(Qt::WA_DontShowOnScreen);
  auto* grid = new QGridLayout(page.root.get());
  const ButtonKind kinds[] = {ButtonKind::Accent, ButtonKind::Standard, ButtonKind::Subtle};
  for (int i = 0; i < 200; ++i) {
    PushButton* b = button(page.root.get(), QStringLiteral("Button %1").arg(i), {}, kinds[i % 3]);
    grid->addWidget(b, i / 10, i % 10);
    page.buttons.push_back(b);
  }
  page.plain = new QWidget(page.root.get());
  page.plain->resize(96, 32);
  page.root->show();
  QApplication::processEvents();
  return page;
}

void BM_HoverSweep(benchmark::State& state) {
  apply_brand_theme();
  set_manual_clock_for_testing(true);
  Page page = build_page();
  QImage img(QSize(96, 32), QImage::Format_ARGB32_Premultiplied);
  double slowest = 0, floor_best = 1e18;
  // One paint of each first, so that glyph caches are warm before the sweep is timed.
  for (PushButton* b : page.buttons) paint_ns(b, img);
  for (auto _ : state) {
    for (PushButton* b : page.buttons) {
      const QPointF c(b->rect().center());
      QEnterEvent enter(c, c, QPointF(b->mapToGlobal(b->rect().center())));
      QApplication::sendEvent(b, &enter);
      for (int frame = 0; frame < FX_STEPS; ++frame) {
        slowest = std::max(slowest, paint_ns(b, img));
        advance_clock_for_testing(FX_FRAME_MS);
      }
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(b, &leave);
      advance_clock_for_testing(FX_FRAME_MS * FX_STEPS);
      floor_best = std::min(floor_best, paint_ns(page.plain, img));
    }
  }
  // The floor is the fastest plain paint, so noise raises the ratio rather than hiding cost.
  state.counters["slowest_paint_per_frame"] = slowest / FRAME_NS;
  state.counters["slowest_paint_per_plain"] = slowest / std::max(1.0, floor_best);
  set_manual_clock_for_testing(false);
}
BENCHMARK(BM_HoverSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return kelmarin::bench::run_widget_benchmarks(argc, argv); }
