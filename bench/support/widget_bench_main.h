#pragma once
// The entry of a benchmark that needs widgets: one application (offscreen unless the
// environment names a platform), then Google Benchmark.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace kelmarin::bench {

// One object shared by a program's benchmarks (a shown window, a fixture), made on first
// use; run_widget_benchmarks drops it before the application object goes.
template <class T>
std::unique_ptr<T>& held() {
  static std::unique_ptr<T> p;
  return p;
}

template <class T>
T& made_once() {
  std::unique_ptr<T>& p = held<T>();
  if (!p) p = std::make_unique<T>();
  return *p;
}

// `Held` names the types whose held() objects the benchmarks may have made.
template <class... Held>
int run_widget_benchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (held<Held>().reset(), ...);
  return 0;
}

}  // namespace kelmarin::bench
