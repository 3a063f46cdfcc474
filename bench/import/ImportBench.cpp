// Catalogue files at scale, each beside a plain sqlite3 floor measured in the same run:
// - BM_Import/100000: `vodiduvor import` of a 100,000-city CSV (1 country, provinces of 1,000
//   cities, every weather column) into an empty catalogue file, run as a child process, against a
//   floor that inserts the same rows (country, provinces, cities, weather rows) with sqlite3 in one
//   transaction with prepared statements. Target: at most 2 times the floor.
// - BM_Import/1000000: the same with 1,000,000 cities. Targets: the import's growth from 100k to 1M
//   against the floor's growth measured beside it (both linear: about 10 each), taken as the
//   import's ratio to the floor at 1M over its ratio at 100k, each ratio the median of runs that
//   pair one floor with one import (a pair shares the machine's state, so the ratio moves far less
//   than either time, and less than a fixed 10 does): at most 1.1; and the importing process's
//   peak memory (ru_maxrss through wait4) stays below 64 MB.
// - BM_Export/1000000: `vodiduvor export` of the 1,000,000 cities to a file, as a child: peak
//   memory below 64 MB, and its time against a floor that runs the same query with sqlite3 and
//   prints each row.
//
// Both sides work on files of the same shape: the catalogue's tables and indexes as `vodiduvor
// init` makes them (not timed), sequential ids, WAL journal and synchronous=FULL (the store
// switches a file it writes to WAL and keeps SQLite's default synchronous setting; the floor sets
// the same). The CSV files are generated once per run into a temporary folder (the 1M file is
// about 215 MB; generating it takes a few seconds).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/WeatherCsv.h"
#include "support/TargetLine.h"
#include "zovo/VODiduvorData.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCitiesPerProvince = 1000;
constexpr double kImportTargetRatio = 2.0;
// The import's growth from 100k to 1M cities against the floor's.
constexpr double kGrowthTarget = 1.1;
constexpr double kPeakTargetMegabytes = 64.0;
constexpr const char* kClimateZone = "寒冷地区";

void Fail(const std::string& what) {
  std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
  std::exit(1);
}

// The run's scratch folder, removed at the end.
const fs::path& Scratch() {
  static const struct Folder {
    fs::path path;
    Folder() {
      char pattern[] = "/tmp/vdv-bench-import-XXXXXX";
      if (!mkdtemp(pattern)) Fail("no temporary folder");
      path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
  } folder;
  return folder.path;
}

fs::path Command() { return fs::read_symlink("/proc/self/exe").parent_path() / "vodiduvor"; }

// The file's columns after the names: every weather column, as export writes them.
const std::vector<std::string>& WeatherHeader() {
  static const std::vector<std::string> header = host::WeatherCsvHeader();
  return header;
}

// The value of a column (table units) for a city: within every station's range, and without the
// contradictions the import warns of, so that the run measures the storing, not the warnings.
double ValueOf(const std::string& column, int city, std::size_t position) {
  const double shade = (city % 97) * 0.1;
  if (column == "XjKtDqTmDDj") return 1 + city % 6;
  if (column == "JD") return 73.0 + (city % 600) * 0.1;
  if (column == "WD") return 18.0 + (city % 350) * 0.1;
  if (column == "DjDqy" || column == "XjDqy") return 950.0 + (city % 80);
  if (column.rfind("DjLfStCxXz_", 0) == 0) return 0.1 + (city % 9) * 0.1;
  if (column == "XjKtSwSqWd") return 5.0 + shade;
  if (column == "DjKtSwGqWd") return -20.0 + shade;
  if (column == "DjCnSwGqWd") return -15.0 + shade;
  if (column == "DjTfSwGqWd") return -10.0 + shade;
  return 10.0 + shade + static_cast<double>(position) * 0.5;
}

std::string ProvinceName(int city) { return "省" + std::to_string(city / kCitiesPerProvince); }
std::string CityName(int city) { return "城市" + std::to_string(city); }

// The CSV of that many cities, written once per run.
const fs::path& CsvFile(int cities) {
  static std::map<int, fs::path> files;
  auto found = files.find(cities);
  if (found != files.end()) return found->second;
  const fs::path path = Scratch() / ("cities-" + std::to_string(cities) + ".csv");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) Fail("cannot write " + path.string());
  const std::vector<std::string>& header = WeatherHeader();
  std::string line;
  for (std::size_t i = 0; i < header.size(); ++i) line += (i ? "," : "") + header[i];
  line += "\n";
  std::fputs(line.c_str(), out);
  for (int city = 0; city < cities; ++city) {
    line = "中国," + ProvinceName(city) + "," + CityName(city) + "," + kClimateZone;
    for (std::size_t i = 4; i < header.size(); ++i) {
      char number[32];
      const double value = ValueOf(header[i], city, i);
      std::snprintf(number, sizeof number, header[i] == "XjKtDqTmDDj" ? "%.0f" : "%.2f", value);
      line += ",";
      line += number;
    }
    line += "\n";
    std::fputs(line.c_str(), out);
  }
  // On the disk before anything is timed: an fsync of the runs would otherwise write it out.
  if (std::fflush(out) != 0 || fsync(fileno(out)) != 0 || std::fclose(out) != 0) Fail("cannot write " + path.string());
  return files.emplace(cities, path).first->second;
}

