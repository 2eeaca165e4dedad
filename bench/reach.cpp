// 32 reachability probes at once, half against a port that refuses and half against a
// listener that never answers the handshake, must all be done within one time-out.
// Reported: the wall time of the batch as a ratio to the time-out, and to the floor of a
// single probe of the silent listener measured in the same run.
#include "net/reach.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <chrono>
#include <list>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTimeout = 0.3;

struct Ports {
  QTcpServer silent;
  std::list<QTcpSocket> fillers;
  int refusing = 0;

  Ports() {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    refusing = closed.serverPort();
    closed.close();
    // A listener with a full queue drops new handshakes.
    silent.setListenBacklogSize(0);
    silent.listen(QHostAddress::LocalHost, 0);
    silent.pauseAccepting();
    for (int i = 0; i < 64; ++i) {
      QTcpSocket& s = fillers.emplace_back();
      s.connectToHost(QHostAddress::LocalHost, silent.serverPort());
      if (!s.waitForConnected(200)) break;
    }
  }
};

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_ConcurrentProbes(benchmark::State& state) {
  Ports ports;
  const QString host = QStringLiteral("127.0.0.1");
  double batch_total = 0, single_total = 0;
  int answered = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    answered += kelmarin::check_reachable(host, ports.silent.serverPort(), kTimeout) ? 1 : 0;
    single_total += seconds_since(t0);

    t0 = Clock::now();
    std::vector<std::thread> workers;
    std::vector<char> results(32, 0);
    for (int i = 0; i < 32; ++i)
      workers.emplace_back([&, i] {
        const int port = i % 2 ? ports.refusing : ports.silent.serverPort();
        results[static_cast<size_t>(i)] = kelmarin::check_reachable(host, port, kTimeout) ? 1 : 0;
      });
    for (auto& w : workers) w.join();
    const double wall = seconds_since(t0);
    batch_total += wall;
    for (char r : results) answered += r;
    state.SetIterationTime(wall);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["batch_per_timeout"] = batch_total / n / kTimeout;
  state.counters["batch_per_single"] = batch_total / single_total;
  state.counters["answered"] = answered;  // must stay 0: nothing here should connect
}
BENCHMARK(BM_ConcurrentProbes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
