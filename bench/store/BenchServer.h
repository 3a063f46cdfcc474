#pragma once
// The PostgreSQL server of the store's benchmarks: VDV_BENCH_PG_URI, else VDV_TEST_PG_URI
// (scripts/test's and scripts/bench's server, on loopback).

#include <string>

namespace vdvbench {

// The server's URI; empty when neither variable is set.
std::string BenchServerUri();

// The server's URI with schema first on the search path, so that a benchmark's tables are its own.
std::string SchemaUri(const std::string& server, const std::string& schema);

// Runs sql (statements that return no rows) on a connection of its own; false, with the
// server's message on standard error, when it fails.
bool RunOnServer(const std::string& uri, const std::string& sql);

// Prints the server's version and durability settings (fsync, synchronous_commit,
// full_page_writes), as "server: …", for the benchmark's log; also returns them as that text.
std::string PrintServerSettings(const std::string& uri);

// Prints "benchmark failed: what" and ends the process: a benchmark cannot go on without it.
[[noreturn]] void FailBenchmark(const std::string& what);

}  // namespace vdvbench