struct ChildRun {
  double seconds = 0;
  double peakMegabytes = 0;  // ru_maxrss of the child
};

// Runs the command with args (standard output to outPath, or /dev/null), timed; ends the run when
// it fails.
ChildRun RunCommand(const std::vector<std::string>& args, const fs::path& outPath = "/dev/null") {
  std::vector<char*> argv;
  const std::string command = Command().string();
  argv.push_back(const_cast<char*>(command.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) Fail("cannot start " + command);
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) Fail("cannot wait for " + command);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    Fail("vodiduvor" + shown + " failed with status " + std::to_string(WEXITSTATUS(status)));
  }
  return run;
}

// A new catalogue file: the tables and indexes as the store makes them, no rows.
fs::path EmptyCatalogue(const std::string& name) {
  const fs::path path = Scratch() / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  RunCommand({"--db", "sqlite:" + path.string(), "init"});
  return path;
}

class RawDatabase {
 public:
  explicit RawDatabase(const fs::path& path) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      Fail("cannot open " + path.string());
    Exec("pragma journal_mode=WAL");
    Exec("pragma synchronous=FULL");
  }
  ~RawDatabase() { sqlite3_close(m_db); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
      Fail(sql + ": " + (message ? message : "?"));
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      Fail(sql + ": " + sqlite3_errmsg(m_db));
    return statement;
  }
  void Step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) Fail(std::string("insert: ") + sqlite3_errmsg(m_db));
    sqlite3_reset(statement);
  }
  long long LastId() const { return sqlite3_last_insert_rowid(m_db); }

 private:
  sqlite3* m_db = nullptr;
};

// The rows of an import, inserted in one transaction with prepared statements.
void InsertRows(const fs::path& path, int cities) {
  RawDatabase db(path);
  const std::vector<std::string>& header = WeatherHeader();
  std::string names = "CId", marks = "?";
  for (std::size_t i = 3; i < header.size(); ++i) {
    names += "," + header[i];
    marks += ",?";
  }
  db.Exec("begin immediate");
  sqlite3_stmt* country = db.Prepare("insert into Country (Name) values (?)");
  sqlite3_stmt* province = db.Prepare("insert into Province (CId, Name) values (?, ?)");
  sqlite3_stmt* city = db.Prepare("insert into City (PId, Name) values (?, ?)");
  sqlite3_stmt* weather = db.Prepare("insert into Weather (" + names + ") values (" + marks + ")");
  sqlite3_bind_text(country, 1, "中国", -1, SQLITE_TRANSIENT);
  db.Step(country);
  const long long countryId = db.LastId();
  const int zone = CVODiduvorData::StrToDistrictCode(kClimateZone);
  long long provinceId = 0;
  for (int c = 0; c < cities; ++c) {
    if (c % kCitiesPerProvince == 0) {
      sqlite3_bind_int64(province, 1, countryId);
      const std::string provinceName = ProvinceName(c);
      sqlite3_bind_text(province, 2, provinceName.c_str(), -1, SQLITE_TRANSIENT);
      db.Step(province);
      provinceId = db.LastId();
    }
    const std::string cityName = CityName(c);
    sqlite3_bind_int64(city, 1, provinceId);
    sqlite3_bind_text(city, 2, cityName.c_str(), -1, SQLITE_TRANSIENT);
    db.Step(city);
    sqlite3_bind_int64(weather, 1, db.LastId());
    sqlite3_bind_int(weather, 2, zone);
    for (std::size_t i = 4; i < header.size(); ++i) {
      const int parameter = static_cast<int>(i) - 1;
      const double value = ValueOf(header[i], c, i);
      if (header[i] == "XjKtDqTmDDj") sqlite3_bind_int(weather, parameter, static_cast<int>(value));
      else sqlite3_bind_double(weather, parameter, value);
    }
    db.Step(weather);
  }
  for (sqlite3_stmt* statement : {country, province, city, weather}) sqlite3_finalize(statement);
  db.Exec("commit");
}

