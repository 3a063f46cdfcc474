// Start-up of the command: `vodiduvor show` as a whole process, from start to exit, beside the
// sqlite3 command-line program running the same four queries on the same file, in one run. The
// target is a ratio of at most 3: a command that opens no window loads neither the window toolkit
// nor the PostgreSQL client library.
//
// The database is the sample catalogue (13 cities, sequential ids) made by `vodiduvor init
// --sample`, in the store's own journal mode (WAL) and synchronous setting; both programs open it
// read-write and print to /dev/null.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/RatioReporter.h"
#include "support/TargetLine.h"

namespace {

std::string g_database;  // the file both programs read

// Runs the program with args, its output to /dev/null; its exit status, or -1.
int Run(const std::string& program, const std::vector<std::string>& args) {
  return vdvbench::RunChild(program, args, "/dev/null").status;
}

void RunEach(benchmark::State& state, const std::string& program, const std::vector<std::string>& args) {
  for (auto _ : state) {
    if (Run(program, args) != 0) {
      state.SkipWithError((program + " failed").c_str());
      return;
    }
  }
}

void BM_ShowCommand(benchmark::State& state) {
  RunEach(state, VDV_VODIDUVOR_PROGRAM, {"--db", "sqlite:" + g_database, "show", "--city-id", "1"});
}

// The floor: what `show` asks of the database (VODIDUVOR_TRACE_SQL=1 lists it), by the sqlite3 program.
void BM_Sqlite3Program(benchmark::State& state) {
  RunEach(state, VDV_SQLITE3_PROGRAM,
          {"-batch", g_database,
           "select * from City where ID=1; select * from Province where ID=1; select * from Country where ID=1; "
           "select * from Weather where CId=1 order by ID;"});
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/vodiduvor-bench-startup-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  g_database = std::string(folder) + "/weather.db";
  if (Run(VDV_VODIDUVOR_PROGRAM, {"--db", "sqlite:" + g_database, "init", "--sample"}) != 0) {
    std::fprintf(stderr, "bench_startup: vodiduvor init --sample failed\n");
    return 2;
  }
  benchmark::RegisterBenchmark("BM_ShowCommand", BM_ShowCommand)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("BM_Sqlite3Program", BM_Sqlite3Program)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  vdvbench::RatioReporter reporter("vodiduvor show / sqlite3 program (target: at most 3)",
                                   {{"BM_ShowCommand", "BM_Sqlite3Program"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  vdvbench::RecordTarget("`vodiduvor show` process vs the sqlite3 program running its queries",
                         reporter.Ratio("BM_ShowCommand"), 3.0);
  vdvbench::PrintTargets();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
