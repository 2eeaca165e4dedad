// Save and load of a large data file, measured in the same run against a floor: the save
// against the same bytes written with plain file calls (save_ratio, target 3), the load
// against a bare parse of the same bytes by simdjson's DOM parser (load_ratio, target 5).
#include "app/text_util.h"
#include "data/config_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

using namespace kelmarin;
using Clock = std::chrono::steady_clock;

namespace {

// Fills 2,000 profiles with three logins each, 6,000 logins in all. Apart from what new_login puts
// in, each value follows from the loop counters, so the size of the document stays the same from
// run to run.
Json big_document() {
  Json profiles = Json::object();
  for (int i = 0; i < 2000; ++i) {
    Json logins = Json::array();
    for (int k = 0; k < 3; ++k) {
      Json l = new_login(QStringLiteral("DE"));
      l["client"] = std::to_string(100 + k);
      l["user"] = "BENUTZER.ÄÖÜ" + std::to_string(i);
      l["remember_pw"] = k == 0;
      l["last_connected"] = "01.02.2024 09:15";
      l["last_ts"] = "2024-02-01T09:15:00";
      logins.push_back(std::move(l));
    }
    Json p = Json::object();
    p["name"] = "System " + std::to_string(i) + " Produktion";
    p["sid"] = "S" + std::to_string(i % 100);
    // Read before the next line moves the array away; afterwards logins no longer holds the entry.
    p["default_login"] = logins[0]["id"];
    p["logins"] = std::move(logins);
    p["vpn"] = {{"client", "FortiClient"},
                {"url", "vpn.example.com"},
                {"group", "g"},
                {"user", "u"},
                {"notes", "line 1\nline 2"}};
    p["favorite"] = i % 7 == 0;
    // The counter is padded to eight digits, so 42 gives a key starting with 00000042 and no two
    // profiles share one.
    profiles[to_std(QStringLiteral("%1-9d3e-4c1a-8f00-1b2c3d4e5f60").arg(i, 8, 10, QLatin1Char('0')))] = std::move(p);
  }
  // The folder key is split after \x1f because E is a hex digit and would otherwise be read as
  // part of the escape.
  return Json{{"settings",
               {{"theme", "light"},
                {"folder_colors",
                 {{"SAP\x1f"
                   "ERP",
                   "blue"}}}}},
              {"profiles", std::move(profiles)},
              {"connections", Json::object()}};
}

// The members are initialised in this order, so dir must stay ahead of the two paths built from
// it. The directory and its files go when the fixture does.
struct Fixture {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("kelmarin_data.json"));
  QString plain = dir.filePath(QStringLiteral("plain.json"));
  QByteArray bytes;
  Fixture() {
    const std::string text = format_document(big_document());
    bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
};

// The floor of a durable write: open, write, flush to the disk, close.
void plain_write(const QByteArray& name, const QByteArray& bytes) {
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) std::abort();
  ::fsync(fd);
  ::close(fd);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_Save(benchmark::State& state) {
  Fixture fx;
  // Opened once ahead of the loop, which keeps the load out of the save's time.
  ConfigStore store(fx.path);
  const QByteArray plain = QFile::encodeName(fx.plain);
  double floor_ms = 0, store_ms = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Floor and save alternate within each iteration, so a slow spell of the disk tends to hit
    // both.
    plain_write(plain, fx.bytes);
    const auto t1 = Clock::now();
    store.save();
    const auto t2 = Clock::now();
    floor_ms += ms(t1 - t0);
    store_ms += ms(t2 - t1);
    state.SetIterationTime(ms(t2 - t1) / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fx.bytes.size());
  state.counters["floor_ms"] = floor_ms / n;
  // A ratio of sums, so the iteration count cancels out: saves of 12 and 18 ms over floors of 4
  // and 6 ms give 3.
  state.counters["save_ratio"] = store_ms / floor_ms;
}

void BM_Load(benchmark::State& state) {
  Fixture fx;
  simdjson::dom::parser parser;
  // The parser may read past the end of its input, hence the padded copy, made here so that
  // copying is not timed.
  const simdjson::padded_string padded(fx.bytes.constData(), static_cast<std::size_t>(fx.bytes.size()));
  double floor_ms = 0, store_ms = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    simdjson::dom::element doc;
    // The parser is reused and keeps its buffers between rounds; doc points into them and holds
    // only until the next parse.
    if (parser.parse(padded).get(doc)) std::abort();
    benchmark::DoNotOptimize(doc);
    const auto t1 = Clock::now();
    ConfigStore store(fx.path);
    benchmark::DoNotOptimize(store.profiles().size());
    const auto t2 = Clock::now();
    // Checked after the last stamp, so it costs no measured time.
    if (store.load_warning()) std::abort();
    floor_ms += ms(t1 - t0);
    store_ms += ms(t2 - t1);
    state.SetIterationTime(ms(t2 - t1) / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fx.bytes.size());
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["load_ratio"] = store_ms / floor_ms;
}

}  // namespace

BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
