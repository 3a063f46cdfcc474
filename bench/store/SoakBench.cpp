// Soak: eight writer processes at once on one catalogue, each running a bounded mix of adds (the
// editor's store of a city with its weather row), imports of small batches and deletions of
// cities, all drawn from one small pool of names so that they collide all the time. Afterwards
// the catalogue is checked: SQLite's integrity check, every name once within its parent, at most
// one weather row per city and table. Run on the SQLite file and, when a server is given
// (VDV_BENCH_PG_URI, else VDV_TEST_PG_URI), on PostgreSQL. Prints what was done and found; the
// exit status is 1 when a check failed.
//
// Figures: operations per second of all writers together, and the share of operations that gave
// up on a lock (a clear failure, never a silent duplicate).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "CatalogueChecks.h"
#include "admin/VODiduvorDataAdmin.h"
#include "records/QVCity.h"
#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "ostrel/ADORecordset.h"
#include "records/CityWeatherStore.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kWriters = 8;
constexpr int kOperationsPerWriter = 150;
constexpr int kCountries = 3, kProvincesPerCountry = 4, kCitiesPerProvince = 25;  // 300 names
constexpr int kImportBatch = 12;
constexpr int kKillSeconds = 600;

struct Tally {
  long adds = 0, imports = 0, deletions = 0;
  long locked = 0;  // gave up on a lock, with the store's message
  long failed = 0;  // any other failure
};

struct Finding {
  std::string engine;
  double seconds = 0;
  Tally tally;
  std::vector<std::string> problems;  // empty: every check passed
  long cities = 0, orphanCities = 0, orphanRows = 0;
};
std::vector<Finding> g_findings;

std::string PoolCountry(int c) { return "国" + std::to_string(c); }
std::string PoolProvince(int p) { return "省" + std::to_string(p); }
std::string PoolCity(int c) { return "城" + std::to_string(c); }

bool IsLockFailure(const CString& text) { return text.Find("database is locked") >= 0; }

// One writer process: its own connection, its own sequence of operations.
Tally Write(const std::string& uri, unsigned seed) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetConnectionUri(CString(uri));
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  Tally tally;
  if (!db->IsOpen()) {
    tally.failed = kOperationsPerWriter;
    return tally;
  }
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto place = [&](int& country, int& province, int& city) {
    country = pick(kCountries);
    province = pick(kProvincesPerCountry);
    city = pick(kCitiesPerProvince);
  };
  for (int op = 0; op < kOperationsPerWriter; ++op) {
    const int kind = pick(4);
    int country = 0, province = 0, city = 0;
    if (kind <= 1) {  // add, as the editor's OK does
      ++tally.adds;
      place(country, province, city);
      CQVCountry c;
      c.Name = PoolCountry(country);
      CQVProvince p;
      p.Name = PoolProvince(province);
      CQVCity t;
      t.Name = PoolCity(city);
      CVODiduvor weather;
      weather.DjDqy = 101325.0 + op;  // Pa
      Quelmor::CityWeatherStoreOptions how;
      how.takenCityName = Quelmor::CityWeatherStoreOptions::TakenCityName::UseExisting;
      const Quelmor::CityWeatherStoreResult stored = Quelmor::StoreCityWeather(c, p, t, weather, how);
      if (!stored.Succeeded()) ++(IsLockFailure(db->LastErrorText()) ? tally.locked : tally.failed);
    } else if (kind == 2) {  // import of a small batch
      ++tally.imports;
      std::string text = "Country,Province,City,DjDqy\n";
      for (int i = 0; i < kImportBatch; ++i) {
        place(country, province, city);
        text += PoolCountry(country) + "," + PoolProvince(province) + "," + PoolCity(city) + "," +
                std::to_string(950 + op % 100) + "\n";  // hPa, inside the range the import takes
      }
      std::vector<host::WeatherCsvRow> rows;
      host::WeatherCsvError csvError;
      host::ImportCounts counts;
      std::string error;
      if (!host::ReadWeatherCsv(text, rows, csvError) || !host::ImportWeatherRows(*db, rows, 0, counts, error))
        ++(error.find("database is locked") != std::string::npos ? tally.locked : tally.failed);
    } else {  // deletion of a city and its rows, as the manager's delete does
      ++tally.deletions;
      place(country, province, city);
      const std::array<std::string, 3> names = {PoolCountry(country), PoolProvince(province), PoolCity(city)};
      std::string error;
      const long id = host::FindCityId(names, error);
      if (id < 0) {
        ++(error.find("database is locked") != std::string::npos ? tally.locked : tally.failed);
        continue;
      }
      if (id == 0) continue;  // not there (yet, or any more)
      // The manager's own deletion: the city row and both weather rows, under the writer lock.
      CQVCity key;
      key.ID = id;
      if (!CVODiduvorDataAdmin().DeleteWeatherofCity(key)) ++(IsLockFailure(db->LastErrorText()) ? tally.locked : tally.failed);
    }
  }
  settings->CloseDatabase();
  return tally;
}

