// Opening the weather manager with the headless backend on a catalogue of 100,000 cities (200
// countries x 20 provinces x 25 cities, ids sequential in the order the rows were written, as a
// catalogue filled by the store or by an import has them), beside the raw floor: the three ordered
// queries the location tree is built from, read with plain sqlite3 on the same file, in the same
// run. The file is in the store's own journal mode (WAL) and synchronous setting (FULL, SQLite's
// default); both sides only read it.
//
// One open is a whole DoModal through the host's entry point, on the first city (which has a
// design-code row): the city's location read, OnInitDialog (the location tree read and put into the
// tree control, the grid built and filled, the city selected) and the close by the scripted user.
//
// Counters of BM_ManagerOpenBesideRawScans: raw_ms and open_ms (mean per iteration), ratio = open /
// raw (target at most 1.5), ratio_fastest (the fastest iteration of each, less disturbed by a busy
// machine), statements = statements one open runs, first_open_ms = the process's first open (also
// reading the template and preparing the statements, on fresh memory), kept_block_mib = memory
// the closed manager's trees left in the block cache for the next open.
//
// BM_FirstOpenInANewProcess: the first open of a new process (what `vodiduvor manage` and a host's
// first call pay: the connection opened, the template read, the statements prepared, the trees
// on fresh memory) against the raw scans' first run in a new process (their connection opened,
// the three statements prepared and read once). Each side runs in a process of its own (this
// program again, with --first-open or --first-scans), timed there from before the call to its
// return; medians of 7 of each, in turn. Target: at most 1.5 times. The same child also says how
// much the heap holds after the manager closed beyond what it held before it opened (mallinfo2),
// apart from what the block cache keeps for the next open (on purpose: afx/afxblockcache.h) and
// what SQLite holds for the connection, which stays open for the host's next call (its page
// cache, up to SQLite's default 2,000 KiB). Target: at most 2 MiB. What the block cache keeps is
// bounded by its cap and the helper's lead (at most 34 MiB), a line of its own.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "afx/afxblockcache.h"
#include "afx/afxmodule.h"
#include "entry/ShowWeatherDlg.h"
#include "ostrel/StatementTrace.h"
#include "support/ChildProcess.h"
#include "support/GeneratedCatalogue.h"
#include "support/HeadlessManagerOpen.h"
#include "support/RawLocationScans.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/VODiduvorData.h"

namespace {

constexpr int kCountries = 200;
constexpr int kProvincesPerCountry = 20;
constexpr int kCitiesPerProvince = 25;
constexpr double kTargetRatio = 1.5;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_ui: %s\n", what);
    std::exit(1);
  }
}

