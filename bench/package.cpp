// Package lock and package file costs, each beside a floor measured in the same run:
//   lock / unlock             vs. one bare EVP_KDF scrypt call with the same costs
//                             (counter x_floor = time / floor time; peak_MiB = the most
//                             memory OpenSSL held at once during one call)
//   build / write / read of a package of 2,000 connections, without key derivation,
//                             vs. copying the entries, writing the same bytes with QFile,
//                             and a bare JSON parse of the file.
//   read of a file with one very wide object vs. a bare parse of it into a sorted map.
#include "transfer/package_file.h"
#include "transfer/package_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using namespace kelmarin;
using json = nlohmann::ordered_json;

namespace {

// OpenSSL's allocations, counted through its memory hooks: current and peak bytes.
std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};
// Bytes put in front of each block to keep its size, because OpenSSL's free hook is given only the
// pointer. The size itself needs fewer, but 16 keeps the pointer handed out as aligned as malloc's
// own on common 64-bit platforms.
constexpr std::size_t kHeader = 16;

// Adds a block to the running total and lifts the peak if the new total exceeds it. A failed
// exchange reloads `peak`, so the loop also ends when another thread has stored a higher value.
void note_alloc(std::size_t n) {
  // fetch_add returns the total before the addition, hence the second `+ n`.
  const std::size_t now = g_current.fetch_add(n) + n;
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

// Counts the n bytes asked for, not the header, and counts nothing when malloc fails.
void* counted_malloc(std::size_t n, const char*, int) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) return nullptr;
  std::memcpy(p, &n, sizeof n);
  note_alloc(n);
  return p + kHeader;
}

// Takes only pointers handed out by counted_malloc or counted_realloc: it steps back over the
// header to find the size and the address malloc returned.
void counted_free(void* ptr, const char*, int) {
  if (!ptr) return;
  auto* p = static_cast<unsigned char*>(ptr) - kHeader;
  std::size_t n;
  std::memcpy(&n, p, sizeof n);
  g_current.fetch_sub(n);
  std::free(p);
}

// Always moves the block, so old and new are both counted for a moment: growing 100 bytes to 300
// lifts the total to 400 before it falls to 300. If the new block can't be had, the old one stays
// valid and counted, as realloc's contract asks.
void* counted_realloc(void* ptr, std::size_t n, const char* file, int line) {
  if (!ptr) return counted_malloc(n, file, line);
  if (n == 0) {
    counted_free(ptr, file, line);
    return nullptr;
  }
  void* fresh = counted_malloc(n, file, line);
  if (!fresh) return nullptr;
  std::size_t old;
  std::memcpy(&old, static_cast<unsigned char*>(ptr) - kHeader, sizeof old);
  // The smaller size bounds the copy: 300 bytes shrunk to 100 copy 100, and 100 grown to 300 copy
  // 100 and leave the rest unset.
  std::memcpy(fresh, ptr, old < n ? old : n);
  counted_free(ptr, file, line);
  return fresh;
}

// Seconds per bare derivation, 0 until BM_KdfFloor has run. Benchmarks run in the order they are
// registered, so each floor must stay above the benchmarks that divide by it; if a filter leaves
// the floor out, x_floor is not reported.
double g_kdf_floor_seconds = 0;
std::map<std::string, double> g_package_floor_seconds;

const QString kPass = QStringLiteral("benchmark passphrase ü");

json sample_map() {
  return json::parse(R"({"0": {"logins": {"0": "pw-a", "1": "pw-b"}, "vpn": "vpn"}, "1": {"links": {"0": "l"}}})");
}

// Runs `fn` for every iteration and reports its time per call, its peak OpenSSL memory
// and (when a floor is known) the ratio to the floor.
template <typename Fn>
double timed(benchmark::State& state, Fn fn) {
  std::size_t peak = 0;
  double seconds = 0;
  for (auto _ : state) {
    // The peak restarts at what is held now, and that base is subtracted afterwards, so memory
    // kept from earlier calls doesn't count: 3 MiB held before and 20 at the highest give 17.
    g_peak.store(g_current.load());
    const std::size_t base = g_current.load();
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    // Only `fn` lies between the two clock readings, including the destruction of its temporaries.
    // The library's own time column also contains the counter handling around it.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = std::max(peak, g_peak.load() - base);
  }
  // The highest peak of all iterations, whereas the returned time is their mean.
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  return state.iterations() ? seconds / static_cast<double>(state.iterations()) : 0;
}

