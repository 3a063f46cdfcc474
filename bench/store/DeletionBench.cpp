// The manager's deletion of a province of 60,000 cities (one country, one province, every city
// with its design-code row of every column), as the manager runs it after building its tree:
// CVODiduvorDataAdmin::DeleteWeatherOfProvince, with its recycle entry, in a SQLite file (the
// product's settings: WAL journal, synchronous=FULL) and in a PostgreSQL schema on the bench
// server. Target: the PostgreSQL deletion takes at most 3 times the SQLite one.
//
// The server is the one of VDV_BENCH_PG_URI, else VDV_TEST_PG_URI; without either the benchmark
// says so and records nothing. scripts/bench starts its own server with PostgreSQL's default
// durability (fsync and synchronous_commit on); the log prints what the server ran with.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchServer.h"
#include "admin/VODiduvorDataAdmin.h"
#include "afx/afxheadless.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/StatementTrace.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "support/GeneratedCatalogue.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kCities = 60000;
constexpr double kTargetRatio = 3.0;

using vdvbench::BenchServerUri;
using vdvbench::RunOnServer;

void Fail(const std::string& what) { vdvbench::FailBenchmark(what); }

struct Deletion {
  double seconds = 0;
  long long statements = 0;
  long long roundTrips = 0;
  long long recycledRows = 0;
};
Deletion g_sqlite, g_postgres;

long long Count(const CString& sql) {
  Ostrel::CADORecordset rs(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
  long count = -1;
  if (!rs.Open(sql) || rs.IsEOF() || !rs.ReadFieldAt(0, count)) Fail("cannot count: " + sql.str());
  return count;
}

// Builds the tree as the manager does, then deletes province 1 of country 1 and checks that it
// went whole, with its recycle entry, and without a message.
Deletion DeleteProvince() {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  CVODiduvorDataAdmin admin;
  admin.GetCityNodes(1);
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  headless.Reset();
  CQVCountry country;
  country.ID = 1;
  country.Name = "国家1";
  CQVProvince province;
  province.ID = 1;
  province.Name = "省份1";
  Deletion deletion;
  Ostrel::SetStatementObserver([&](std::string_view) { ++deletion.statements; });
  const long long tripsBefore = db->GetRoundTripCount();
  const auto start = std::chrono::steady_clock::now();
  const int done = admin.DeleteWeatherOfProvince(country, province);
  deletion.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Ostrel::SetStatementObserver({});
  deletion.roundTrips = db->GetRoundTripCount() - tripsBefore;
  if (done != 1 || !headless.MessageBoxes().empty()) Fail("the province was not deleted cleanly");
  if (Count("select count(*) from " + settings->GetCityTableName()) != 0 ||
      Count("select count(*) from " + settings->GetWeatherTableName()) != 0)
    Fail("rows of the province are left");
  deletion.recycledRows = Count("select count(*) from " + settings->GetRecycleRowTableName());
  if (deletion.recycledRows < 2 * kCities + 1) Fail("the recycle entry does not hold every row deleted");
  return deletion;
}

vdvbench::CatalogueShape Shape() {
  vdvbench::CatalogueShape shape;
  shape.countries = 1;
  shape.provincesPerCountry = 1;
  shape.citiesPerProvince = kCities;
  shape.weather = vdvbench::WeatherRows::EveryCity;
  return shape;
}

void BM_DeleteProvinceSQLite(benchmark::State& state) {
  for (auto _ : state) {
    vdvbench::GeneratedCatalogue catalogue(Shape());
    g_sqlite = DeleteProvince();
    state.SetIterationTime(g_sqlite.seconds);
  }
  state.counters["statements"] = static_cast<double>(g_sqlite.statements);
}
BENCHMARK(BM_DeleteProvinceSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_DeleteProvincePostgreSQL(benchmark::State& state) {
  const std::string server = BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  for (auto _ : state) {
    const std::string schema = "vdv_bench_delete_" + std::to_string(getpid());
    if (!RunOnServer(server, "create schema " + schema)) Fail("cannot create the schema");
    const std::string uri = vdvbench::SchemaUri(server, schema);
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    settings->SetIntent(CQVDBGlobalSetting::Intent::Write);
    if (!settings->SetConnectionUri(CString(uri)) || !settings->GetUserDatabase()->IsOpen())
      Fail("cannot open " + uri + ": " + settings->GetLastErrorText().str());
    const std::string s = schema + ".";
    const std::string fill = "insert into " + s + "country (id, name) values (1, '国家1'); insert into " + s +
                             "province (id, cid, name) values (1, 1, '省份1'); insert into " + s +
                             "city (id, pid, name) select i, 1, '城市' || i from generate_series(1, " +
                             std::to_string(kCities) + ") i; " + vdvbench::EveryCityWeatherSql(s + "weather", s + "city") +
                             "; analyze";
    if (!RunOnServer(server, fill)) Fail("cannot fill the catalogue");
    g_postgres = DeleteProvince();
    state.SetIterationTime(g_postgres.seconds);
    settings->SetConnectionUri("sqlite::memory:");
    RunOnServer(server, "set client_min_messages = warning; drop schema " + schema + " cascade");
  }
  state.counters["statements"] = static_cast<double>(g_postgres.statements);
  state.counters["round_trips"] = static_cast<double>(g_postgres.roundTrips);
}
BENCHMARK(BM_DeleteProvincePostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("VODIDUVOR_UI", "headless", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string server = BenchServerUri();
  if (!server.empty()) vdvbench::PrintServerSettings(server);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\ndeleting a province of %d cities (each with its design-code row), with its recycle entry\n", kCities);
  std::printf("  SQLite file:  %8.2f s, %lld statements, %lld rows kept to be restored\n", g_sqlite.seconds,
              g_sqlite.statements, g_sqlite.recycledRows);
  if (g_postgres.seconds > 0 && g_sqlite.seconds > 0) {
    std::printf("  PostgreSQL:   %8.2f s, %lld statements, %lld round trips\n", g_postgres.seconds,
                g_postgres.statements, g_postgres.roundTrips);
    vdvbench::RecordTarget("deleting a province of 60,000 cities on PostgreSQL vs the same deletion on SQLite",
                           g_postgres.seconds / g_sqlite.seconds, kTargetRatio);
  } else {
    std::printf("  PostgreSQL:   not run (no server)\n");
  }
  vdvbench::PrintTargets();
  return 0;
}
