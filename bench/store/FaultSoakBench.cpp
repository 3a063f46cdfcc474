// Soak of lost connections: what a user does in the dialogs (the manager's opening, the editor's
// save of a renamed city with a typed value, the deletion of a province) and imports, on
// PostgreSQL through a loopback proxy (tests/support/FaultProxy.h) that drops the connection at a
// random exchange of most operations, or stalls it. After each operation the catalogue is checked
// through a connection of its own (bench/store/CatalogueChecks.h: nothing stored by halves, no
// orphans), and what the user was told: a struck operation tells its failure once (one error box,
// or the import's one message), with its reason; an operation no fault struck tells none. Needs a
// server: VDV_BENCH_PG_URI, else VDV_TEST_PG_URI.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "CatalogueChecks.h"
#include "afx/afxbackend.h"
#include "afx/afxheadless.h"
#include "driver/UiDriver.h"
#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "ostrel/StatementTrace.h"
#include "zovo/WeatherColumns.h"
#include "records/CityWeatherStore.h"
#include "res/resource.h"
#include "support/FaultProxy.h"
#include "support/TargetLine.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

constexpr int kOperations = 240;
constexpr int kBatchCities = 8;

struct Finding {
  double seconds = 0;
  long operations = 0, struck = 0, stalls = 0, toldWithReason = 0, succeeded = 0;
  std::vector<std::string> problems;
};
Finding g_finding;
bool g_ran = false;

int ServerPort(const std::string& uri) {
  const std::size_t at = uri.find('@');
  const std::size_t hostStart = at == std::string::npos ? uri.find("://") + 3 : at + 1;
  const std::string host = uri.substr(hostStart, uri.find_first_of("/?", hostStart) - hostStart);
  const std::size_t colon = host.rfind(':');
  return colon == std::string::npos ? 5432 : std::atoi(host.substr(colon + 1).c_str());
}

// The boxes that tell of a failure: the error icons.
std::vector<std::string> ErrorBoxes(const std::vector<MessageBoxRecord>& boxes) {
  std::vector<std::string> errors;
  for (const MessageBoxRecord& box : boxes)
    if (box.icon == MessageBoxIcon::Error) errors.push_back(box.text.str());
  return errors;
}

std::string PgEscape(const std::string& text) { return "'" + text + "'"; }

}  // namespace

