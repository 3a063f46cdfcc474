// `vodiduvor import` on a shared PostgreSQL catalogue against the fastest way a PostgreSQL user
// loads the same file, in one run:
// - the command: `vodiduvor --db postgresql://… import FILE` of 100,000 cities (1 country, 100
//   provinces of 1,000 cities, every weather column) into an empty catalogue (the store's tables
//   made beforehand, not timed), as a child process: its start, connection, both readings of the
//   file with every check, the rows' storing and the commit;
// - the floor, what psql's `\copy` does, from the same file: a connection, a temporary staging
//   table, COPY … FROM STDIN of the file's bytes (CSV), then four INSERT … SELECT statements into
//   the country, province, city and weather tables (names looked up, ids given by the server),
//   one transaction, committed. Target: the command takes at most 1.2 times this;
// - the bare copy: the same COPY of the file into one ordinary table of its columns (logged, as
//   a table a user keeps), committed, and nothing else; reported beside it without a target: it
//   stores text that nothing has checked into one table without an index, and the floor above
//   takes some 3 to 4 times it.
// Each is run three times in turn, each time into a new schema; the medians are compared.
//
// The server is the one of VDV_BENCH_PG_URI, else VDV_TEST_PG_URI. scripts/bench starts it with
// PostgreSQL's default durability (fsync=on, synchronous_commit=on: every commit waits for the
// disk, as on a design office's server); the log's first line says what it ran with. Without a
// server the benchmark says so and records nothing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "host/WeatherCsv.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProvinces = 100;
constexpr int kCitiesPerProvince = 1000;
constexpr int kCities = kProvinces * kCitiesPerProvince;
constexpr int kRepeats = 3;
constexpr double kTargetRatio = 1.2;

using vdvbench::BenchServerUri;
using vdvbench::RunOnServer;

void Fail(const std::string& what) { vdvbench::FailBenchmark(what); }

