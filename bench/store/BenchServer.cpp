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

std::string SchemaUri(const std::string& server, const std::string& schema) {
  return server + (server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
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

std::string PrintServerSettings(const std::string& uri) {
  PGconn* connection = PQconnectdb(uri.c_str());
  std::string text = "server:";
  if (PQstatus(connection) == CONNECTION_OK) {
    PGresult* result = PQexec(connection,
                              "select current_setting('server_version'), current_setting('fsync'), "
                              "current_setting('synchronous_commit'), current_setting('full_page_writes')");
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
      text += std::string(" PostgreSQL ") + PQgetvalue(result, 0, 0) + ", fsync=" + PQgetvalue(result, 0, 1) +
              ", synchronous_commit=" + PQgetvalue(result, 0, 2) + ", full_page_writes=" + PQgetvalue(result, 0, 3);
    } else {
      text += std::string(" settings not read: ") + PQerrorMessage(connection);
    }
    PQclear(result);
  } else {
    text += std::string(" not reached: ") + PQerrorMessage(connection);
  }
  PQfinish(connection);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  return text;
}

void FailBenchmark(const std::string& what) {
  std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
  std::exit(1);
}

}  // namespace vdvbench
