// The record store beside raw sqlite3 prepared statements doing the same work, in one run, on
// a database of 100,000 cities with a weather row each. Prints the module/raw time ratios last.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "records/QVCity.h"
#include "records/VODiduvor.h"
#include "support/GeneratedCatalogue.h"
#include "support/RatioReporter.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

// Times three jobs in pairs, once through the record store and once through hand-written sqlite3
// calls: adding a city, reading one weather row and reading the whole location list. main
// registers the benchmarks, builds one database file and opens a second, raw connection to it; the
// benchmark bodies reach both through TheStore() and the global settings. The store has to exist
// before the benchmarks run and is taken down after the ratios are printed. The insert pair
// deletes its own rows through the raw connection, so the later read benchmarks still find the
// original 100,000 cities.
constexpr int kProvinces = 100;
constexpr int kCitiesPerProvince = 1000;
// 100 x 1000 = 100,000. Also the highest city id, since ids run in row order from 1; the weather
// benchmarks draw ids from 1 to this value.
constexpr int kCities = kProvinces * kCitiesPerProvince;

// State shared by all benchmarks. The catalogue is owned by its pointer, but raw is a plain handle
// that BuildStore opens and RemoveStore must close.
struct Store {
  std::unique_ptr<vdvbench::GeneratedCatalogue> catalogue;
  sqlite3* raw = nullptr;  // the floor: a connection of its own, same pragmas
};

// Created on first use and empty until BuildStore fills it. Check also calls this, possibly before
// raw is open, and so tests raw for null.
Store& TheStore() {
  static Store store;
  return store;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s (%s)\n", what, TheStore().raw ? sqlite3_errmsg(TheStore().raw) : "");
    std::exit(1);
  }
}

void Exec(sqlite3* db, const std::string& sql) { Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str()); }

// One country (中国) of 100 provinces (省1 … 省100) of 1,000 cities (城市0 … 城市99999), ids in
// row order, a weather row for every city.
std::string ChinaName(long long) { return "中国"; }
std::string ProvinceName(long long id) { return "省" + std::to_string(id); }
// Ids start at 1 and the numbers in the names at 0, hence the minus one: id 1 gives 城市0, id 100000
// gives 城市99999.
std::string CityName(long long id) { return "城市" + std::to_string(id - 1); }