// The floor of an import: the same rows inserted in one transaction with prepared statements;
// timed up to the connection's close (which checkpoints the WAL into the file, as the command's does).
double FloorImport(const fs::path& path, int cities) {
  const auto start = std::chrono::steady_clock::now();
  InsertRows(path, cities);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The export's query, each row printed (numbers at 15 digits) to a file.
void PrintRows(const fs::path& path, const fs::path& outPath) {
  RawDatabase db(path);
  sqlite3_stmt* rows = db.Prepare(
      "select w.*, co.Name as CountryOfRow, p.Name as ProvinceOfRow, ci.Name as CityOfRow "
      "from Weather w join City ci on ci.Id = w.CId join Province p on p.Id = ci.PId join Country co on co.Id = p.CId "
      "order by co.Id, p.Id, ci.Id, w.ID");
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  if (!out) Fail("cannot write " + outPath.string());
  const int columns = sqlite3_column_count(rows);
  while (sqlite3_step(rows) == SQLITE_ROW) {
    for (int k = 0; k < columns; ++k) {
      if (k) std::fputc(',', out);
      switch (sqlite3_column_type(rows, k)) {
        case SQLITE_INTEGER: std::fprintf(out, "%lld", sqlite3_column_int64(rows, k)); break;
        case SQLITE_FLOAT: std::fprintf(out, "%.15g", sqlite3_column_double(rows, k)); break;
        case SQLITE_TEXT: std::fputs(reinterpret_cast<const char*>(sqlite3_column_text(rows, k)), out); break;
        default: break;
      }
    }
    std::fputs("\r\n", out);
  }
  sqlite3_finalize(rows);
  if (std::fclose(out) != 0) Fail("cannot write " + outPath.string());
}

// The floor of an export, timed up to the connection's close.
double FloorExport(const fs::path& path, const fs::path& outPath) {
  const auto start = std::chrono::steady_clock::now();
  PrintRows(path, outPath);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct ImportFigures {
  double seconds = 0, floorSeconds = 0, peakMegabytes = 0;
  double ratio = 0;  // the median of the runs' import / floor, each run a floor and an import in turn
};
std::map<int, ImportFigures> g_imports;
ImportFigures g_export;
fs::path g_largestCatalogue;
int g_largestCities = 0;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs are repeated (floor and command in turn) and their medians kept: the machine's other work
// and its disk's flushes move single runs by tens of percent.
void BM_Import(benchmark::State& state) {
  const int cities = static_cast<int>(state.range(0));
  const int repeats = 3;
  const fs::path& csv = CsvFile(cities);
  ImportFigures figures;
  for (auto _ : state) {
    std::vector<double> floors, ours, peaks, ratios;
    for (int r = 0; r < repeats; ++r) {
      const fs::path floorFile = EmptyCatalogue("floor-" + std::to_string(cities) + ".db");
      floors.push_back(FloorImport(floorFile, cities));
      fs::remove(floorFile);
      const fs::path file = EmptyCatalogue("import-" + std::to_string(cities) + ".db");
      const ChildRun run = RunCommand({"--db", "sqlite:" + file.string(), "import", csv.string()});
      ours.push_back(run.seconds);
      ratios.push_back(run.seconds / floors.back());
      peaks.push_back(run.peakMegabytes);
      if (cities > g_largestCities) {
        g_largestCities = cities;
        g_largestCatalogue = file;
      }
    }
    figures.floorSeconds = Median(floors);
    figures.seconds = Median(ours);
    figures.ratio = Median(ratios);
    figures.peakMegabytes = *std::max_element(peaks.begin(), peaks.end());
    state.SetIterationTime(figures.seconds);
  }
  g_imports[cities] = figures;
  state.counters["floor_s"] = figures.floorSeconds;
  state.counters["ratio"] = figures.ratio;
  state.counters["peak_MB"] = figures.peakMegabytes;
  state.counters["runs"] = repeats;
}

void BM_Export(benchmark::State& state) {
  if (g_largestCatalogue.empty()) {
    state.SkipWithError("no imported catalogue to export (BM_Import runs first)");
    return;
  }
  const fs::path out = Scratch() / "export.csv";
  for (auto _ : state) {
    g_export.floorSeconds = FloorExport(g_largestCatalogue, out);
    const ChildRun run = RunCommand({"--db", "sqlite:" + g_largestCatalogue.string(), "export"}, out);
    g_export.seconds = run.seconds;
    g_export.peakMegabytes = run.peakMegabytes;
    state.SetIterationTime(run.seconds);
  }
  state.counters["floor_s"] = g_export.floorSeconds;
  state.counters["ratio"] = g_export.seconds / g_export.floorSeconds;
  state.counters["peak_MB"] = g_export.peakMegabytes;
  state.counters["cities"] = g_largestCities;
}

BENCHMARK(BM_Import)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

void PrintSummary() {
  std::printf("\nImport and export, `vodiduvor` as a child process against plain sqlite3 in this run\n");
  std::printf("(files: WAL journal, synchronous=FULL, sequential ids; medians of 3 runs each, a run a floor and an\n"
              "import in turn; ratio: the median of the runs' import / floor):\n");
  for (const auto& [cities, figures] : g_imports) {
    const double ratio = figures.ratio;
    std::printf("  import %8d cities  %8.2f s  vs floor %7.2f s  ratio %.2f (target <= %.0f: %s)  peak %.1f MB\n",
                cities, figures.seconds, figures.floorSeconds, ratio, kImportTargetRatio,
                cities == 100000 ? Verdict(ratio <= kImportTargetRatio) : "reported", figures.peakMegabytes);
    if (cities == 100000)
      vdvbench::RecordTarget("`import` of 100,000 cities (a child process) vs a raw sqlite3 insert of the same rows",
                             ratio, kImportTargetRatio);
  }
  const auto small = g_imports.find(100000), large = g_imports.find(1000000);
  if (small != g_imports.end() && large != g_imports.end()) {
    const double growth = large->second.seconds / small->second.seconds;
    const double floorGrowth = large->second.floorSeconds / small->second.floorSeconds;
    const double relativeGrowth = large->second.ratio / small->second.ratio;
    std::printf("  import growth 100k -> 1M: time x%.2f, floor x%.2f; the ratio to the floor at 1M / at 100k %.2f "
                "(target <= %.2f: %s); peak %.1f MB -> %.1f MB (target <= %.0f MB: %s)\n",
                growth, floorGrowth, relativeGrowth, kGrowthTarget, Verdict(relativeGrowth <= kGrowthTarget),
                small->second.peakMegabytes, large->second.peakMegabytes, kPeakTargetMegabytes,
                Verdict(large->second.peakMegabytes <= kPeakTargetMegabytes));
    char times[96];
    std::snprintf(times, sizeof times, "time x%.2f, the floor's x%.2f", growth, floorGrowth);
    vdvbench::RecordTarget("`import` growth from 100,000 to 1,000,000 cities vs the floor's: its ratio to the floor at "
                           "1,000,000 / at 100,000 (" + std::string(times) + ")",
                           relativeGrowth, kGrowthTarget);
    vdvbench::RecordTarget("`import` of 1,000,000 cities: peak memory of the process", large->second.peakMegabytes,
                           kPeakTargetMegabytes, " MB");
  }
  if (g_export.seconds > 0) {
    std::printf("  export %8d cities  %8.2f s  vs floor %7.2f s  ratio %.2f  peak %.1f MB (target <= %.0f MB: %s)\n",
                g_largestCities, g_export.seconds, g_export.floorSeconds, g_export.seconds / g_export.floorSeconds,
                g_export.peakMegabytes, kPeakTargetMegabytes, Verdict(g_export.peakMegabytes <= kPeakTargetMegabytes));
    vdvbench::RecordTarget("`export` of 1,000,000 cities: peak memory of the process", g_export.peakMegabytes,
                           kPeakTargetMegabytes, " MB");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  vdvbench::PrintTargets();
  benchmark::Shutdown();
  return 0;
}
