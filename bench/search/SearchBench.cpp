// Finding cities on a catalogue of 200 countries x 20 provinces x 25 cities (100,000 cities), each
// with a design-code row placed somewhere on the globe: Quelmor::FindNearestCities and
// Quelmor::FindCities beside raw floors measured in the same run, each iteration taking the floor
// and the module's call in turn so that both see the same machine state.
//
// Counters of BM_NearestBesideRawNearest (the 5 cities nearest to a point):
//   ratio = module time / raw nearest time, where the raw nearest reads the same rows with a plain
//   sqlite3 prepared statement, ranks them by the same haversine in a bounded heap and reads the
//   names of the winners (the least a hand-written nearest does); read_ratio = module time / the
//   raw read of the rows alone; statements = statements one call runs; *_fastest: the fastest
//   iteration of each, less disturbed by a busy machine. Target: ratio at most 2.
// Counters of BM_FindBesideRawFind (TEXT a part of 11 cities' names, "城市1234", a part of 1,111
// provinces' names, "省份1", which gives 27,775 cities, and the pinyin of the first, "chengshi1234",
// which finds the same 11 cities; matches = cities found):
//   ratio = module time / raw find time, where the raw find reads the three tables with plain
//   sqlite3, matches the names byte-wise (no folding; the Han text for the pinyin) and sorts the
//   matches by ids; the module's first call, which makes the names' pinyin keys, is not in the
//   ratio (first_call_ms); read_ratio =
//   module time / the raw read of the three tables alone. Target: ratio at most 2.
// Both time library calls on a warm connection. Beside each, BM_CommandBesideSqlite3Program times
// the whole command a user runs (`vodiduvor nearest`, `vodiduvor find`: a new process, its
// libraries, its connection, the first call's work, the printing) against the sqlite3 program
// running one query that gives the same cities (the haversine in SQL; names matched byte-wise,
// the Han text for the pinyin), medians of 7 runs of each in turn. Target: at most 2.
// BM_NearestPeakMemoryAtAMillion: `vodiduvor nearest` on 1,000,000 cities (every city placed), its
// peak memory (ru_maxrss) against the sqlite3 program's for the same query. Target: at most 16 MB.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "admin/CitySearch.h"
#include "ostrel/StatementTrace.h"
#include "support/ChildProcess.h"
#include "support/GeneratedCatalogue.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kCountries = 200;
constexpr int kProvincesPerCountry = 20;
constexpr int kCitiesPerProvince = 25;
constexpr int kNearestCount = 5;
constexpr double kRadiansPerDegree = 0.017453292519943295;

void Check(bool ok, const char* what, sqlite3* db = nullptr) {
  if (!ok) {
    std::fprintf(stderr, "bench_search: %s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
  }
}

std::string Table(CQVDBGlobalSetting::Table table) {
  return CQVDBGlobalSetting::GetGlobalSetting()->GetTableName(table).str();
}

// The catalogue, made once per process, its rows spread over the globe: latitudes from -89.99 to
// 89.99 and longitudes from -179.99 to 179.99 degrees in steps of 0.01, by city id.
void PlaceTheRows(const vdvbench::GeneratedCatalogue& catalogue) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(catalogue.Path().c_str(), &db) == SQLITE_OK, "open", db);
  const std::string sql = "update " + Table(CQVDBGlobalSetting::Table::Weather) +
                          " set WD=((CId*7919)%17999)/100.0-89.99, JD=((CId*104729)%35999)/100.0-179.99";
  Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "placing the rows", db);
  sqlite3_close(db);
}

