#pragma once
// The floor of the benchmarks that read the location tree: the three ordered queries the tree is
// built from (countries by id, provinces by country and id, cities by province and id), read with
// plain sqlite3 prepared statements on a read-only connection of its own, every id and name taken
// from each row. The connection is opened without SQLite's own mutexes (SQLITE_OPEN_NOMUTEX), as
// the store opens its own: the fastest a program of one thread reads the rows (the default,
// serialized, takes a lock in every call, a third of these scans' time).

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace vdvbench {

class RawLocationScans {
 public:
  // The tables are the global settings' names. A failure prints what failed and ends the process.
  explicit RawLocationScans(const std::string& path);
  ~RawLocationScans();
  RawLocationScans(const RawLocationScans&) = delete;
  RawLocationScans& operator=(const RawLocationScans&) = delete;

  // Runs the three scans; returns the rows read and adds ids and name bytes to checksum.
  long long Read(long long& checksum);

 private:
  sqlite3_stmt* Prepare(const std::string& sql);

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_statements[3] = {};
};

}  // namespace vdvbench