const fs::path& Scratch() {
  static const struct Folder {
    fs::path path;
    Folder() {
      char pattern[] = "/tmp/vdv-bench-postgres-XXXXXX";
      if (!mkdtemp(pattern)) Fail("no temporary folder");
      path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
  } folder;
  return folder.path;
}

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

// The file: a header of every column and one line per city, values in the tables' units; written
// once and flushed to the disk before anything is timed.
const fs::path& CsvFile() {
  static const fs::path path = [] {
    const fs::path file = Scratch() / "cities.csv";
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
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0 ||
        fsync(fileno(out)) != 0 || std::fclose(out) != 0)
      Fail("cannot write " + file.string());
    return file;
  }();
  return path;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new schema on the server with the store's tables and indexes (made by the store's opening,
// not timed); its URI.
std::string NewCatalogue(const std::string& server, const std::string& schema) {
  RunOnServer(server, "set client_min_messages = warning; drop schema if exists " + schema + " cascade");
  if (!RunOnServer(server, "create schema " + schema)) Fail("cannot create the schema " + schema);
  const std::string uri = vdvbench::SchemaUri(server, schema);
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetIntent(CQVDBGlobalSetting::Intent::Write);
  if (!settings->SetConnectionUri(CString(uri)) || !settings->GetUserDatabase()->IsOpen())
    Fail("cannot make the tables at " + uri + ": " + settings->GetLastErrorText().str());
  settings->SetConnectionUri("sqlite::memory:");
  return uri;
}

void DropCatalogue(const std::string& server, const std::string& schema) {
  RunOnServer(server, "set client_min_messages = warning; drop schema " + schema + " cascade");
}

fs::path Command() { return fs::read_symlink("/proc/self/exe").parent_path() / "vodiduvor"; }

// The command's import of the file into the catalogue of uri, as a child process; seconds.
double ImportCommand(const std::string& uri) {
  const std::string command = Command().string();
  const std::string db = uri, file = CsvFile().string();
  std::vector<char*> argv = {const_cast<char*>(command.c_str()), const_cast<char*>("--db"),
                             const_cast<char*>(db.c_str()), const_cast<char*>("import"),
                             const_cast<char*>(file.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) Fail("cannot start " + command);
  if (child == 0) {
    const int out = open("/dev/null", O_WRONLY);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) Fail("cannot wait for " + command);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("vodiduvor import failed with status " + std::to_string(WEXITSTATUS(status)));
  return seconds;
}

// The floors' connection: every statement checked, the run ended at the first failure.
class RawConnection {
 public:
  explicit RawConnection(const std::string& uri) : m_connection(PQconnectdb(uri.c_str())) {
    if (PQstatus(m_connection) != CONNECTION_OK) Fail(std::string("floor: ") + PQerrorMessage(m_connection));
  }
  ~RawConnection() { PQfinish(m_connection); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void Exec(const std::string& sql) {
    PGresult* result = PQexec(m_connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      Fail("floor: " + sql.substr(0, 200) + ": " + PQerrorMessage(m_connection));
  }
  // COPY … FROM STDIN of bytes, in pieces as psql sends a file.
  void CopyIn(const std::string& sql, const std::string& bytes) {
    PGresult* result = PQexec(m_connection, sql.c_str());
    if (PQresultStatus(result) != PGRES_COPY_IN) Fail("floor: " + sql + ": " + PQerrorMessage(m_connection));
    PQclear(result);
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      const int size = static_cast<int>(std::min(kPiece, bytes.size() - at));
      if (PQputCopyData(m_connection, bytes.data() + at, size) != 1)
        Fail(std::string("floor: copy: ") + PQerrorMessage(m_connection));
    }
    if (PQputCopyEnd(m_connection, nullptr) != 1) Fail(std::string("floor: copy: ") + PQerrorMessage(m_connection));
    while ((result = PQgetResult(m_connection)) != nullptr) {
      const ExecStatusType status = PQresultStatus(result);
      PQclear(result);
      if (status != PGRES_COMMAND_OK) Fail(std::string("floor: copy: ") + PQerrorMessage(m_connection));
    }
  }

 private:
  PGconn* m_connection;
};

// The table of the floors: the file's columns, names as text, weather values typed as the weather
// table's; temporary (dropped at the commit) for staging, an ordinary one for the bare copy.
std::string StagingTable(bool temporary = true) {
  const std::vector<std::string> header = host::WeatherCsvHeader();
  std::string sql = std::string(temporary ? "create temporary table" : "create table") +
                    " vdv_staging (country text, province text, city text, districtcode text";
  for (std::size_t i = 4; i < header.size(); ++i) {
    const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(header[i]);
    sql += ", " + header[i] + (column && column->IsInteger() ? " integer" : " double precision");
  }
  return sql + (temporary ? ") on commit drop" : ")");
}

const char* const kCopyStaging = "copy vdv_staging from stdin with (format csv, header true)";

// The four statements that take the staged rows into the catalogue, as the import does for a
// file of new names: countries, provinces and cities missing by name within their parent, then
// the weather rows with the climate zone's code.
std::vector<std::string> StagedIntoTables() {
  const std::vector<std::string> header = host::WeatherCsvHeader();
  std::string columns, values;
  for (std::size_t i = 4; i < header.size(); ++i) {
    columns += ", " + header[i];
    values += ", s." + header[i];
  }
  return {
      "insert into country (name) select s.country from vdv_staging s where not exists (select 1 from country c "
      "where c.name = s.country) group by s.country",
      "insert into province (cid, name) select c.id, s.province from vdv_staging s join country c on c.name = "
      "s.country where not exists (select 1 from province p where p.cid = c.id and p.name = s.province) group by "
      "c.id, s.province",
      "insert into city (pid, name) select p.id, s.city from vdv_staging s join country c on c.name = s.country join "
      "province p on p.cid = c.id and p.name = s.province where not exists (select 1 from city t where t.pid = p.id "
      "and t.name = s.city)",
      "insert into weather (cid, districtcode" + columns +
          ") select t.id, case s.districtcode when '严寒地区A区' then 1 when '严寒地区B区' then 2 when '寒冷地区' then 3 "
          "when '夏热冬冷地区' then 4 when '夏热冬暖地区' then 5 else 0 end" +
          values +
          " from vdv_staging s join country c on c.name = s.country join province p on p.cid = c.id and p.name = "
          "s.province join city t on t.pid = p.id and t.name = s.city",
  };
}

// The floor: staging by COPY, then the four statements (bare: the COPY into an ordinary table
// alone); seconds from the connection to the commit's answer. The file is read as part of it, as
// psql reads it.
double CopyStagingAndSql(const std::string& uri, bool bare) {
  const auto start = std::chrono::steady_clock::now();
  RawConnection db(uri);
  const std::string bytes = FileBytes(CsvFile());
  db.Exec("begin");
  db.Exec(StagingTable(!bare));
  db.CopyIn(kCopyStaging, bytes);
  if (!bare) {
    for (const std::string& sql : StagedIntoTables()) db.Exec(sql);
  }
  db.Exec("commit");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long long CountCities(const std::string& uri) {
  PGconn* connection = PQconnectdb(uri.c_str());
  PGresult* result = PQexec(connection, "select (select count(*) from city) + (select count(*) from weather)");
  const long long rows = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(result, 0, 0)) : -1;
  PQclear(result);
  PQfinish(connection);
  return rows;
}

struct Figures {
  double command = 0, floor = 0, bare = 0;
};
Figures g_figures;
std::string g_server;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ImportPostgreSQL(benchmark::State& state) {
  g_server = BenchServerUri();
  if (g_server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  CsvFile();
  const std::string schema = "vdv_bench_import_" + std::to_string(getpid());
  for (auto _ : state) {
    std::vector<double> command, floor, bare;
    for (int r = 0; r < kRepeats; ++r) {
      std::string uri = NewCatalogue(g_server, schema);
      floor.push_back(CopyStagingAndSql(uri, false));
      if (CountCities(uri) != 2LL * kCities) Fail("the floor did not store every city and row");
      uri = NewCatalogue(g_server, schema);
      bare.push_back(CopyStagingAndSql(uri, true));
      uri = NewCatalogue(g_server, schema);
      command.push_back(ImportCommand(uri));
      if (CountCities(uri) != 2LL * kCities) Fail("the import did not store every city and row");
    }
    DropCatalogue(g_server, schema);
    g_figures = {Median(command), Median(floor), Median(bare)};
    state.SetIterationTime(g_figures.command);
  }
  state.counters["floor_s"] = g_figures.floor;
  state.counters["bare_copy_s"] = g_figures.bare;
  state.counters["runs"] = kRepeats;
}
BENCHMARK(BM_ImportPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string server = BenchServerUri();
  if (!server.empty()) vdvbench::PrintServerSettings(server);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_figures.command <= 0) {
    std::printf("\nimport on PostgreSQL: not run (no server)\n");
    return 0;
  }
  std::printf("\nimport of %d cities (every column) on PostgreSQL, medians of %d runs each:\n", kCities, kRepeats);
  std::printf("  vodiduvor import (a child process):             %6.2f s\n", g_figures.command);
  std::printf("  floor: COPY into a staging table + 4 INSERTs:  %6.2f s  (import / it: %.2fx)\n", g_figures.floor,
              g_figures.command / g_figures.floor);
  std::printf("  bare COPY of the file into one table:           %6.2f s  (import / it: %.2fx, the floor / it: %.2fx)\n",
              g_figures.bare, g_figures.command / g_figures.bare, g_figures.floor / g_figures.bare);
  vdvbench::RecordTarget(
      "`import` of 100,000 cities on PostgreSQL (a child process) vs \\copy into a staging table plus SQL into the "
      "four tables",
      g_figures.command / g_figures.floor, kTargetRatio);
  char floorToBare[32];
  std::snprintf(floorToBare, sizeof floorToBare, "%.2fx", g_figures.floor / g_figures.bare);
  vdvbench::RecordFigure("`import` of 100,000 cities on PostgreSQL (a child process) vs a bare \\copy of the file into "
                         "one table (the staging floor: " + std::string(floorToBare) + ")",
                         g_figures.command / g_figures.bare);
  vdvbench::PrintTargets();
  return 0;
}