const vdvbench::GeneratedCatalogue& TheCatalogue() {
  static const vdvbench::GeneratedCatalogue catalogue({.countries = kCountries,
                                                       .provincesPerCountry = kProvincesPerCountry,
                                                       .citiesPerProvince = kCitiesPerProvince,
                                                       .ids = vdvbench::IdOrder::Shuffled,
                                                       .weather = vdvbench::WeatherRows::EveryCity});
  static const bool placed = (PlaceTheRows(catalogue), true);
  (void)placed;
  return catalogue;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A plain sqlite3 connection of its own on the catalogue, with the statements the floors run.
class RawCatalogue {
 public:
  RawCatalogue() {
    Check(sqlite3_open_v2(TheCatalogue().Path().c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK,
          "raw open", m_db);
    const std::string weather = Table(CQVDBGlobalSetting::Table::Weather);
    const std::string city = Table(CQVDBGlobalSetting::Table::City);
    const std::string province = Table(CQVDBGlobalSetting::Table::Province);
    const std::string country = Table(CQVDBGlobalSetting::Table::Country);
    m_rows = Prepare("select ID,CId,WD,JD,case when WD is null or JD is null then 1 else 0 end from " + weather);
    m_names = Prepare("select ci.Name,p.Id,p.Name,co.Id,co.Name from " + city + " ci join " + province +
                      " p on p.Id=ci.PId join " + country + " co on co.Id=p.CId where ci.Id=?");
    m_levels[0] = Prepare("select Id,Name from " + country);
    m_levels[1] = Prepare("select Id,CId,Name from " + province);
    m_levels[2] = Prepare("select Id,PId,Name from " + city);
  }
  ~RawCatalogue() {
    for (sqlite3_stmt* statement : {m_rows, m_names, m_levels[0], m_levels[1], m_levels[2]}) sqlite3_finalize(statement);
    sqlite3_close(m_db);
  }

  // The weather rows' ids and coordinates, read and summed.
  double ReadRows() {
    double sum = 0.0;
    while (sqlite3_step(m_rows) == SQLITE_ROW) {
      sum += static_cast<double>(sqlite3_column_int64(m_rows, 0) + sqlite3_column_int64(m_rows, 1) +
                                 sqlite3_column_int(m_rows, 4)) +
             sqlite3_column_double(m_rows, 2) + sqlite3_column_double(m_rows, 3);
    }
    sqlite3_reset(m_rows);
    return sum;
  }

  // The count nearest cities by haversine in a bounded heap, and their names; the sum of their ids.
  long long Nearest(double latitudeDeg, double longitudeDeg, int count) {
    const double latitude0 = latitudeDeg * kRadiansPerDegree;
    const double longitude0 = longitudeDeg * kRadiansPerDegree;
    const double cosLatitude0 = std::cos(latitude0);
    std::priority_queue<std::pair<double, long long>> heap;  // the farthest of the nearest on top
    while (sqlite3_step(m_rows) == SQLITE_ROW) {
      if (sqlite3_column_int(m_rows, 4)) continue;
      const double latitude = sqlite3_column_double(m_rows, 2) * kRadiansPerDegree;
      const double longitude = sqlite3_column_double(m_rows, 3) * kRadiansPerDegree;
      const double a = std::sin((latitude - latitude0) * 0.5);
      const double b = std::sin((longitude - longitude0) * 0.5);
      const double h = a * a + cosLatitude0 * std::cos(latitude) * b * b;
      if (static_cast<int>(heap.size()) < count) heap.emplace(h, sqlite3_column_int64(m_rows, 1));
      else if (h < heap.top().first) {
        heap.pop();
        heap.emplace(h, sqlite3_column_int64(m_rows, 1));
      }
    }
    sqlite3_reset(m_rows);
    long long sum = 0;
    for (; !heap.empty(); heap.pop()) {
      sqlite3_bind_int64(m_names, 1, heap.top().second);
      if (sqlite3_step(m_names) == SQLITE_ROW) sum += heap.top().second + sqlite3_column_bytes(m_names, 0);
      sqlite3_reset(m_names);
    }
    return sum;
  }

  // The three tables' ids, parents and names, read and summed.
  long long ReadLevels() {
    long long sum = 0;
    for (sqlite3_stmt* statement : m_levels) {
      const int nameColumn = sqlite3_column_count(statement) - 1;
      while (sqlite3_step(statement) == SQLITE_ROW) {
        sum += sqlite3_column_int64(statement, 0) + (nameColumn == 2 ? sqlite3_column_int64(statement, 1) : 0) +
               sqlite3_column_bytes(statement, nameColumn);
      }
      sqlite3_reset(statement);
    }
    return sum;
  }

  // Cities whose own, province's or country's name holds text, byte-wise, sorted by ids.
  std::size_t Find(std::string_view text) {
    struct Parent {
      long long parent;
      bool matches;
      std::string name;
    };
    std::unordered_map<long long, Parent> countries, provinces;
    struct Match {
      int rank;
      long long country, province, city;
    };
    std::vector<Match> matches;
    for (int level = 0; level < 3; ++level) {
      sqlite3_stmt* statement = m_levels[level];
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const long long id = sqlite3_column_int64(statement, 0);
        const int nameColumn = level == 0 ? 1 : 2;
        const std::string_view name(reinterpret_cast<const char*>(sqlite3_column_text(statement, nameColumn)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, nameColumn)));
        const bool own = name.find(text) != std::string_view::npos;
        if (level == 0) {
          countries[id] = {0, own, std::string(name)};
          continue;
        }
        const long long parent = sqlite3_column_int64(statement, 1);
        if (level == 1) {
          const auto country = countries.find(parent);
          if (country != countries.end()) provinces[id] = {parent, own || country->second.matches, std::string(name)};
          continue;
        }
        const auto province = provinces.find(parent);
        if (province != provinces.end() && (own || province->second.matches))
          matches.push_back({own ? 0 : 1, province->second.parent, parent, id});
      }
      sqlite3_reset(statement);
    }
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
      return std::tie(a.rank, a.country, a.province, a.city) < std::tie(b.rank, b.country, b.province, b.city);
    });
    return matches.size();
  }

 private:
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK, sql.c_str(), m_db);
    return statement;
  }

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_rows = nullptr;
  sqlite3_stmt* m_names = nullptr;
  sqlite3_stmt* m_levels[3] = {};
};

