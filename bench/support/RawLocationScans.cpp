#include "support/RawLocationScans.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "vurorozod/QVDBGlobalSetting.h"

namespace vdvbench {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "the raw location scans failed: %s\n", what);
    std::exit(1);
  }
}

}  // namespace

RawLocationScans::RawLocationScans(const std::string& path) {
  Check(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK, "open");
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  m_statements[0] = Prepare("select Id,Name from " + settings->GetCountryTableName().str() + " order by Id");
  m_statements[1] = Prepare("select Id,CId,Name from " + settings->GetProvinceTableName().str() + " order by CId,Id");
  m_statements[2] = Prepare("select Id,PId,Name from " + settings->GetCityTableName().str() + " order by PId,Id");
}

RawLocationScans::~RawLocationScans() {
  for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
  sqlite3_close(m_db);
}

long long RawLocationScans::Read(long long& checksum) {
  long long rows = 0;
  for (sqlite3_stmt* statement : m_statements) {
    const int nameColumn = sqlite3_column_count(statement) - 1;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      checksum += sqlite3_column_int64(statement, 0);
      if (nameColumn == 2) checksum += sqlite3_column_int64(statement, 1);
      const unsigned char* name = sqlite3_column_text(statement, nameColumn);
      checksum += sqlite3_column_bytes(statement, nameColumn) + (name ? name[0] : 0);
      ++rows;
    }
    sqlite3_reset(statement);
  }
  return rows;
}

sqlite3_stmt* RawLocationScans::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK, sql.c_str());
  return statement;
}

}  // namespace vdvbench