const vdvbench::GeneratedCatalogue& TheCatalogue() {
  static const vdvbench::GeneratedCatalogue catalogue({.countries = kCountries,
                                                       .provincesPerCountry = kProvincesPerCountry,
                                                       .citiesPerProvince = kCitiesPerProvince,
                                                       .ids = vdvbench::IdOrder::Sequential,
                                                       .weather = vdvbench::WeatherRows::FirstCity});
  return catalogue;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The process's first open, which also reads the dialog template, prepares the statements and
// takes fresh memory for the trees; the later ones reuse the blocks of the one before.
double g_firstOpenSeconds = -1.0;

// One headless open; the first of the process is kept.
double OpenHeadless(long cityId) {
  const double seconds = vdvbench::OpenManagerHeadless(cityId);
  if (g_firstOpenSeconds < 0) g_firstOpenSeconds = seconds;
  return seconds;
}

// Raw scans and open alternate in each iteration, so that both see the same machine state.
void BM_ManagerOpenBesideRawScans(benchmark::State& state) {
  vdvbench::RawLocationScans raw(TheCatalogue().Path());
  const long city = vdvbench::GeneratedCatalogue::kFirstCityId;
  long long checksum = 0;
  OpenHeadless(city);  // warm: page cache, prepared statements, the dialog template
  Check(raw.Read(checksum) == kCountries + kCountries * kProvincesPerCountry +
                                  static_cast<long long>(kCountries) * kProvincesPerCountry * kCitiesPerProvince,
        "the raw scans did not read the whole catalogue");
  double rawTotal = 0.0;
  double openTotal = 0.0;
  double rawFastest = 1e9;
  double openFastest = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(raw.Read(checksum));
    const double rawSeconds = Seconds(Clock::now() - start);
    const double openSeconds = OpenHeadless(city);
    rawTotal += rawSeconds;
    openTotal += openSeconds;
    rawFastest = std::min(rawFastest, rawSeconds);
    openFastest = std::min(openFastest, openSeconds);
    state.SetIterationTime(rawSeconds + openSeconds);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = rawTotal / iterations * 1e3;
  state.counters["open_ms"] = openTotal / iterations * 1e3;
  state.counters["ratio"] = openTotal / rawTotal;
  state.counters["ratio_fastest"] = openFastest / rawFastest;
  state.counters["target"] = kTargetRatio;
  vdvbench::RecordTarget("headless manager open (100,000 cities) vs the raw scans of its three tables",
                         openTotal / rawTotal, kTargetRatio);
  state.counters["first_open_ms"] = g_firstOpenSeconds * 1e3;
  state.counters["kept_block_mib"] = static_cast<double>(AfxCachedBlockCount() * kAfxBlockBytes) / (1 << 20);

  long long statements = 0;
  Ostrel::SetStatementObserver([&](std::string_view) { ++statements; });
  OpenHeadless(city);
  Ostrel::SetStatementObserver({});
  state.counters["statements"] = static_cast<double>(statements);
}
BENCHMARK(BM_ManagerOpenBesideRawScans)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// What a child process measured: its first call's seconds, and for the open the heap's bytes in
// use after the close beyond those before the open, and the block cache's bytes.
struct FirstRun {
  double seconds = 0;
  double heapKeptBytes = 0;
  double blockCacheBytes = 0;
  double sqliteBytes = 0;
};

// Runs this program again with mode and the catalogue's path; what it printed.
FirstRun RunChild(const char* mode) {
  const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " + mode + " '" +
                              TheCatalogue().Path() + "'";
  std::FILE* child = popen(command.c_str(), "r");
  Check(child != nullptr, "cannot start a child process");
  FirstRun run;
  const int read =
      std::fscanf(child, "%lf %lf %lf %lf", &run.seconds, &run.heapKeptBytes, &run.blockCacheBytes, &run.sqliteBytes);
  Check(pclose(child) == 0 && read >= 1, "a child process failed");
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_FirstOpenInANewProcess(benchmark::State& state) {
  constexpr int kRuns = 7;
  std::vector<double> opens, scans, heapKept, blockCache, sqliteHeld;
  for (auto _ : state) {
    for (int r = 0; r < kRuns; ++r) {
      scans.push_back(RunChild("--first-scans").seconds);
      const FirstRun open = RunChild("--first-open");
      opens.push_back(open.seconds);
      heapKept.push_back(open.heapKeptBytes);
      blockCache.push_back(open.blockCacheBytes);
      sqliteHeld.push_back(open.sqliteBytes);
    }
    state.SetIterationTime(Median(opens));
  }
  const double ratio = Median(opens) / Median(scans);
  state.counters["first_open_ms"] = Median(opens) * 1e3;
  state.counters["first_scans_ms"] = Median(scans) * 1e3;
  state.counters["ratio"] = ratio;
  state.counters["heap_kept_kib"] = Median(heapKept) / 1024;
  state.counters["block_cache_mib"] = Median(blockCache) / (1 << 20);
  vdvbench::RecordTarget("first headless manager open in a new process (100,000 cities) vs the raw scans' first run in one",
                         ratio, kTargetRatio);
  state.counters["sqlite_held_mib"] = Median(sqliteHeld) / (1 << 20);
  vdvbench::RecordTarget("heap still in use after the manager closed (100,000 cities), beyond the block cache and "
                         "the open connection's SQLite memory",
                         Median(heapKept) / (1 << 20), 2.0, " MiB");
  // Kept on purpose for the next open (docs/embedding.md): bounded by the cache's cap,
  // kAfxBlockCacheBytes, and the 2 MiB the helper makes ahead of a growing tree.
  vdvbench::RecordTarget("block cache kept for the next open after the manager closed (100,000 cities), at most its "
                         "cap and 2 MiB made ahead",
                         Median(blockCache) / (1 << 20), static_cast<double>(kAfxBlockCacheBytes >> 20) + 2.0, " MiB");
  // The connection's SQLite memory: a figure of the log.
  std::printf("after the first open closed: %.2f MiB of heap kept beyond the block cache and SQLite, %.2f MiB in the "
              "block cache (kept for the next open, at most %zu MiB, and up to 2 MiB made ahead of a growing tree), "
              "%.2f MiB held by SQLite for the open connection\n",
              Median(heapKept) / (1 << 20), Median(blockCache) / (1 << 20), kAfxBlockCacheBytes >> 20,
              Median(sqliteHeld) / (1 << 20));
}
BENCHMARK(BM_FirstOpenInANewProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The peak memory (ru_maxrss) of a process that opens the manager once on 1,000,000 cities (2,000
// countries x 20 provinces x 25 cities) and closes it. Target: at most 64 MB.
void BM_ManagerOpenPeakMemoryAtAMillion(benchmark::State& state) {
  const vdvbench::GeneratedCatalogue catalogue({.countries = 2000,
                                                .provincesPerCountry = 20,
                                                .citiesPerProvince = 25,
                                                .ids = vdvbench::IdOrder::Sequential,
                                                .weather = vdvbench::WeatherRows::FirstCity});
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> peaks, seconds;
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      const vdvbench::ChildRun child = vdvbench::RunChildMeasuringPeak(self, {"--first-open", catalogue.Path()});
      Check(child.status == 0, "the child that opens the manager failed");
      peaks.push_back(child.peakMegabytes);
      seconds.push_back(child.seconds);
    }
    state.SetIterationTime(Median(seconds));
  }
  state.counters["peak_MB"] = Median(peaks);
  vdvbench::RecordTarget("headless manager open on 1,000,000 cities: peak memory of the process", Median(peaks), 64.0,
                         " MB");
}
BENCHMARK(BM_ManagerOpenPeakMemoryAtAMillion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The child's side: one first run on the catalogue at path; prints its figures.
int RunFirst(const char* mode, const char* path) {
  if (std::strcmp(mode, "--first-scans") == 0) {
    const auto start = Clock::now();
    vdvbench::RawLocationScans raw(path);
    long long checksum = 0;
    const long long rows = raw.Read(checksum);
    const double seconds = Seconds(Clock::now() - start);
    Check(rows > 0, "the raw scans read nothing");
    std::printf("%.9f\n", seconds);
    return 0;
  }
  Check(CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(CString(std::string("sqlite:") + path)) != 0,
        "bad connection URI");
  const std::size_t before = mallinfo2().uordblks;
  const double sqliteBefore = static_cast<double>(sqlite3_memory_used());
  const double seconds = vdvbench::OpenManagerHeadless(vdvbench::GeneratedCatalogue::kFirstCityId);
  const std::size_t after = mallinfo2().uordblks;
  // The blocks kept for the next open and those made ahead of a growing tree are the cache's.
  const double cached = static_cast<double>((AfxCachedBlockCount() + AfxReadyBlockCount()) * kAfxBlockBytes);
  const double sqlite = static_cast<double>(sqlite3_memory_used()) - sqliteBefore;
  // The block cache's blocks and SQLite's memory are heap blocks too: counted apart.
  const double kept = std::max(0.0, static_cast<double>(after) - static_cast<double>(before) - cached - sqlite);
  std::printf("%.9f %.0f %.0f %.0f\n", seconds, kept, cached, sqlite);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "--first-open") == 0 || std::strcmp(argv[1], "--first-scans") == 0))
    return RunFirst(argv[1], argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vdvbench::PrintTargets();
  benchmark::Shutdown();
  return 0;
}