// Fastest and total seconds of one kind of run.
struct Timing {
  double total = 0.0;
  double fastest = 1e9;
  void Add(double seconds) {
    total += seconds;
    fastest = std::min(fastest, seconds);
  }
};

template <class F>
double Timed(F&& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return Seconds(std::chrono::steady_clock::now() - start);
}

long long StatementsOf(const std::function<void()>& run) {
  long long statements = 0;
  Ostrel::SetStatementObserver([&](std::string_view) { ++statements; });
  run();
  Ostrel::SetStatementObserver({});
  return statements;
}

void BM_NearestBesideRawNearest(benchmark::State& state) {
  TheCatalogue();
  RawCatalogue raw;
  // Points over the globe, one after the other; both sides ask for the same points.
  const double points[][2] = {{-33.92, 18.42}, {39.9, 116.41}, {-34.6, -58.38}, {64.1, -21.9}, {-36.85, 174.76}};
  std::vector<Quelmor::tagFoundCity> cities;
  CString error;
  auto module = [&](int k) {
    Check(Quelmor::FindNearestCities(points[k][0], points[k][1], kNearestCount, 0, cities, error) == 1, error.GetString());
    Check(cities.size() == kNearestCount, "fewer cities than asked for");
  };
  module(0);  // warm: page cache and prepared statements
  Timing read, floor, ours;
  long long checksum = 0;
  int k = 0;
  for (auto _ : state) {
    read.Add(Timed([&] { benchmark::DoNotOptimize(raw.ReadRows()); }));
    floor.Add(Timed([&] { checksum += raw.Nearest(points[k][0], points[k][1], kNearestCount); }));
    const double seconds = Timed([&] { module(k); });
    ours.Add(seconds);
    state.SetIterationTime(seconds);
    k = (k + 1) % 5;
  }
  benchmark::DoNotOptimize(checksum);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["raw_read_ms"] = read.total / iterations * 1e3;
  state.counters["raw_nearest_ms"] = floor.total / iterations * 1e3;
  state.counters["module_ms"] = ours.total / iterations * 1e3;
  state.counters["ratio"] = ours.total / floor.total;
  state.counters["read_ratio"] = ours.total / read.total;
  state.counters["ratio_fastest"] = ours.fastest / floor.fastest;
  state.counters["read_ratio_fastest"] = ours.fastest / read.fastest;
  state.counters["statements"] = static_cast<double>(StatementsOf([&] { module(0); }));
  vdvbench::RecordTarget("Quelmor::FindNearestCities, 5 of 100,000 cities on a warm connection, vs a raw sqlite3 nearest",
                         ours.total / floor.total, 2.0);
  state.counters["cities"] = kCountries * kProvincesPerCountry * kCitiesPerProvince;
}

