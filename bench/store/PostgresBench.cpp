// The shared catalogue on PostgreSQL beside the SQLite file, in one run:
// - the import of 100,000 cities (1 country, 100 provinces of 1,000 cities, every weather
//   column), into an empty SQLite file and into an empty PostgreSQL schema; target: the
//   PostgreSQL import takes at most 3 times the SQLite import;
// - round trips to the server per imported row, and the statements per row.
//
// The server is the one of VDV_BENCH_PG_URI, else VDV_TEST_PG_URI (scripts/test's server, on
// loopback); without either the PostgreSQL half is left out and says so. The SQLite file uses the
// product's settings (WAL journal, synchronous=FULL, SQLite's default for a WAL file opened by
// the store).

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "ostrel/StatementTrace.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

constexpr int kProvinces = 100;
constexpr int kCitiesPerProvince = 1000;
constexpr int kCities = kProvinces * kCitiesPerProvince;
constexpr double kTargetRatio = 3.0;

using vdvbench::BenchServerUri;
using vdvbench::RunOnServer;

void Fail(const std::string& what) { vdvbench::FailBenchmark(what); }

// The value of a weather column for a city, as the file writes it: inside the range every
// station's value lies in, so that the import takes it.
std::string GeneratedValue(int city, const std::string& name) {
  const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(name);
  double value = 1.0;
  if (column && column->plausibleRange) {
    const Quelmor::WeatherRange range = *column->plausibleRange;
    value = range.low + (range.high - range.low) * (0.2 + 0.6 * (city % 97) / 97.0);
  }
  char number[32];
  std::snprintf(number, sizeof number, column && column->IsInteger() ? "%.0f" : "%.2f", value);
  return number;
}

// The file: a header of every column and one line per city, values in the tables' units.
const std::vector<host::WeatherCsvRow>& Rows() {
  static const std::vector<host::WeatherCsvRow> rows = [] {
    std::string text;
    const std::vector<std::string> header = host::WeatherCsvHeader();
    for (std::size_t i = 0; i < header.size(); ++i) text += (i ? "," : "") + header[i];
    text += "\n";
    for (int city = 0; city < kCities; ++city) {
      text += "中国,省" + std::to_string(city / kCitiesPerProvince) + ",城市" + std::to_string(city) + ",寒冷地区";
      for (std::size_t i = 4; i < header.size(); ++i) {
        text += ",";
        text += GeneratedValue(city, header[i]);
      }
      text += "\n";
    }
    std::vector<host::WeatherCsvRow> parsed;
    host::WeatherCsvError error;
    if (!host::ReadWeatherCsv(text, parsed, error)) Fail("the generated file does not read: " + error.Text());
    return parsed;
  }();
  return rows;
}

struct Measured {
  double seconds = 0;
  long long roundTrips = 0;
  long long statements = 0;
};
Measured g_sqlite, g_postgres;

// Imports the file into the database of uri (its tables made by the opening) and measures it.
Measured Import(const std::string& uri) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetIntent(CQVDBGlobalSetting::Intent::Write);
  if (!settings->SetConnectionUri(CString(uri))) Fail("the URI is refused");
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  if (!db->IsOpen()) Fail("cannot open " + uri + ": " + settings->GetLastErrorText().str());
  Measured measured;
  Ostrel::SetStatementObserver([&](std::string_view) { ++measured.statements; });
  const long long tripsBefore = db->GetRoundTripCount();
  host::ImportCounts counts;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  if (!host::ImportWeatherRows(*db, Rows(), 0, counts, error)) Fail("the import failed: " + error);
  measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Ostrel::SetStatementObserver({});
  measured.roundTrips = db->GetRoundTripCount() - tripsBefore;
  if (counts.citiesAdded != kCities) Fail("the import added " + std::to_string(counts.citiesAdded) + " cities");
  settings->SetConnectionUri("sqlite::memory:");
  return measured;
}

