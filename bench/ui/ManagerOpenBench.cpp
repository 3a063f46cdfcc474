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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "afx/afxblockcache.h"
#include "afx/afxmodule.h"
#include "entry/ShowWeatherDlg.h"
#include "ostrel/StatementTrace.h"
#include "support/GeneratedCatalogue.h"
#include "support/HeadlessManagerOpen.h"
#include "support/RawLocationScans.h"
#include "support/TargetLine.h"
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

}  // namespace

VDV_BENCHMARK_MAIN();