void BuildStore(const char* synchronous) {
  Store& s = TheStore();
  s.catalogue = std::make_unique<vdvbench::GeneratedCatalogue>(vdvbench::CatalogueShape{
      .countries = 1,
      .provincesPerCountry = kProvinces,
      .citiesPerProvince = kCitiesPerProvince,
      .ids = vdvbench::IdOrder::Sequential,
      .weather = vdvbench::WeatherRows::EveryCity,
      .analyze = false,
      .countryName = ChinaName,
      .provinceName = ProvinceName,
      .cityName = CityName,
  });
  // Nothing in this function opens the store's database; it has to be open once the catalogue is
  // built, which the next check confirms.
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  Check(db->IsOpen(), "opening the store");
  Check(db->RunStatement(CString("pragma synchronous=") + synchronous) != 0, "synchronous");
  // A negative cache_size counts KiB instead of pages: 65536 KiB is 64 MiB. The raw connection
  // gets the same figure, so neither side gains from a larger page cache.
  Check(db->RunStatement("pragma cache_size=-65536") != 0, "cache size");  // KiB

  // NOMUTEX drops SQLite's own locking of the connection, so only one thread at a time may use it.
  // The handle is written straight into the store so that Check can read its error text if opening
  // fails.
  Check(sqlite3_open_v2(s.catalogue->Path().c_str(), &s.raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK,
        "raw connection");
  // Two connections write to one file, so a lock held by the other is waited for, up to 5000 ms,
  // before a statement fails as busy.
  sqlite3_busy_timeout(s.raw, 5000);
  // WAL mode is recorded in the database file, whereas synchronous and cache_size belong to one
  // connection and therefore have to be set on each.
  Exec(s.raw, "pragma journal_mode=WAL");
  Exec(s.raw, std::string("pragma synchronous=") + synchronous);
  Exec(s.raw, "pragma cache_size=-65536");
}

// The raw connection closes before the catalogue whose file it uses is destroyed. Both members end
// up null, as before BuildStore.
void RemoveStore() {
  Store& s = TheStore();
  sqlite3_close_v2(s.raw);
  s.raw = nullptr;
  s.catalogue.reset();
}

// Rows that a benchmark added are removed after it, so that every run meets the same table.
void RemoveCitiesAbove(long long lastId) {
  // Works for rows added through either connection, provided they are committed. It relies on new
  // cities getting ids above the maximum noted before the loop.
  Exec(TheStore().raw, "delete from City where Id>" + std::to_string(lastId));
}

// An aggregate without grouping yields one row even for an empty table; its null would then read
// as 0.
long long LastCityId() {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(TheStore().raw, "select max(Id) from City", -1, &st, nullptr);
  sqlite3_step(st);
  long long id = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return id;
}

// Each iteration adds a city that does not exist yet, spread over the provinces: n=0 gives 新城0 in
// province 1, n=99 gives province 100, n=100 is back in province 1. The counter restarts at 0
// whenever the library calls this function again, so without the removal at the end the same names
// would be found as duplicates.
void BM_AddNewCity_Module(benchmark::State& state) {
  const long long last = LastCityId();
  long n = 0;
  for (auto _ : state) {
    CQVCity city;
    city.PId = static_cast<int>(1 + n % kProvinces);
    city.Name.Format("新城%ld", n++);
    if (city.AddIfNotExist(nullptr, 1) != Quelmor::DBS_ADDED) state.SkipWithError("AddIfNotExist failed");
    benchmark::DoNotOptimize(city.ID);
  }
  RemoveCitiesAbove(last);  // the timing has stopped with the loop
}

// Does by hand what the store is asked for: look the city up by province and name, insert it if no
// row matches, take the new id. Both statements are prepared once outside the loop, so their
// preparation is not timed.
void BM_AddNewCity_Raw(benchmark::State& state) {
  sqlite3* db = TheStore().raw;
  const long long last = LastCityId();
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "select * from City where PId=? and Name=?", -1, &find, nullptr);
  sqlite3_prepare_v2(db, "insert into City (Name,PId) values (?,?)", -1, &insert, nullptr);
  long n = 0;
  char name[64];
  for (auto _ : state) {
    int pid = static_cast<int>(1 + n % kProvinces);
    // snprintf returns the length in bytes without the terminator, which is what the binds below
    // need. The text is 6 bytes of UTF-8 plus at most 19 digits, well within the 64.
    int length = std::snprintf(name, sizeof name, "新城%ld", n++);
    sqlite3_bind_int(find, 1, pid);
    sqlite3_bind_text(find, 2, name, length, SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(find) == SQLITE_ROW) ++rows;
    // A statement that has been stepped refuses new bindings until it is reset, so each one is
    // reset before the next round.
    sqlite3_reset(find);
    if (rows == 0) {
      sqlite3_bind_text(insert, 1, name, length, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, pid);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
      sqlite3_reset(insert);
      benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
    }
  }
  sqlite3_finalize(find);
  sqlite3_finalize(insert);
  RemoveCitiesAbove(last);  // the timing has stopped with the loop
}

// A weather row read into the record: the store's recordset and GetDataFromRecordSet (through
// MakeObjectFromRS), with the city id bound.
void BM_ReadWeather_Module(benchmark::State& state) {
  // The fixed seed gives the three weather benchmarks the same sequence of cities, so their times
  // differ by method and not by the rows they happen to hit.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> city(1, kCities);
  for (auto _ : state) {
    CVODiduvor weather;
    Ostrel::CADORecordset rs;
    weather.ExecSql("select * from Weather where CId=?", {city(random)}, &rs);
    if (rs.RowCount() < 1 || !weather.MakeObjectFromRS(rs)) state.SkipWithError("no row");
    benchmark::DoNotOptimize(weather.DjDqy);
  }
}

// The same with the city id formatted into the statement text, as a query built with Format
// does: every city is a new statement to prepare.
void BM_ReadWeather_ModuleFormattedSql(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> city(1, kCities);
  for (auto _ : state) {
    CVODiduvor weather;
    Ostrel::CADORecordset rs;
    CString sql;
    sql.Format("select * from %s where CId=%d", weather.GetTableName(), city(random));
    weather.ExecSql(sql, &rs);
    if (rs.RowCount() < 1 || !weather.MakeObjectFromRS(rs)) state.SkipWithError("no row");
    benchmark::DoNotOptimize(weather.DjDqy);
  }
}