void BM_ImportSQLite(benchmark::State& state) {
  Rows();
  for (auto _ : state) {
    char pattern[] = "/tmp/vdv-bench-import-XXXXXX";
    if (!mkdtemp(pattern)) Fail("no temporary folder");
    g_sqlite = Import(std::string("sqlite:") + pattern + "/weather.db");
    state.SetIterationTime(g_sqlite.seconds);
    std::filesystem::remove_all(pattern);
  }
  state.counters["rows"] = kCities;
}
BENCHMARK(BM_ImportSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ImportPostgreSQL(benchmark::State& state) {
  const std::string server = BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  Rows();
  for (auto _ : state) {
    const std::string schema = "vdv_bench_" + std::to_string(getpid());
    if (!RunOnServer(server, "create schema " + schema)) Fail("cannot create the schema");
    const std::string uri =
        server + (server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    g_postgres = Import(uri);
    state.SetIterationTime(g_postgres.seconds);
    RunOnServer(server, "set client_min_messages = warning; drop schema " + schema + " cascade");
  }
  state.counters["rows"] = kCities;
  state.counters["round_trips_per_row"] = static_cast<double>(g_postgres.roundTrips) / kCities;
}
BENCHMARK(BM_ImportPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The floor: plain libpq on the same tables, the same three statements per new city that the
// import needs at the least (the look-up of the city's name in its province, the city's insert
// with its id, its weather row's insert), one exchange per row: the previous row's two inserts
// go ahead of the row's look-up, which is waited for. One transaction; the country and the
// provinces are stored first, outside the time.
double RawOneExchangePerRow(const std::string& uri) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetIntent(CQVDBGlobalSetting::Intent::Write);
  if (!settings->SetConnectionUri(CString(uri)) || !settings->GetUserDatabase()->IsOpen())
    Fail("cannot make the tables at " + uri);
  settings->SetConnectionUri("sqlite::memory:");

  PGconn* connection = PQconnectdb(uri.c_str());
  if (PQstatus(connection) != CONNECTION_OK) Fail(std::string("raw: ") + PQerrorMessage(connection));
  auto exec = [&](const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("raw: " + sql + ": " + PQerrorMessage(connection));
  };
  exec("begin");
  exec("insert into country (id, name) values (1, '中国')");
  exec("insert into province (id, cid, name) select i, 1, '省' || (i - 1) from generate_series(1, " +
       std::to_string(kProvinces) + ") i");
  const std::vector<std::string> header = host::WeatherCsvHeader();
  // The city id, its climate zone (DistrictCode, 3 as the file's "寒冷地区"), every other column.
  std::string columns = "cid,districtcode", placeholders = "$1,$2";
  for (std::size_t i = 4; i < header.size(); ++i) {
    columns += "," + header[i];
    placeholders += ",$" + std::to_string(i - 1);
  }
  const int weatherParams = static_cast<int>(header.size()) - 2;
  auto prepare = [&](const char* name, const std::string& sql) {
    PGresult* result = PQprepare(connection, name, sql.c_str(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) Fail("raw: " + sql + ": " + PQerrorMessage(connection));
    PQclear(result);
  };
  prepare("look_up", "select id from city where pid=$1 and name=$2");
  prepare("add_city", "insert into city (pid, name, id) values ($1, $2, $3)");
  prepare("add_weather", "insert into weather (" + columns + ") values (" + placeholders + ")");

  // Values of one row, as text.
  struct RowText {
    std::string province, name, id;
    std::vector<std::string> weather;
  };
  auto rowText = [&](int city) {
    RowText row;
    row.province = std::to_string(city / kCitiesPerProvince + 1);
    row.name = "城市" + std::to_string(city);
    row.id = std::to_string(city + 1);
    row.weather.push_back(row.id);
    row.weather.push_back("3");
    for (std::size_t i = 4; i < header.size(); ++i) row.weather.push_back(GeneratedValue(city, header[i]));
    return row;
  };
  auto sendInserts = [&](const RowText& row) {
    const char* city[3] = {row.province.c_str(), row.name.c_str(), row.id.c_str()};
    std::vector<const char*> weather;
    for (const std::string& value : row.weather) weather.push_back(value.c_str());
    if (!PQsendQueryPrepared(connection, "add_city", 3, city, nullptr, nullptr, 0) ||
        !PQsendQueryPrepared(connection, "add_weather", weatherParams, weather.data(), nullptr, nullptr, 0))
      Fail(std::string("raw: ") + PQerrorMessage(connection));
  };
  auto awaitSync = [&] {
    for (;;) {
      PGresult* result = PQgetResult(connection);
      if (!result) continue;
      const ExecStatusType status = PQresultStatus(result);
      PQclear(result);
      if (status == PGRES_PIPELINE_SYNC) return;
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(std::string("raw: ") + PQerrorMessage(connection));
    }
  };

  const auto start = std::chrono::steady_clock::now();
  if (!PQenterPipelineMode(connection)) Fail("raw: no pipeline mode");
  RowText previous;
  for (int city = 0; city < kCities; ++city) {
    RowText row = rowText(city);
    if (city > 0) sendInserts(previous);
    const char* lookUp[2] = {row.province.c_str(), row.name.c_str()};
    if (!PQsendQueryPrepared(connection, "look_up", 2, lookUp, nullptr, nullptr, 0) || !PQpipelineSync(connection))
      Fail(std::string("raw: ") + PQerrorMessage(connection));
    awaitSync();
    previous = std::move(row);
  }
  sendInserts(previous);
  if (!PQsendQueryParams(connection, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0) || !PQpipelineSync(connection))
    Fail(std::string("raw: ") + PQerrorMessage(connection));
  awaitSync();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PQexitPipelineMode(connection);
  PQfinish(connection);
  return seconds;
}

double g_rawPostgres = 0;

void BM_RawPostgreSQLOneExchangePerRow(benchmark::State& state) {
  const std::string server = BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  for (auto _ : state) {
    const std::string schema = "vdv_bench_raw_" + std::to_string(getpid());
    if (!RunOnServer(server, "create schema " + schema)) Fail("cannot create the schema");
    g_rawPostgres = RawOneExchangePerRow(server + (server.find('?') == std::string::npos ? "?" : "&") +
                                         "options=-csearch_path%3D" + schema);
    state.SetIterationTime(g_rawPostgres);
    RunOnServer(server, "set client_min_messages = warning; drop schema " + schema + " cascade");
  }
  state.counters["rows"] = kCities;
}
BENCHMARK(BM_RawPostgreSQLOneExchangePerRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nimport of %d cities (every column), one transaction\n", kCities);
  std::printf("  SQLite file:       %8.2f s, %lld statements (%.1f per row)\n", g_sqlite.seconds, g_sqlite.statements,
              static_cast<double>(g_sqlite.statements) / kCities);
  if (g_postgres.seconds > 0) {
    std::printf("  PostgreSQL:        %8.2f s, %lld statements (%.1f per row), %lld round trips (%.2f per row)\n",
                g_postgres.seconds, g_postgres.statements, static_cast<double>(g_postgres.statements) / kCities,
                g_postgres.roundTrips, static_cast<double>(g_postgres.roundTrips) / kCities);
    const double ratio = g_postgres.seconds / g_sqlite.seconds;
    std::printf("  PostgreSQL / SQLite: %.2fx (target <= %.1fx): %s\n", ratio, kTargetRatio,
                ratio <= kTargetRatio ? "met" : "NOT met");
    if (g_rawPostgres > 0) {
      std::printf("  raw libpq, one exchange per row: %6.2f s; the PostgreSQL import / it: %.2fx; it / SQLite: %.2fx\n",
                  g_rawPostgres, g_postgres.seconds / g_rawPostgres, g_rawPostgres / g_sqlite.seconds);
    }
    vdvbench::RecordTarget("import of 100,000 cities on PostgreSQL (loopback) vs the SQLite import", ratio,
                           kTargetRatio);
    vdvbench::PrintTargets();
  } else {
    std::printf("  PostgreSQL:        not run (no server)\n");
  }
  return 0;
}