void BM_FindBesideRawFind(benchmark::State& state) {
  TheCatalogue();
  RawCatalogue raw;
  // The module's text, and the raw find's for the same cities: pinyin is found as its Han text.
  const char* const texts[] = {"城市1234", "省份1", "chengshi1234"};
  const char* const rawTexts[] = {"城市1234", "省份1", "城市1234"};
  const char* text = texts[state.range(0)];
  const char* rawText = rawTexts[state.range(0)];
  std::vector<Quelmor::tagFoundCity> cities;
  CString error;
  auto module = [&] { Check(Quelmor::FindCities(text, cities, error) == 1, error.GetString()); };
  const double first = Timed(module);  // warm; the pinyin's first call makes the names' keys
  const std::size_t rawMatches = raw.Find(rawText);
  Check(rawMatches == cities.size(), "the raw find and the module's find disagree");
  Timing read, floor, ours;
  for (auto _ : state) {
    read.Add(Timed([&] { benchmark::DoNotOptimize(raw.ReadLevels()); }));
    floor.Add(Timed([&] { benchmark::DoNotOptimize(raw.Find(rawText)); }));
    const double seconds = Timed(module);
    ours.Add(seconds);
    state.SetIterationTime(seconds);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["raw_read_ms"] = read.total / iterations * 1e3;
  state.counters["raw_find_ms"] = floor.total / iterations * 1e3;
  state.counters["module_ms"] = ours.total / iterations * 1e3;
  state.counters["ratio"] = ours.total / floor.total;
  state.counters["read_ratio"] = ours.total / read.total;
  state.counters["ratio_fastest"] = ours.fastest / floor.fastest;
  state.counters["read_ratio_fastest"] = ours.fastest / read.fastest;
  state.counters["matches"] = static_cast<double>(cities.size());
  state.counters["first_call_ms"] = first * 1e3;
  vdvbench::RecordTarget(std::string("Quelmor::FindCities(\"") + text +
                             "\") on 100,000 cities on a warm connection vs a raw sqlite3 find",
                         ours.total / floor.total, 2.0);
  state.counters["statements"] = static_cast<double>(StatementsOf(module));
}

// The sqlite3 program's query for the count cities nearest to a point (degrees): the same
// haversine, the rows without a place left out, the names of the winners.
std::string NearestSql(double latitudeDeg, double longitudeDeg, int count) {
  char sql[2048];
  std::snprintf(sql, sizeof sql,
                "select n.CId, ci.Name, p.Name, co.Name from (select CId, power(sin((radians(WD) - radians(%.6f)) / 2), "
                "2) + cos(radians(%.6f)) * cos(radians(WD)) * power(sin((radians(JD) - radians(%.6f)) / 2), 2) as h "
                "from %s where WD is not null and JD is not null and not (WD = 0 and JD = 0) order by h limit %d) n "
                "join %s ci on ci.Id = n.CId join %s p on p.Id = ci.PId join %s co on co.Id = p.CId order by n.h;",
                latitudeDeg, latitudeDeg, longitudeDeg, Table(CQVDBGlobalSetting::Table::Weather).c_str(), count,
                Table(CQVDBGlobalSetting::Table::City).c_str(), Table(CQVDBGlobalSetting::Table::Province).c_str(),
                Table(CQVDBGlobalSetting::Table::Country).c_str());
  return sql;
}

// The sqlite3 program's query for the cities whose own, province's or country's name holds text.
std::string FindSql(const std::string& text) {
  const std::string city = Table(CQVDBGlobalSetting::Table::City);
  const std::string province = Table(CQVDBGlobalSetting::Table::Province);
  const std::string country = Table(CQVDBGlobalSetting::Table::Country);
  return "select ci.Id, co.Name, p.Name, ci.Name from " + city + " ci join " + province + " p on p.Id = ci.PId join " +
         country + " co on co.Id = p.CId where instr(ci.Name, '" + text + "') or instr(p.Name, '" + text +
         "') or instr(co.Name, '" + text + "') order by instr(ci.Name, '" + text + "') = 0, co.Id, p.Id, ci.Id;";
}

// The command and the sqlite3 program in turn, 7 times each; (command, program) medians.
std::pair<double, double> CommandBesideProgram(const std::string& path, const std::vector<std::string>& command,
                                               const std::string& sql, double* commandPeak = nullptr,
                                               double* programPeak = nullptr) {
  std::vector<std::string> args = {"--db", "sqlite:" + path};
  args.insert(args.end(), command.begin(), command.end());
  std::vector<double> ours, floor, ourPeaks, floorPeaks;
  // Peaks are measured through GNU time (ChildProcess.h), which the times then include on both sides.
  const bool peaks = commandPeak != nullptr || programPeak != nullptr;
  const auto run = peaks ? vdvbench::RunChildMeasuringPeak : vdvbench::RunChild;
  for (int k = 0; k < 7; ++k) {
    const vdvbench::ChildRun program = run(VDV_SQLITE3_PROGRAM, {"-batch", "-readonly", path, sql}, "/dev/null");
    const vdvbench::ChildRun vodiduvor = run(VDV_VODIDUVOR_PROGRAM, args, "/dev/null");
    Check(program.status == 0 && vodiduvor.status == 0, "a command failed");
    floor.push_back(program.seconds);
    ours.push_back(vodiduvor.seconds);
    floorPeaks.push_back(program.peakMegabytes);
    ourPeaks.push_back(vodiduvor.peakMegabytes);
  }
  if (commandPeak) *commandPeak = *std::max_element(ourPeaks.begin(), ourPeaks.end());
  if (programPeak) *programPeak = *std::max_element(floorPeaks.begin(), floorPeaks.end());
  return {vdvbench::Median(ours), vdvbench::Median(floor)};
}

void BM_CommandBesideSqlite3Program(benchmark::State& state) {
  const std::string& path = TheCatalogue().Path();
  const char* const texts[] = {"城市1234", "省份1", "chengshi1234"};
  const char* const rawTexts[] = {"城市1234", "省份1", "城市1234"};
  for (auto _ : state) {
    const auto [nearest, nearestFloor] =
        CommandBesideProgram(path, {"nearest", "39.9", "116.41", "-n", "5"}, NearestSql(39.9, 116.41, 5));
    vdvbench::RecordTarget("`vodiduvor nearest 39.9 116.41 -n 5` (100,000 cities, a new process) vs the sqlite3 "
                           "program's nearest",
                           nearest / nearestFloor, 2.0);
    state.counters["nearest_ms"] = nearest * 1e3;
    state.counters["nearest_sqlite3_ms"] = nearestFloor * 1e3;
    for (int k = 0; k < 3; ++k) {
      const auto [find, findFloor] = CommandBesideProgram(path, {"find", texts[k]}, FindSql(rawTexts[k]));
      vdvbench::RecordTarget(std::string("`vodiduvor find ") + texts[k] +
                                 "` (100,000 cities, a new process) vs the sqlite3 program's find",
                             find / findFloor, 2.0);
      state.counters[std::string("find_") + std::to_string(k) + "_ms"] = find * 1e3;
      state.counters[std::string("find_") + std::to_string(k) + "_sqlite3_ms"] = findFloor * 1e3;
    }
  }
}

// 1,000,000 cities (2,000 countries x 20 provinces x 25 cities), every one with a placed row.
void BM_NearestPeakMemoryAtAMillion(benchmark::State& state) {
  vdvbench::GeneratedCatalogue catalogue({.countries = 2000,
                                          .provincesPerCountry = 20,
                                          .citiesPerProvince = 25,
                                          .ids = vdvbench::IdOrder::Sequential,
                                          .weather = vdvbench::WeatherRows::None,
                                          .analyze = false});
  {
    sqlite3* db = nullptr;
    Check(sqlite3_open(catalogue.Path().c_str(), &db) == SQLITE_OK, "open", db);
    const std::string sql = "insert into " + Table(CQVDBGlobalSetting::Table::Weather) +
                            " (CId, WD, JD) select Id, ((Id*7919)%17999)/100.0-89.99, ((Id*104729)%35999)/100.0-179.99 "
                            "from " + Table(CQVDBGlobalSetting::Table::City) + " order by Id; analyze";
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "placing the rows", db);
    sqlite3_close(db);
  }
  double ours = 0, floor = 0;
  for (auto _ : state) {
    const auto [seconds, floorSeconds] = CommandBesideProgram(
        catalogue.Path(), {"nearest", "39.9", "116.41", "-n", "5"}, NearestSql(39.9, 116.41, 5), &ours, &floor);
    state.SetIterationTime(seconds);
    state.counters["floor_s"] = floorSeconds;
  }
  state.counters["peak_MB"] = ours;
  state.counters["sqlite3_peak_MB"] = floor;
  std::printf("`vodiduvor nearest` on 1,000,000 cities: peak %.1f MB; the sqlite3 program's nearest: %.1f MB\n", ours,
              floor);
  vdvbench::RecordTarget("`vodiduvor nearest` on 1,000,000 cities: peak memory of the process", ours, 16.0, " MB");
}

BENCHMARK(BM_NearestBesideRawNearest)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_FindBesideRawFind)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_CommandBesideSqlite3Program)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NearestPeakMemoryAtAMillion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

VDV_BENCHMARK_MAIN();
