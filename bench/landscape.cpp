// Reading a large landscape (10,000 services over six files) against the floor of a bare
// XML token pass over the same files, both measured in this run:
//   ratio       the reader's time per read divided by the floor's; the goal is at most 3;
//   peak_ratio  the most heap the read holds at once (its result included) divided by
//               the most the floor holds; the goal is at most 5. peak_MiB and
//               floor_peak_MiB are the two peaks. Counted where the C library lets this
//               program stand in for malloc (glibc).
#include "data/landscape.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

#if defined(__GLIBC__)
#include <cerrno>
#include <malloc.h>

// Every heap block of the process, counted by its usable size as it is handed out and
// given back: the live total and its high-water mark.
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_high{0};

void* counted(void* p) {
  if (!p) return p;
  const long long now =
      g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) + static_cast<long long>(malloc_usable_size(p));
  long long high = g_high.load();
  while (now > high && !g_high.compare_exchange_weak(high, now)) {
  }
  return p;
}
void uncounted(void* p) {
  if (p) g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) noexcept { return counted(__libc_malloc(n)); }
void* calloc(std::size_t k, std::size_t n) noexcept { return counted(__libc_calloc(k, n)); }
void* realloc(void* old, std::size_t n) noexcept {
  const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
  void* p = __libc_realloc(old, n);
  if (p || n == 0) {
    g_live.fetch_sub(before);
    counted(p);
  }
  return p;
}
void* memalign(std::size_t align, std::size_t n) noexcept { return counted(__libc_memalign(align, n)); }
void* aligned_alloc(std::size_t align, std::size_t n) noexcept { return memalign(align, n); }
int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept {
  uncounted(p);
  __libc_free(p);
}
}

namespace {
constexpr bool kCountsHeap = true;
}
#else
namespace {
constexpr bool kCountsHeap = false;
std::atomic<long long> g_live{0};
std::atomic<long long> g_high{0};
}  // namespace
#endif

using namespace kelmarin;

namespace {

constexpr int kFiles = 6;
constexpr int kServices = 10000;

struct Landscape {
  QTemporaryDir dir;
  QStringList files;
};

// A main file and five includes, each with its share of services, message servers,
// routers and a workspace of nested nodes that files them all.
const Landscape& landscape() {
  static const std::unique_ptr<Landscape> l = [] {
    auto out = std::make_unique<Landscape>();
    const int per_file = kServices / kFiles + 1;
    int n = 0;
    for (int f = 0; f < kFiles; ++f) {
      QString xml =
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Landscape version=\"1\">\n<Workspaces>\n");
      xml += QStringLiteral("<Workspace uuid=\"w%1\" name=\"Workspace %1\">\n").arg(f);
      const int first = n;
      const int last = std::min(kServices, first + per_file);
      for (int i = first; i < last; ++i) {
        if ((i - first) % 50 == 0) {
          if (i != first) xml += QStringLiteral("</Node>\n");
          xml += QStringLiteral("<Node uuid=\"n%1\" name=\"Customer %1\">\n").arg(i);
        }
        xml += QStringLiteral("<Item uuid=\"i%1\" serviceid=\"s-%1\"/>\n").arg(i);
      }
      xml += QStringLiteral("</Node>\n</Workspace>\n</Workspaces>\n<Services>\n");
      for (int i = first; i < last; ++i) {
        if (i % 3 == 0)
          xml += QStringLiteral(
                     "<Service type=\"SAPGUI\" uuid=\"s-%1\" name=\"System %1 [PUBLIC]\" systemid=\"S%2\" "
                     "msid=\"m-%3\" server=\"PUBLIC\" routerid=\"r-%3\" sncop=\"-1\" dcpg=\"2\" "
                     "sapcpg=\"1100\"/>\n")
                     .arg(i)
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(i % 40);
        else
          xml += QStringLiteral(
                     "<Service type=\"SAPGUI\" uuid=\"s-%1\" name=\"System %1\" systemid=\"S%2\" "
                     "mode=\"1\" server=\"host%1.example:32%2\" routerid=\"r-%3\" sncop=\"-1\" "
                     "dcpg=\"2\" sapcpg=\"1100\"/>\n")
                     .arg(i)
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(i % 40);
      }
      n = last;
      xml += QStringLiteral("</Services>\n<Messageservers>\n");
      for (int m = 0; m < 40; ++m)
        xml += QStringLiteral("<Messageserver uuid=\"m-%1\" name=\"MS%1\" host=\"ms%1.example\" port=\"36%2\"/>\n")
                   .arg(m)
                   .arg(m % 100, 2, 10, QLatin1Char('0'));
      xml += QStringLiteral("</Messageservers>\n<Routers>\n");
      for (int r = 0; r < 40; ++r)
        xml += QStringLiteral("<Router uuid=\"r-%1\" name=\"R%1\" router=\"/H/gw%1.example/S/3299/H/\"/>\n").arg(r);
      xml += QStringLiteral("</Routers>\n<Includes>\n");
      if (f + 1 < kFiles) xml += QStringLiteral("<Include url=\"part%1.xml\" index=\"0\"/>\n").arg(f + 1);
      xml += QStringLiteral("</Includes>\n</Landscape>\n");
      const QString path = out->dir.filePath(QStringLiteral("part%1.xml").arg(f));
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) std::abort();
      file.write(xml.toUtf8());
      out->files << path;
    }
    return out;
  }();
  return *l;
}

// The floor: each file read whole and its tokens walked, element names and attributes
// looked at but nothing kept.
qint64 bare_pass() {
  qint64 seen = 0;
  for (const QString& path : landscape().files) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    QXmlStreamReader r(f.readAll());
    while (!r.atEnd())
      if (r.readNext() == QXmlStreamReader::StartElement) seen += r.name().size() + r.attributes().size();
    if (r.hasError()) std::abort();
  }
  return seen;
}

// The most heap held at once while fn runs, above what was held before, in bytes.
double peak_bytes_of(const auto& fn) {
  const long long base = g_live.load();
  g_high.store(base);
  fn();
  return static_cast<double>(g_high.load() - base);
}

double seconds_of(const auto& fn, int rounds) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_BareXmlPass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bare_pass());
}

void BM_ParseLandscape(benchmark::State& state) {
  const QString main = landscape().files.front();
  if (parse_landscape(main).services.size() != kServices) {
    state.SkipWithError("wrong number of services");
    return;
  }
  const double floor = seconds_of([] { benchmark::DoNotOptimize(bare_pass()); }, 5);
  double best = 1e9;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    LandscapeRead r = parse_landscape(main);
    benchmark::DoNotOptimize(r);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["floor_ms"] = floor * 1000;
  state.counters["ratio"] = best / floor;
  if (kCountsHeap) {
    const double floor_peak = peak_bytes_of([] { benchmark::DoNotOptimize(bare_pass()); });
    const double peak = peak_bytes_of([&] {
      LandscapeRead r = parse_landscape(main);
      benchmark::DoNotOptimize(r);
    });
    state.counters["floor_peak_MiB"] = floor_peak / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_ratio"] = peak / floor_peak;
  }
}

}  // namespace

BENCHMARK(BM_BareXmlPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLandscape)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
