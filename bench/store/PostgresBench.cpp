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

#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "ostrel/StatementTrace.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kProvinces = 100;
constexpr int kCitiesPerProvince = 1000;
constexpr int kCities = kProvinces * kCitiesPerProvince;
constexpr double kTargetRatio = 3.0;

std::string ServerUri() {
  for (const char* name : {"VDV_BENCH_PG_URI", "VDV_TEST_PG_URI"}) {
    const char* uri = std::getenv(name);
    if (uri && *uri) return uri;
  }
  return {};
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
  std::exit(1);
}

bool Raw(const std::string& uri, const std::string& sql) {
  PGconn* connection = PQconnectdb(uri.c_str());
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(connection));
    PQclear(result);
  }
  PQfinish(connection);
  return ok;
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
        const std::string& column = header[i];
        // Within every station's range (temperatures up to 60 °C), which the import checks.
        double value = 10.0 + (city % 97) * 0.1 + static_cast<double>(i) * 0.5;
        if (column == "XjKtDqTmDDj") value = 1 + city % 6;
        else if (column == "JD") value = 73.0 + (city % 600) * 0.1;
        else if (column == "WD") value = 18.0 + (city % 350) * 0.1;
        else if (column == "DjDqy" || column == "XjDqy") value = 950.0 + (city % 80);
        else if (column.rfind("DjLfStCxXz_", 0) == 0) value = 0.1 + (city % 9) * 0.1;
        char number[32];
        std::snprintf(number, sizeof number, column == "XjKtDqTmDDj" ? "%.0f" : "%.2f", value);
        text += ",";
        text += number;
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
  const std::string server = ServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  Rows();
  for (auto _ : state) {
    const std::string schema = "vdv_bench_" + std::to_string(getpid());
    if (!Raw(server, "create schema " + schema)) Fail("cannot create the schema");
    const std::string uri =
        server + (server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    g_postgres = Import(uri);
    state.SetIterationTime(g_postgres.seconds);
    Raw(server, "drop schema " + schema + " cascade");
  }
  state.counters["rows"] = kCities;
  state.counters["round_trips_per_row"] = static_cast<double>(g_postgres.roundTrips) / kCities;
}
BENCHMARK(BM_ImportPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
  } else {
    std::printf("  PostgreSQL:        not run (no server)\n");
  }
  return 0;
}