// Fills the record by column position, so it depends on the order of the Weather table: 0 is ID, 1
// and 2 are integers, 3 to 16 are 14 reals, 17 is an integer and 18 to 33 are 16 reals. A column
// added or moved in the table shifts these numbers and both pointer arrays.
void BM_ReadWeather_Raw(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> city(1, kCities);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(TheStore().raw, "select * from Weather where CId=?", -1, &st, nullptr);
  for (auto _ : state) {
    CVODiduvorData weather;
    sqlite3_bind_int(st, 1, city(random));
    if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("no row");
    // Columns in table order after ID, with the record's conversions.
    double* reals[] = {&weather.WD, &weather.JD, &weather.DjDqy, &weather.XjDqy, &weather.DjCnSwGqWd,
                       &weather.DjKtSwGqWd, &weather.XjKtSwGqWd, &weather.XjKtRPjWd, &weather.XjJsRJC,
                       &weather.XjKtSwSqWd, &weather.ZlYPjXdSd, &weather.ZRYPjXdSd, &weather.DjSwZdFxPjFs,
                       &weather.XjSwPjFs};
    weather.CId = static_cast<long>(sqlite3_column_int64(st, 1));
    weather.DistrictCode = sqlite3_column_int(st, 2);
    for (int i = 0; i < 14; ++i) *reals[i] = sqlite3_column_double(st, 3 + i);
    weather.XjKtDqTmDDj = sqlite3_column_int(st, 17);
    double* rest[] = {&weather.XjTfSwGqWd, &weather.XjTfSwXdSd, &weather.DjTfSwGqWd, &weather.DjKtSwXdSd,
                      &weather.DjSwPjFs, &weather.DjLfStCxXz_N, &weather.DjLfStCxXz_NE, &weather.DjLfStCxXz_E,
                      &weather.DjLfStCxXz_SE, &weather.DjLfStCxXz_S, &weather.DjLfStCxXz_SW, &weather.DjLfStCxXz_W,
                      &weather.DjLfStCxXz_NW, &weather.DBMNPJWD, &weather.DBMZRYPJWD, &weather.DBMZLYPJWD};
    for (int i = 0; i < 16; ++i) *rest[i] = sqlite3_column_double(st, 18 + i);
    // The scaling is part of the work compared: a stored 1000 becomes 100000 here, and a stored 60
    // becomes 0.6 in the four fields multiplied by 0.01.
    weather.DjDqy *= 100.0;
    weather.XjDqy *= 100.0;
    weather.ZlYPjXdSd *= 0.01;
    weather.ZRYPjXdSd *= 0.01;
    weather.XjTfSwXdSd *= 0.01;
    weather.DjKtSwXdSd *= 0.01;
    // Only one row was stepped, so the statement is still active; the reset ends the read and
    // allows the next bind.
    sqlite3_reset(st);
    benchmark::DoNotOptimize(weather.DjDqy);
  }
  sqlite3_finalize(st);
}

// The location tree's three ordered queries, every row read: through the recordset.
struct Row {
  long id;
  long parent;
  CString name;
};

// The vector is reserved once for 100,000 + 100 + 1 = 101,001 rows, and clear() keeps that
// capacity, so its growth is not timed. Making and destroying the name strings is.
void BM_ReadAllLocations_Module(benchmark::State& state) {
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
  const char* const queries[] = {"select Id,Name from Country order by Id",
                                 "select Id,CId,Name from Province order by CId,Id",
                                 "select Id,PId,Name from City order by PId,Id"};
  std::vector<Row> rows;
  rows.reserve(kCities + kProvinces + 1);
  for (auto _ : state) {
    rows.clear();
    for (int q = 0; q < 3; ++q) {
      Ostrel::CADORecordset rs(db);
      rs.Open(queries[q]);
      const int count = rs.RowCount();
      for (int i = 0; i < count; ++i) {
        Row row{0, 0, CString()};
        rs.ReadFieldAt(0, row.id);
        // The country query has no parent column: its parent stays 0 and its name is at index 1
        // instead of 2.
        if (q > 0) rs.ReadFieldAt(1, row.parent);
        rs.ReadFieldAt(q > 0 ? 2 : 1, row.name, CString());
        rows.push_back(std::move(row));
        rs.MoveToNext();
      }
    }
    if (rows.size() != static_cast<std::size_t>(kCities + kProvinces + 1)) state.SkipWithError("row count");
    benchmark::DoNotOptimize(rows.data());
  }
}

