#pragma once
// TempDatabase: a fresh record store for one test.
//
// SQLite: a new file weather.db in a new temporary folder. PostgreSQL: a new schema on the server
// named by the environment variable VDV_TEST_PG_URI. The settings singleton is pointed at it and
// the tables are created through it; on destruction the connection is closed, the settings are
// pointed at an in-memory database and the folder (or schema) is removed.
//
// The raw helpers reach the database through their own connection (sqlite3 or libpq), apart
// from the code under test; a failing helper records a test failure.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vurorozod/QVDBGlobalSetting.h"

namespace vdv_test {

enum class Backend { SQLite, PostgreSQL };

const char* BackendName(Backend backend);

class TempDatabase {
 public:
  explicit TempDatabase(Backend backend = Backend::SQLite);
  ~TempDatabase();
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  // The PostgreSQL server for tests, from VDV_TEST_PG_URI; empty when there is none.
  static std::string PostgresServerUri();

  Backend GetBackend() const { return m_backend; }
  // A scratch folder of the test (SQLite: it holds the database file).
  const std::string& Folder() const { return m_folder; }
  // SQLite: the database file; PostgreSQL: empty.
  const std::string& Path() const { return m_path; }
  // The URI the settings were given.
  const std::string& Uri() const { return m_uri; }
  // A URI of the same database on which every write fails (SQLite "?mode=ro", PostgreSQL
  // read-only transactions).
  std::string ReadOnlyUri() const;
  // Whether the settings' connection opened and the tables exist.
  bool IsReady() const { return m_ready; }

  // Current table names from the settings.
  static std::string CountryTable();
  static std::string ProvinceTable();
  static std::string CityTable();
  static std::string WeatherTable();
  static std::string WeatherNewTable();

  // Raw statements and queries.
  bool Exec(const std::string& sql, const std::vector<std::string>& textParams = {});
  std::vector<std::vector<std::optional<std::string>>> Rows(const std::string& sql,
                                                            const std::vector<std::string>& textParams = {});
  std::optional<std::string> Text(const std::string& sql, const std::vector<std::string>& textParams = {});
  long long Integer(const std::string& sql, const std::vector<std::string>& textParams = {});
  double Real(const std::string& sql, const std::vector<std::string>& textParams = {});
  long long Count(const std::string& table, const std::string& where = "");
  // From now on the database refuses, with "refused by the test", every event ("insert",
  // "update", "insert or update", "delete") on table whose row meets condition (SQL on new. or
  // old. columns).
  bool RefuseWrites(const std::string& table, const std::string& event, const std::string& condition);

  // Test rows; each returns the new row's id.
  long long AddCountry(const std::string& name);
  long long AddProvince(long long countryId, const std::string& name);
  long long AddCity(long long provinceId, const std::string& name);
  // Columns not named are left at their defaults; values in the table's units (hPa, percent).
  long long AddWeather(long long cityId, const std::map<std::string, double>& columns = {}, bool handbook = false);

  // Lets every column of table but its id hold NULL, as a table that another program (or an older
  // one) made may; its rows are kept. False when that failed.
  bool AllowEmptyCells(const std::string& table);

 private:
  std::string InsertReturningId(const std::string& table, const std::string& idColumn,
                                const std::vector<std::string>& columns,
                                const std::vector<std::string>& values);

  Backend m_backend;
  std::string m_folder;
  std::string m_path;
  std::string m_uri;
  std::string m_schema;      // PostgreSQL
  std::string m_rawConnect;  // PostgreSQL: libpq URI of the raw connection
  bool m_ready = false;
  int m_refusals = 0;  // triggers made by RefuseWrites
};

}  // namespace vdv_test
