// The package download beside a floor measured in the same run:
//   download_update of a 64 MiB package (the whole reply, its digest check and the file
//   write) vs. a bare network GET of the same bytes over the same local TLS server.
// Counters: x_floor = time / the floor's time (goal <= 1.2); growth_x_size = the peak growth
// of the process's resident memory during one call / the package size (goal <= 1.2).
// The server runs in a child process (this program with --serve), so that the memory
// measured is the client's alone and the server's work does not share its event loop.
#include "https_test_server.h"
#include "update/update_client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

constexpr qint64 kSize = qint64(64) << 20;

QByteArray make_package() {
  QByteArray package(kSize, Qt::Uninitialized);
  QRandomGenerator gen(7);
  gen.fillRange(reinterpret_cast<quint32*>(package.data()), kSize / 4);
  return package;
}

// The child: serves the package at /p.exe and writes one line, "<port> <digest> <CA in
// base64>", then serves until its standard input closes (the parent has ended).
int serve() {
  const TestPki pki = make_test_pki();
  const QByteArray package = make_package();
  TestServer server(&pki);
  server.route("/p.exe", HttpReply::ok(package));
  const QByteArray line = QByteArray::number(server.port()) + ' ' +
                          QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + ' ' +
                          pki.ca_pem.toBase64() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
  char c;
  while (std::fread(&c, 1, 1, stdin) == 1) {
  }
  return 0;
}

struct Fixture {
  QProcess child;
  QSslCertificate ca;
  QString url;
  QString sha;
  QTemporaryDir temp;

  Fixture() {
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!child.waitForStarted(30000)) throw std::runtime_error("server did not start");
    while (!child.canReadLine())
      if (!child.waitForReadyRead(60000)) throw std::runtime_error("server did not answer");
    const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
    if (parts.size() != 3) throw std::runtime_error("server line unreadable");
    url = QStringLiteral("https://127.0.0.1:%1/p.exe").arg(QString::fromLatin1(parts[0]));
    sha = QString::fromLatin1(parts[1]);
    ca = QSslCertificate(QByteArray::fromBase64(parts[2]));
    set_extra_ca_for_testing({ca});
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qputenv("TMP", temp.path().toLocal8Bit());
    qputenv("TEMP", temp.path().toLocal8Bit());
  }
  ~Fixture() {
    child.closeWriteChannel();
    if (!child.waitForFinished(5000)) child.kill();
    child.waitForFinished(5000);
  }
};

// Made on first use and ended before the application object, which the child needs.
std::unique_ptr<Fixture> g_fixture;
Fixture& fixture() {
  if (!g_fixture) g_fixture = std::make_unique<Fixture>();
  return *g_fixture;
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
        QNetworkRequest request{QUrl(f.url)};
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(f.ca);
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
        const QString path = download_update(f.url, f.sha);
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
  if (argc > 1 && std::string(argv[1]) == "--serve") return serve();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_fixture.reset();
  benchmark::Shutdown();
  return 0;
}