// Builds the same Row vector as the recordset version, so the cost of storing rows is on both
// sides and the ratio reflects the reading.
void BM_ReadAllLocations_Raw(benchmark::State& state) {
  const char* const queries[] = {"select Id,Name from Country order by Id",
                                 "select Id,CId,Name from Province order by CId,Id",
                                 "select Id,PId,Name from City order by PId,Id"};
  sqlite3_stmt* st[3];
  for (int q = 0; q < 3; ++q) sqlite3_prepare_v2(TheStore().raw, queries[q], -1, &st[q], nullptr);
  std::vector<Row> rows;
  rows.reserve(kCities + kProvinces + 1);
  for (auto _ : state) {
    rows.clear();
    for (int q = 0; q < 3; ++q) {
      while (sqlite3_step(st[q]) == SQLITE_ROW) {
        Row row{0, 0, CString()};
        row.id = static_cast<long>(sqlite3_column_int64(st[q], 0));
        if (q > 0) row.parent = static_cast<long>(sqlite3_column_int64(st[q], 1));
        const int nameColumn = q > 0 ? 2 : 1;
        row.name = CString(reinterpret_cast<const char*>(sqlite3_column_text(st[q], nameColumn)),
                           sqlite3_column_bytes(st[q], nameColumn));
        rows.push_back(std::move(row));
      }
      sqlite3_reset(st[q]);
    }
    benchmark::DoNotOptimize(rows.data());
  }
  for (sqlite3_stmt* s : st) sqlite3_finalize(s);
}

}  // namespace

int main(int argc, char** argv) {
  // Both connections commit with the same durability; "full" is the store's default, "normal"
  // (the default here) keeps disk flushes from hiding the code's own cost.
  const char* synchronous = std::getenv("VDV_BENCH_SYNCHRONOUS");
  // A fixed iteration count (VDV_BENCH_ITERATIONS) makes runs comparable under an instruction
  // counter such as callgrind.
  const char* fixedIterations = std::getenv("VDV_BENCH_ITERATIONS");
  // The names serve as keys: the ratio pairs further down repeat them, so a renamed benchmark has
  // to change in both places.
  const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
      {"BM_AddNewCity_Module", BM_AddNewCity_Module},
      {"BM_AddNewCity_Raw", BM_AddNewCity_Raw},
      {"BM_ReadWeather_Module", BM_ReadWeather_Module},
      {"BM_ReadWeather_ModuleFormattedSql", BM_ReadWeather_ModuleFormattedSql},
      {"BM_ReadWeather_Raw", BM_ReadWeather_Raw},
      {"BM_ReadAllLocations_Module", BM_ReadAllLocations_Module},
      {"BM_ReadAllLocations_Raw", BM_ReadAllLocations_Raw},
  };
  for (const auto& [name, function] : benchmarks) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond);
    // An empty variable counts as unset. With a count there is one run of exactly that length;
    // otherwise the library picks the length, repeats five times and reports only the aggregates.
    if (fixedIterations && *fixedIterations) {
      b->Iterations(std::atoll(fixedIterations))->Repetitions(1);
    } else {
      b->Repetitions(5)->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  BuildStore(synchronous && *synchronous ? synchronous : "normal");
  // In each pair the first time is divided by the second. Both ways of reading weather through the
  // store share one raw floor.
  vdvbench::RatioReporter reporter("module / raw sqlite3",
                                   {{"BM_AddNewCity_Module", "BM_AddNewCity_Raw"},
                                    {"BM_ReadWeather_Module", "BM_ReadWeather_Raw"},
                                    {"BM_ReadWeather_ModuleFormattedSql", "BM_ReadWeather_Raw"},
                                    {"BM_ReadAllLocations_Module", "BM_ReadAllLocations_Raw"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  RemoveStore();
  benchmark::Shutdown();
  return 0;
}