void BM_FaultSoakPostgreSQL(benchmark::State& state) {
  const std::string server = vdvbench::BenchServerUri();
  if (server.empty()) {
    state.SkipWithError("no PostgreSQL server: set VDV_BENCH_PG_URI or VDV_TEST_PG_URI");
    return;
  }
  for (auto _ : state) {
    g_ran = true;
    Finding& f = g_finding;
    const std::string schema = "vdv_faults_" + std::to_string(getpid());
    vdvbench::RunOnServer(server, "create schema " + schema);
    const std::string uri = vdvbench::SchemaUri(server, schema);
    vdvbench::CatalogueChecker check{uri, false};
    vdv_test::FaultProxy proxy("127.0.0.1", ServerPort(server));
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    // Each operation on a connection of its own (another application_name), so that the pause
    // after a loss (docs/database.md) does not carry over to the next one.
    auto connect = [&](long n, bool stall) {
      settings->SetConnectionUri(CString(proxy.Through(uri) + "&application_name=vdv_soak_" + std::to_string(n) +
                                         (stall ? "&statement_timeout=1" : "")));
    };
    connect(0, false);
    // A catalogue to work on: provinces to delete, cities to edit (stored as the editor stores them,
    // with a user's mark).
    for (int p = 0; p < 12; ++p) {
      CQVCountry country;
      country.Name = "国1";
      CQVProvince province;
      province.Name = "编省0";
      CQVCity city;
      city.Name = CString("编城" + std::to_string(p));
      CVODiduvor weather;
      weather.DjDqy = 101325.0;  // Pa
      Quelmor::CityWeatherStoreOptions how;
      Quelmor::WeatherColumnSet written;
      written.set(Quelmor::WeatherColumnIndex(*Quelmor::FindWeatherColumn("DjDqy")));
      how.writtenColumns = written;  // the other values none, so that the editor checks only this one
      if (!Quelmor::StoreCityWeather(country, province, city, weather, how).Succeeded())
        f.problems.push_back("cannot seed the catalogue: " + settings->GetUserDatabase()->LastErrorText().str());
      std::string text = "Country,Province,City,DjDqy\n";
      for (int j = 0; j < kBatchCities; ++j) text += "国0,批省s" + std::to_string(p) + ",城" + std::to_string(j) + ",990\n";
      std::vector<host::WeatherCsvRow> rows;
      host::WeatherCsvError csvError;
      host::ImportCounts counts;
      std::string error;
      if (!host::ReadWeatherCsv(text, rows, csvError) ||
          !host::ImportWeatherRows(*settings->GetUserDatabase(), rows, 0, counts, error))
        f.problems.push_back("cannot seed the catalogue: " + error);
    }

    // The statements of the operation, for a problem's report: which one the fault struck.
    std::vector<std::string> statements;
    Ostrel::SetStatementObserver([&](std::string_view sql) { statements.emplace_back(sql.substr(0, 80)); });
    CWindowBackendScope headless(AfxGetHeadlessBackend());
    CUiDriver ui;
    std::mt19937 random(29u);
    const auto start = std::chrono::steady_clock::now();
    for (long n = 1; n <= kOperations && f.problems.size() < 20; ++n) {
      const unsigned kind = random() % 4;
      const bool fault = random() % 10 < 7;
      const bool stall = fault && random() % 10 == 0;
      const long at = 1 + static_cast<long>(random() % 12);
      proxy.Disarm();
      proxy.Heal();
      connect(n, stall);
      ui.Backend().Reset();
      statements.clear();
      if (fault) proxy.Arm(stall ? vdv_test::FaultProxy::Fault::Stall : vdv_test::FaultProxy::Fault::Drop, at);
      std::string what;
      bool importFailed = false;
      std::string importError;
      std::string renamedTo;
      if (kind == 0) {
        what = "the manager's opening";
        CQvUiWeatherManagerDlg dlg;
        ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
        dlg.DoModal();
      } else if (kind == 1) {
        what = "the editor's save";
        const auto names = check.Query("select c.Name from City c join Province p on p.Id = c.PId where p.Name = '编省0' "
                                       "order by c.Id limit 1");
        if (names.empty() || names[0].empty()) continue;
        renamedTo = "编城r" + std::to_string(n);
        CQvUiWeatherManagerDlg dlg;
        ui.QueueStep([&](CDialog&) {
          if (ui.SelectTreePath(CString("国1/编省0/" + names[0][0]))) ui.Click(IDC_BTN_MODIFY);
          ui.Click(IDCANCEL);
        });
        ui.QueueStep([&](CDialog&) {  // the editor: a new name and a value, stored together
          ui.SetGridValue("城市", CString(renamedTo));
          ui.SetGridValue("夏季参数/室外平均风速(m/s)", CString(std::to_string(1 + n % 7)));
          ui.Click(IDOK);
          if (!ui.MessageBoxes().empty()) ui.Click(IDCANCEL);
        });
        dlg.DoModal();
      } else if (kind == 2) {
        what = "a province's deletion";
        const auto names = check.Query("select Name from Province where Name like '批省%' order by Id limit 1");
        if (names.empty() || names[0].empty()) continue;
        CQvUiWeatherManagerDlg dlg;
        ui.QueueStep([&](CDialog&) {
          if (ui.SelectTreePath(CString("国0/" + names[0][0]))) {
            ui.QueueAnswer(IDOK);
            ui.Click(IDC_BTN_DELETE);
          }
          ui.Click(IDCANCEL);
        });
        dlg.DoModal();
      } else {
        what = "an import";
        std::string text = "Country,Province,City,DjDqy\n";
        for (int j = 0; j < kBatchCities; ++j) text += "国0,批省" + std::to_string(n) + ",城" + std::to_string(j) + ",980\n";
        std::vector<host::WeatherCsvRow> rows;
        host::WeatherCsvError csvError;
        host::ImportCounts counts;
        importFailed = !host::ReadWeatherCsv(text, rows, csvError) ||
                       !host::ImportWeatherRows(*settings->GetUserDatabase(), rows, 0, counts, importError);
      }
      ++f.operations;
      const bool struck = fault && proxy.Struck();
      proxy.Disarm();
      proxy.Heal();
      if (struck) ++f.struck;
      if (struck && stall) ++f.stalls;

      const std::string label = what + " (operation " + std::to_string(n) + (struck ? ", struck" : "") + ")";
      for (const std::string& problem : check.Problems()) f.problems.push_back(label + ": " + problem);
      if (!renamedTo.empty()) {
        // The new name and the value typed with it are stored together or not at all.
        const long renamed = check.Number("select count(*) from City where Name = " + PgEscape(renamedTo));
        const long withValue = check.Number("select count(*) from City c join Weather w on w.CId = c.Id where c.Name = " +
                                            PgEscape(renamedTo) + " and w.XjSwPjFs = " + std::to_string(1 + n % 7));
        if (renamed != withValue) f.problems.push_back(label + ": the name was stored without the value typed with it");
      }
      // What the user was told.
      if (kind == 3) {
        if (struck && !importFailed) continue;  // the import's last exchange went through before the drop
        if (importFailed) {
          if (importError.find("PostgreSQL server") == std::string::npos)
            f.problems.push_back(label + ": the import failed without naming the server: " + importError);
          else
            ++f.toldWithReason;
        } else {
          ++f.succeeded;
        }
        continue;
      }
      // One box for one failure: a user's later action on the lost connection (the editor's OK after
      // the city's row could not be read) is answered by a box of its own, never by the same one again.
      const std::vector<std::string> errors = ErrorBoxes(ui.MessageBoxes());
      for (std::size_t a = 0; a < errors.size(); ++a)
        for (std::size_t b = a + 1; b < errors.size(); ++b)
          if (errors[a].substr(0, errors[a].find("\r\n")) == errors[b].substr(0, errors[b].find("\r\n")))
            f.problems.push_back(label + ": told twice: " + errors[a]);
      if (kind != 1 && errors.size() > 1) f.problems.push_back(label + ": " + std::to_string(errors.size()) + " error boxes");
      for (const std::string& e : errors)
        if (e.find("\r\n原因：") == std::string::npos) f.problems.push_back(label + ": a box without its reason: " + e);
      if (!errors.empty()) ++f.toldWithReason;
      if (struck && errors.empty()) {
        std::string shown;
        for (const MessageBoxRecord& box : ui.MessageBoxes()) shown += " [" + box.text.str() + "]";
        std::string last;
        for (std::size_t k = statements.size() > 6 ? statements.size() - 6 : 0; k < statements.size(); ++k)
          last += "\n        " + statements[k];
        f.problems.push_back(label + ": the connection was lost at exchange " + std::to_string(at) +
                             " and the user was not told; boxes:" + shown + "; the last statements:" + last);
      }
      if (!struck && !errors.empty()) f.problems.push_back(label + ": no fault, yet: " + errors[0]);
      if (!struck && errors.empty()) ++f.succeeded;
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(f.seconds);
    settings->SetConnectionUri("sqlite::memory:");
    vdvbench::RunOnServer(server, "drop schema " + schema + " cascade");
  }
  state.counters["operations"] = kOperations;
}
BENCHMARK(BM_FaultSoakPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  setenv("VODIDUVOR_UI", "headless", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_ran) return 0;
  const Finding& f = g_finding;
  vdvbench::RecordTarget("fault soak of " + std::to_string(f.operations) +
                             " operations on PostgreSQL through a dropping proxy: half-stored changes, failures untold "
                             "or told twice or without their reason",
                         static_cast<double>(f.problems.size()), 0, " problems");
  std::printf("\nfault soak: %ld operations (the manager's openings, the editor's saves, deletions of provinces, "
              "imports) in %.1f s; %ld struck by a lost connection (%ld of them stalled), %ld failures told once with "
              "their reason, %ld went through\n",
              f.operations, f.seconds, f.struck, f.stalls, f.toldWithReason, f.succeeded);
  for (const std::string& problem : f.problems) std::printf("    PROBLEM: %s\n", problem.c_str());
  if (f.problems.empty()) std::printf("    nothing stored by halves; every failure told once, with its reason\n");
  vdvbench::PrintTargets();
  return f.problems.empty() ? 0 : 1;
}