void BM_KdfFloor(benchmark::State& state) {
  // Fetched once outside the timed part, so the floor holds just the context, its parameters and
  // the derivation.
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "SCRYPT", nullptr);
  const QByteArray pass = kPass.toUtf8();
  const QByteArray salt(16, 's');
  // The parameters below store the addresses of these variables, not their values, so they must
  // outlive the derive call. maxmem is 64 MiB; OpenSSL refuses a derivation whose costs need more.
  std::uint64_t n = SCRYPT_N, maxmem = std::uint64_t{64} << 20;
  std::uint32_t r = SCRYPT_R, p = SCRYPT_P;
  unsigned char key[32];
  g_kdf_floor_seconds = timed(state, [&] {
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(pass.constData()),
                                          static_cast<std::size_t>(pass.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                          static_cast<std::size_t>(salt.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxmem),
        OSSL_PARAM_construct_end()};
    // A failed derivation would return early and pass for a very fast floor, so the run stops
    // instead.
    if (EVP_KDF_derive(ctx, key, sizeof key, params) != 1) std::abort();
    EVP_KDF_CTX_free(ctx);
    benchmark::DoNotOptimize(key);
  });
  EVP_KDF_free(kdf);
  state.counters["x_floor"] = 1.0;
}
BENCHMARK(BM_KdfFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Lock(benchmark::State& state) {
  const json map = sample_map();
  const double s = timed(state, [&] { benchmark::DoNotOptimize(lock_secrets(map, kPass)); });
  if (g_kdf_floor_seconds > 0) state.counters["x_floor"] = s / g_kdf_floor_seconds;
}
BENCHMARK(BM_Lock)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Unlock(benchmark::State& state) {
  // Locked once before timing with the same passphrase, so the derivation done here is not part of
  // the unlock time.
  const json block = lock_secrets(sample_map(), kPass);
  const double s = timed(state, [&] { benchmark::DoNotOptimize(unlock_secrets(block, kPass)); });
  if (g_kdf_floor_seconds > 0) state.counters["x_floor"] = s / g_kdf_floor_seconds;
}
BENCHMARK(BM_Unlock)->Unit(benchmark::kMillisecond)->Iterations(10);

// Entries are fully determined by their index, so every benchmark works on equal data. Folders
// repeat every 40 entries (50 in each) and sids every 1,000: entries 5 and 1005 both get S05. The
// umlauts and the line break make the writer handle multi-byte text and escapes.
std::vector<ExportEntry> many_entries() {
  std::vector<ExportEntry> entries;
  for (int i = 0; i < 2000; ++i) {
    ExportEntry e;
    e.name = QStringLiteral("Connection %1 – Ürün").arg(i);
    e.folder = QStringLiteral("Customers / ACME / %1").arg(i % 40);
    e.sid = QStringLiteral("S%1").arg(i % 1000, 2, 10, QChar(u'0'));
    e.spec = {"AS", QStringLiteral("host-%1.example").arg(i), "00", "", "", "/H/router/S/3299", ""};
    e.logins = {{"100", "USER", "EN", "auto", true, false, ""}, {"200", "ADMIN", "DE", "manual", false, false, ""}};
    e.vpn = {"FortiClient", "vpn.example", "vpnuser", "grp", "notes\nline two", ""};
    e.links = {{"fiori", "Launchpad", QStringLiteral("https://host-%1/fiori").arg(i), "", ""},
               {"rdp", "Jump host", "jump.example", "admin", ""}};
    entries.push_back(std::move(e));
  }
  return entries;
}

void set_ratio(benchmark::State& state, const std::string& floor, double seconds) {
  // The count check also keeps operator[] from inserting a 0 to divide by.
  if (g_package_floor_seconds.count(floor)) state.counters["x_floor"] = seconds / g_package_floor_seconds[floor];
}

void BM_Build2000Floor_CopyEntries(benchmark::State& state) {
  const auto entries = many_entries();
  g_package_floor_seconds["build"] = timed(state, [&] {
    // The copy is freed inside the lambda, so its release is timed, as is that of the built
    // document in BM_Build2000.
    std::vector<ExportEntry> copy = entries;
    benchmark::DoNotOptimize(copy);
  });
}
BENCHMARK(BM_Build2000Floor_CopyEntries)->Unit(benchmark::kMillisecond);

void BM_Build2000(benchmark::State& state) {
  const auto entries = many_entries();
  set_ratio(state, "build", timed(state, [&] { benchmark::DoNotOptimize(build_export(entries, "T")); }));
}
BENCHMARK(BM_Build2000)->Unit(benchmark::kMillisecond);

QTemporaryDir& bench_dir() {
  // Created at first use and removed with its files when the process ends normally.
  static QTemporaryDir dir;
  return dir;
}

void BM_Write2000Floor_PlainFile(benchmark::State& state) {
  const QByteArray bytes = export_bytes(build_export(many_entries(), "T"), platform_newline());
  const QString path = bench_dir().filePath("floor.kelmarin");
  g_package_floor_seconds["write"] = timed(state, [&] {
    QFile f(path);
    // Truncating makes every iteration write the whole file anew; closing it at the end of the
    // lambda is timed too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
  });
  state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_Write2000Floor_PlainFile)->Unit(benchmark::kMillisecond);

void BM_Write2000(benchmark::State& state) {
  const ExportDocument doc = build_export(many_entries(), "T");
  const QString path = bench_dir().filePath("package.kelmarin");
  // write_export starts from the document, so turning it into bytes counts here, while the floor
  // is handed finished bytes.
  set_ratio(state, "write", timed(state, [&] { write_export(path, doc); }));
}
BENCHMARK(BM_Write2000)->Unit(benchmark::kMillisecond);

void BM_Read2000Floor_BareParse(benchmark::State& state) {
  const QString path = bench_dir().filePath("read.kelmarin");
  write_export(path, build_export(many_entries(), "T"));
  g_package_floor_seconds["read"] = timed(state, [&] {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(json::parse(bytes.constBegin(), bytes.constEnd()));
  });
}
BENCHMARK(BM_Read2000Floor_BareParse)->Unit(benchmark::kMillisecond);

void BM_Read2000(benchmark::State& state) {
  const QString path = bench_dir().filePath("read.kelmarin");
  // Written again rather than taken from the floor, so this benchmark also works when a filter
  // runs it alone.
  write_export(path, build_export(many_entries(), "T"));
  set_ratio(state, "read", timed(state, [&] { benchmark::DoNotOptimize(read_export(path)); }));
}
BENCHMARK(BM_Read2000)->Unit(benchmark::kMillisecond);

// A received file with one object of 100,000 members (in its secrets member), against a
// bare parse of the same bytes into a sorted map: the reader must stay near-linear.
QByteArray wide_file() {
  QByteArray bytes = R"({"format": "kelmarin", "connections": [{}], "secrets": {)";
  // The comma precedes every member but the first: "m0": 0, then , "m1": 0, up to m99999, nearly
  // 1.3 MB in all.
  for (int i = 0; i < 100000; ++i) bytes += (i ? ", \"m" : "\"m") + QByteArray::number(i) + "\": 0";
  return bytes + "}}";
}

void BM_ReadWideFloor_BareParse(benchmark::State& state) {
  const QByteArray bytes = wide_file();
  // Deliberately not the `json` alias: ordered_json searches its members one by one on each
  // insertion, which would make the floor itself quadratic at this width.
  g_package_floor_seconds["wide"] =
      timed(state, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(bytes.constBegin(), bytes.constEnd())); });
}
BENCHMARK(BM_ReadWideFloor_BareParse)->Unit(benchmark::kMillisecond);

void BM_ReadWide(benchmark::State& state) {
  const QByteArray bytes = wide_file();
  set_ratio(state, "wide", timed(state, [&] { benchmark::DoNotOptimize(parse_export(bytes)); }));
}
BENCHMARK(BM_ReadWide)->Unit(benchmark::kMillisecond);

}  // namespace

// OpenSSL refuses new hooks once it has allocated, and a block without the header would break
// counted_free, so a refusal ends the program before any benchmark.
int main(int argc, char** argv) {
  // Before OpenSSL allocates anything, so that every allocation is counted.
  if (CRYPTO_set_mem_functions(counted_malloc, counted_realloc, counted_free) != 1) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
