// The package download beside a floor measured in the same run:
//   download_update of a 64 MiB package (the whole reply, its digest check and the file
//   write) vs. a bare network GET of the same bytes over the same local TLS server.
// Counters: x_floor = time / the floor's time (goal <= 1.2); growth_x_size = the peak growth
// of the process's resident memory during one call / the package size (goal <= 1.2).
#include "https_test_server.h"
#include "update/update_client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

constexpr qint64 kSize = qint64(64) << 20;

struct Fixture {
  TestPki pki = make_test_pki();
  QByteArray package;
  QString sha;
  std::unique_ptr<TestServer> server;
  QTemporaryDir temp;

  Fixture() {
    package.resize(kSize);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32*>(package.data()), kSize / 4);
    sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    server = std::make_unique<TestServer>(&pki);
    server->route("/p.exe", HttpReply::ok(package));
    set_extra_ca_for_testing({pki.ca()});
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qputenv("TMP", temp.path().toLocal8Bit());
    qputenv("TEMP", temp.path().toLocal8Bit());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Resident memory now and at its peak since the last reset, in bytes (Linux; 0 elsewhere).
qint64 status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
  return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double g_floor_seconds = 0;

template <typename Fn>
void measure(benchmark::State& state, Fn fn, double* seconds_out) {
  double seconds = 0;
  qint64 growth = 0;
  for (auto _ : state) {
    reset_peak();
    const qint64 before = status_kib("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    growth = std::max(growth, status_kib("VmHWM:") - before);
  }
  const double per_call = seconds / static_cast<double>(state.iterations());
  if (seconds_out) *seconds_out = per_call;
  if (g_floor_seconds > 0) state.counters["x_floor"] = per_call / g_floor_seconds;
  state.counters["growth_x_size"] = static_cast<double>(growth) / static_cast<double>(kSize);
}

void BM_BareGetFloor(benchmark::State& state) {
  Fixture& f = fixture();
  measure(
      state,
      [&] {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(f.server->url(QStringLiteral("/p.exe"))));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(f.pki.ca());
        request.setSslConfiguration(tls);
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray bytes = reply->readAll();
        if (bytes.size() != kSize) throw std::runtime_error("short read");
      },
      &g_floor_seconds);
}

void BM_DownloadUpdate(benchmark::State& state) {
  Fixture& f = fixture();
  measure(
      state,
      [&] {
        const QString path = download_update(f.server->url(QStringLiteral("/p.exe")), f.sha);
        QFileInfo info(path);
        if (info.size() != kSize) throw std::runtime_error("short file");
        QDir(info.absolutePath()).removeRecursively();
      },
      nullptr);
}

}  // namespace

BENCHMARK(BM_BareGetFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DownloadUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
