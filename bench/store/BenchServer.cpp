#include "BenchServer.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace vdvbench {

std::string BenchServerUri() {
  for (const char* name : {"VDV_BENCH_PG_URI", "VDV_TEST_PG_URI"}) {
    const char* uri = std::getenv(name);
    if (uri && *uri) return uri;
  }
  return {};
}

bool RunOnServer(const std::string& uri, const std::string& sql) {
  PGconn* connection = PQconnectdb(uri.c_str());
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(connection));
    PQclear(result);
  } else {
    std::fprintf(stderr, "%s", PQerrorMessage(connection));
  }
  PQfinish(connection);
  return ok;
}

void FailBenchmark(const std::string& what) {
  std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
  std::exit(1);
}

}  // namespace vdvbench
