// Soak of interruptions: a writer process killed with SIGKILL at a random moment, 100 times per
// engine, while it imports batches (one transaction for the file), stores cities as the editor does
// and deletes provinces as the manager does. After each kill and at the end the catalogue is
// checked through a connection of its own: nothing is stored by halves (an imported province has
// all its cities with their weather rows, or is not there; an edited city has its weather row and
// its user's mark; no row outlives the row it belongs to; a deletion's recycle entry holds every
// city it took), names are once within their parent, and a SQLite file passes its integrity check.
// Run on a SQLite file and, when a server is given (VDV_BENCH_PG_URI, else VDV_TEST_PG_URI), on
// PostgreSQL. Prints what was done and found; the exit status is 1 when a check failed.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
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
#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "records/CityWeatherStore.h"
#include "records/QVCity.h"
#include "support/TargetLine.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kInterruptions = 100;
constexpr int kBatchCities = 8;  // cities of one imported province
constexpr int kEditProvinces = 4;

struct Finding {
  std::string engine;
  double seconds = 0;
  long operationsDone = 0;  // the writers' operations that finished before their kill
  long kills = 0;
  std::vector<std::string> problems;
  long cities = 0, provinces = 0, recycled = 0;
};
std::vector<Finding> g_findings;

// One writer process: operations one after another until it is killed. Each finished operation
// is written to the pipe as one byte, so that the parent knows how far it got.
[[noreturn]] void Write(const std::string& uri, unsigned seed, int progress) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetConnectionUri(CString(uri));
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  if (!db->IsOpen()) _exit(3);
  std::mt19937 random(seed);
  for (long n = 0;; ++n) {
    const std::string tag = std::to_string(seed) + "-" + std::to_string(n);
    const unsigned kind = random() % 3;
    if (kind == 0) {  // a province of kBatchCities cities, imported as one file
      std::string text = "Country,Province,City,DjDqy\n";
      for (int j = 0; j < kBatchCities; ++j)
        text += "国0,批省" + tag + ",城" + std::to_string(j) + "," + std::to_string(950 + j) + "\n";  // hPa
      std::vector<host::WeatherCsvRow> rows;
      host::WeatherCsvError csvError;
      host::ImportCounts counts;
      std::string error;
      if (host::ReadWeatherCsv(text, rows, csvError)) host::ImportWeatherRows(*db, rows, 0, counts, error);
    } else if (kind == 1) {  // a city with its weather row, as the editor's OK stores it
      CQVCountry country;
      country.Name = "国1";
      CQVProvince province;
      province.Name = CString("编省" + std::to_string(random() % kEditProvinces));
      CQVCity city;
      city.Name = CString("编城" + tag);
      CVODiduvor weather;
      weather.DjDqy = 101325.0;  // Pa
      Quelmor::CityWeatherStoreOptions how;
      how.takenCityName = Quelmor::CityWeatherStoreOptions::TakenCityName::UseExisting;
      Quelmor::StoreCityWeather(country, province, city, weather, how);
    } else {  // the manager's deletion of an imported province
      CVODiduvorDataAdmin admin;
      CVODiduvorDataAdmin::tagCityNode* root = admin.GetCityNodes(1);
      CVODiduvorDataAdmin::tagCityNode* china = nullptr;
      for (CVODiduvorDataAdmin::tagCityNode* node : root->Children)
        if (node->NodeName == "国0") china = node;
      if (china && !china->Children.empty()) {
        CVODiduvorDataAdmin::tagCityNode* target = china->Children[random() % china->Children.size()];
        CQVCountry country;
        country.Name = china->NodeName;
        country.ID = china->NodeId;
        CQVProvince province;
        province.Name = target->NodeName;
        province.ID = target->NodeId;
        admin.DeleteWeatherOfProvince(country, province);
      }
    }
    const char done = 1;
    if (write(progress, &done, 1) != 1) _exit(4);
  }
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

  vdvbench::CatalogueChecker check{uri, sqlite};
  std::mt19937 random(20270103u);
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < kInterruptions; ++k) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      Write(uri, 1000u + static_cast<unsigned>(k), fds[1]);
    }
    close(fds[1]);
    // Killed at a moment that falls inside some operation: after it has done a few.
    usleep(20000 + static_cast<useconds_t>(random() % 180000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) {
      finding.problems.push_back("writer " + std::to_string(k) + " ended before its kill (status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    } else {
      ++finding.kills;
    }
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) finding.operationsDone += got;
    close(fds[0]);
    for (const std::string& problem : check.Problems())
      finding.problems.push_back("after kill " + std::to_string(k + 1) + ": " + problem);
    if (finding.problems.size() > 20) break;  // enough to go on
  }
  finding.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  finding.cities = check.Number("select count(*) from City");
  finding.provinces = check.Number("select count(*) from Province");
  finding.recycled = check.Number("select count(*) from Recycle");
  return finding;
}

void BM_KillSoakSQLite(benchmark::State& state) {
  for (auto _ : state) {
    char pattern[] = "/tmp/vdv-bench-kill-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    g_findings.push_back(Soak("SQLite", std::string("sqlite:") + pattern + "/weather.db", true));
    state.SetIterationTime(g_findings.back().seconds);
    std::filesystem::remove_all(pattern);
  }
  state.counters["interruptions"] = kInterruptions;
}
BENCHMARK(BM_KillSoakSQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_KillSoakPostgreSQL(benchmark::State& state) {
  const std::string server = vdvbench::BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  for (auto _ : state) {
    const std::string schema = "vdv_kill_" + std::to_string(getpid());
    vdvbench::RunOnServer(server, "create schema " + schema);
    const std::string uri = vdvbench::SchemaUri(server, schema);
    g_findings.push_back(Soak("PostgreSQL", uri, false));
    state.SetIterationTime(g_findings.back().seconds);
    vdvbench::RunOnServer(server, "drop schema " + schema + " cascade");
  }
  state.counters["interruptions"] = kInterruptions;
}
BENCHMARK(BM_KillSoakPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
    vdvbench::RecordTarget("kill -9 soak of " + std::to_string(kInterruptions) + " interruptions on " + f.engine +
                               ": half-stored changes, orphans or integrity problems",
                           static_cast<double>(f.problems.size()), 0, " problems");
  std::printf("\nkill soak: a writer (imports of %d-city provinces, the editor's stores, the manager's deletions of "
              "provinces) killed with SIGKILL %d times\n",
              kBatchCities, kInterruptions);
  for (const Finding& f : g_findings) {
    std::printf("  %-10s %6.2f s, %ld kills, %ld operations finished before them; %ld provinces, %ld cities, %ld "
                "deletions kept for undoing\n",
                f.engine.c_str(), f.seconds, f.kills, f.operationsDone, f.provinces, f.cities, f.recycled);
    for (const std::string& problem : f.problems) std::printf("    PROBLEM: %s\n", problem.c_str());
    if (f.problems.empty()) std::printf("    nothing stored by halves, no orphans, integrity: ok\n");
    ok = ok && f.problems.empty();
  }
  vdvbench::PrintTargets();
  return ok ? 0 : 1;
}
