#pragma once
// The entry of a benchmark that needs widgets: one application (offscreen unless the
// environment names a platform), then Google Benchmark.
#include <QApplication>
#include <benchmark/benchmark.h>

namespace kelmarin::bench {

inline int run_widget_benchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kelmarin::bench
