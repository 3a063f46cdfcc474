// Round trips to open the manager on a shared PostgreSQL catalogue of the generated shape (200
// countries of 20 provinces of 25 cities: 100,000 cities, sequential ids, the first city with a
// weather row), headless, opened at city 1 and closed with OK. Counted by the engine's own
// counter of the exchanges it waited for, after the login; target: at most 5. The opening of the
// same catalogue in a SQLite file (the product's settings: WAL journal) is timed beside it.
//
// The server is the one of VDV_BENCH_PG_URI, else VDV_TEST_PG_URI; without either the benchmark
// says so and records nothing.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchServer.h"
#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "ostrel/StatementTrace.h"
#include "support/GeneratedCatalogue.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kCountries = 200;
constexpr int kProvincesPerCountry = 20;
constexpr int kCitiesPerProvince = 25;
constexpr int kCities = kCountries * kProvincesPerCountry * kCitiesPerProvince;
constexpr double kTargetRoundTrips = 5;

using vdvbench::BenchServerUri;
using vdvbench::RunOnServer;

void Fail(const std::string& what) { vdvbench::FailBenchmark(what); }

struct Opening {
  double seconds = 0;
  long long roundTrips = 0;
  long long statements = 0;
};

// Opens the manager at city 1 on the settings' catalogue (its connection closed first, so that
// the opening is part of it) and closes it with OK.
Opening OpenManager() {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->CloseDatabase();
  Opening opening;
  Ostrel::SetStatementObserver([&](std::string_view) { ++opening.statements; });
  CUiDriver ui;
  ui.Backend().Reset();
  bool shown = false;
  ui.QueueStep([&](CDialog&) {
    shown = ui.SelectedTreePath().Value() == "国家1/省份1/城市1";
    ui.Click(IDOK);
  });
  // The generated city lacks values the load calculation needs, so OK asks whether to choose it
  // anyway; the user answers OK.
  ui.Backend().QueueAnswer(IDOK);
  CVODiduvorData data;
  const auto start = std::chrono::steady_clock::now();
  const int result = Quelmor::ShowWeatherDlgById(1, data);
  opening.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Ostrel::SetStatementObserver({});
  ui.Backend().Reset();
  if (result != 1 || !shown) Fail("the manager did not open at city 1 and close with OK");
  opening.roundTrips = settings->GetUserDatabase()->GetRoundTripCount();
  return opening;
}

Opening g_sqlite, g_postgres;

void BM_OpenManagerSQLite(benchmark::State& state) {
  vdvbench::CatalogueShape shape;
  shape.countries = kCountries;
  shape.provincesPerCountry = kProvincesPerCountry;
  shape.citiesPerProvince = kCitiesPerProvince;
  shape.weather = vdvbench::WeatherRows::FirstCity;
  vdvbench::GeneratedCatalogue catalogue(shape);
  for (auto _ : state) {
    g_sqlite = OpenManager();
    state.SetIterationTime(g_sqlite.seconds);
  }
  state.counters["statements"] = static_cast<double>(g_sqlite.statements);
}
BENCHMARK(BM_OpenManagerSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_OpenManagerPostgreSQL(benchmark::State& state) {
  const std::string server = BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  const std::string schema = "vdv_bench_open_" + std::to_string(getpid());
  if (!RunOnServer(server, "create schema " + schema)) Fail("cannot create the schema");
  const std::string uri = vdvbench::SchemaUri(server, schema);
  // The store makes the tables; the rows are written raw, in id order.
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetIntent(CQVDBGlobalSetting::Intent::Write);
  if (!settings->SetConnectionUri(CString(uri)) || !settings->GetUserDatabase()->IsOpen())
    Fail("cannot open " + uri + ": " + settings->GetLastErrorText().str());
  settings->CloseDatabase();
  const std::string s = schema + ".";
  const std::string fill =
      "insert into " + s + "country (name) select '国家' || i from generate_series(1, " + std::to_string(kCountries) +
      ") i; insert into " + s + "province (cid, name) select (i - 1) / " + std::to_string(kProvincesPerCountry) +
      " + 1, '省份' || i from generate_series(1, " + std::to_string(kCountries * kProvincesPerCountry) +
      ") i; insert into " + s + "city (pid, name) select (i - 1) / " + std::to_string(kCitiesPerProvince) +
      " + 1, '城市' || i from generate_series(1, " + std::to_string(kCities) + ") i; insert into " + s +
      "weather (cid, districtcode, wd, jd, djdqy, xjdqy) values (1, 3, 39.8, 116.47, 1021.7, 1000.2); analyze";
  if (!RunOnServer(server, fill)) Fail("cannot fill the catalogue");
  for (auto _ : state) {
    g_postgres = OpenManager();
    state.SetIterationTime(g_postgres.seconds);
  }
  state.counters["round_trips"] = static_cast<double>(g_postgres.roundTrips);
  state.counters["statements"] = static_cast<double>(g_postgres.statements);
  settings->SetConnectionUri("sqlite::memory:");
  RunOnServer(server, "set client_min_messages = warning; drop schema " + schema + " cascade");
  vdvbench::RecordTarget("round trips to open the manager on PostgreSQL (100,000 cities), after the login",
                         static_cast<double>(g_postgres.roundTrips), kTargetRoundTrips, " round trips");
}
BENCHMARK(BM_OpenManagerPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("VODIDUVOR_UI", "headless", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nopening the manager at city 1 of %d cities, headless, closed with OK\n", kCities);
  if (g_sqlite.seconds > 0)
    std::printf("  SQLite file:  %8.1f ms, %lld statements\n", g_sqlite.seconds * 1e3, g_sqlite.statements);
  if (g_postgres.seconds > 0) {
    std::printf("  PostgreSQL:   %8.1f ms, %lld statements, %lld round trips after the login (target <= %.0f)\n",
                g_postgres.seconds * 1e3, g_postgres.statements, g_postgres.roundTrips, kTargetRoundTrips);
  } else {
    std::printf("  PostgreSQL:   not run (no server)\n");
  }
  vdvbench::PrintTargets();
  benchmark::Shutdown();
  return 0;
}