Finding Soak(const std::string& engine, const std::string& uri, bool sqlite) {
  Finding finding;
  finding.engine = engine;
  // The tables, made once before the writers start; the parent keeps no connection across fork.
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetConnectionUri(CString(uri));
  if (!settings->GetUserDatabase()->IsOpen()) {
    finding.problems.push_back("cannot open: " + settings->GetLastErrorText().str());
    return finding;
  }
  settings->CloseDatabase();

  std::vector<pid_t> children;
  std::vector<int> pipes;
  const auto start = std::chrono::steady_clock::now();
  for (int w = 0; w < kWriters; ++w) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const Tally tally = Write(uri, 7919u * static_cast<unsigned>(w + 1));
      const ssize_t written = write(fds[1], &tally, sizeof tally);
      _exit(written == static_cast<ssize_t>(sizeof tally) ? 0 : 1);
    }
    close(fds[1]);
    children.push_back(child);
    pipes.push_back(fds[0]);
  }
  for (std::size_t w = 0; w < children.size(); ++w) {
    // Bounded: a writer still running after the limit is killed and counted as a problem.
    int status = 0;
    const auto limit = start + std::chrono::seconds(kKillSeconds);
    while (waitpid(children[w], &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > limit) {
        kill(children[w], SIGKILL);
        waitpid(children[w], &status, 0);
        finding.problems.push_back("writer " + std::to_string(w) + " did not finish");
        break;
      }
      usleep(20000);
    }
    Tally tally;
    if (read(pipes[w], &tally, sizeof tally) == static_cast<ssize_t>(sizeof tally)) {
      finding.tally.adds += tally.adds;
      finding.tally.imports += tally.imports;
      finding.tally.deletions += tally.deletions;
      finding.tally.locked += tally.locked;
      finding.tally.failed += tally.failed;
    }
    close(pipes[w]);
  }
  finding.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // A check that cannot run counts as a problem (Number gives -1).
  vdvbench::CatalogueChecker check{uri, sqlite};
  if (sqlite) {
    const auto verdict = check.Query("pragma integrity_check");
    if (verdict.empty() || verdict[0].empty() || verdict[0][0] != "ok")
      finding.problems.push_back("integrity check: " + (verdict.empty() ? std::string("no answer") : verdict[0][0]));
  }
  struct Unique {
    const char* table;
    const char* key;
  };
  for (const Unique& u : {Unique{"Country", "Name"}, Unique{"Province", "CId, Name"}, Unique{"City", "PId, Name"},
                          Unique{"Weather", "CId"}, Unique{"WeatherNew", "CId"}}) {
    const long repeated = check.Number(std::string("select count(*) from (select ") + u.key + " from " + u.table +
                                       " group by " + u.key + " having count(*) > 1) repeated");
    if (repeated != 0)
      finding.problems.push_back(std::string(u.table) + ": " + std::to_string(repeated) + " keys stored more than once");
  }
  if (finding.tally.failed > 0)
    finding.problems.push_back(std::to_string(finding.tally.failed) + " operations failed for another reason than a lock");
  finding.cities = check.Number("select count(*) from City");
  // A city added while its province was being deleted, a weather row of a city deleted meanwhile:
  // counted, not failed (the soak deletes cities only, so neither should be left).
  finding.orphanCities = check.Number("select count(*) from City c where not exists (select 1 from Province p where p.Id = c.PId)");
  finding.orphanRows = check.Number("select count(*) from Weather w where not exists (select 1 from City c where c.Id = w.CId)");
  return finding;
}

void BM_SoakSQLite(benchmark::State& state) {
  for (auto _ : state) {
    char pattern[] = "/tmp/vdv-bench-soak-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    g_findings.push_back(Soak("SQLite", std::string("sqlite:") + pattern + "/weather.db", true));
    state.SetIterationTime(g_findings.back().seconds);
    std::filesystem::remove_all(pattern);
  }
  state.counters["operations"] = kWriters * kOperationsPerWriter;
}
BENCHMARK(BM_SoakSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_SoakPostgreSQL(benchmark::State& state) {
  const std::string server = vdvbench::BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  for (auto _ : state) {
    const std::string schema = "vdv_soak_" + std::to_string(getpid());
    vdvbench::RunOnServer(server, "create schema " + schema);
    const std::string uri = vdvbench::SchemaUri(server, schema);
    g_findings.push_back(Soak("PostgreSQL", uri, false));
    state.SetIterationTime(g_findings.back().seconds);
    vdvbench::RunOnServer(server, "drop schema " + schema + " cascade");
  }
  state.counters["operations"] = kWriters * kOperationsPerWriter;
}
BENCHMARK(BM_SoakPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // A failed deletion tells the user in a box; the writers have no display.
  setenv("VODIDUVOR_UI", "headless", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool ok = true;
  for (const Finding& f : g_findings)
    vdvbench::RecordTarget("soak of " + std::to_string(kWriters) + " writer processes on " + f.engine + ": integrity or uniqueness problems",
                           static_cast<double>(f.problems.size()), 0, " problems");
  std::printf("\nsoak: %d writers x %d operations (adds, imports of %d rows, deletions) on %d names\n", kWriters,
              kOperationsPerWriter, kImportBatch, kCountries * kProvincesPerCountry * kCitiesPerProvince);
  for (const Finding& f : g_findings) {
    const long operations = f.tally.adds + f.tally.imports + f.tally.deletions;
    std::printf("  %-10s %6.2f s, %5.0f operations/s; %ld adds, %ld imports, %ld deletions; %ld gave up on a lock "
                "(%.1f%%); %ld cities left, %ld without their province, %ld weather rows without their city\n",
                f.engine.c_str(), f.seconds, operations / f.seconds, f.tally.adds, f.tally.imports, f.tally.deletions,
                f.tally.locked, 100.0 * f.tally.locked / std::max(1L, operations), f.cities, f.orphanCities,
                f.orphanRows);
    for (const std::string& problem : f.problems) std::printf("    PROBLEM: %s\n", problem.c_str());
    if (f.problems.empty()) std::printf("    integrity and uniqueness: ok\n");
    ok = ok && f.problems.empty();
  }
  vdvbench::PrintTargets();
  return ok ? 0 : 1;
}
