#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#ifndef VDV_TEST_WITHOUT_POSTGRESQL
#include <libpq-fe.h>
#endif
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace vdv_test {
namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

std::atomic<int> g_counter{0};

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vdv-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot create a temporary folder";
    return {};
  }
  return pattern;
}

// Raw SQLite: a connection of its own per call.
bool SqliteRun(const std::string& path, const std::string& sql, const std::vector<std::string>& params,
               Rows* rows, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close_v2(db);
    return false;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  if (ok) {
    for (std::size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i) + 1, params[i].c_str(), static_cast<int>(params[i].size()),
                        SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (!rows) continue;
      std::vector<std::optional<std::string>> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
        }
      }
      rows->push_back(std::move(row));
    }
    ok = rc == SQLITE_DONE;
  }
  if (!ok) error = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  sqlite3_close_v2(db);
  return ok;
}

// "?" placeholders to "$1", "$2", … (test statements have no "?" inside literals).
#ifndef VDV_TEST_WITHOUT_POSTGRESQL
std::string ToDollarPlaceholders(const std::string& sql) {
  std::string out;
  int n = 0;
  for (char ch : sql) {
    if (ch == '?') {
      out += "$" + std::to_string(++n);
    } else {
      out += ch;
    }
  }
  return out;
}
#endif

bool PostgresRun(const std::string& uri, const std::string& sql, const std::vector<std::string>& params,
                 Rows* rows, std::string& error) {
#ifdef VDV_TEST_WITHOUT_POSTGRESQL
  (void)uri, (void)sql, (void)params, (void)rows;
  error = "this build of the tests has no PostgreSQL client";
  return false;
#else
  std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(uri.c_str()), &PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    error = PQerrorMessage(connection.get());
    return false;
  }
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  std::unique_ptr<PGresult, decltype(&PQclear)> result(
      PQexecParams(connection.get(), ToDollarPlaceholders(sql).c_str(), static_cast<int>(values.size()), nullptr,
                   values.data(), nullptr, nullptr, 0),
      &PQclear);
  ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    error = PQresultErrorMessage(result.get());
    return false;
  }
  if (rows && status == PGRES_TUPLES_OK) {
    for (int r = 0; r < PQntuples(result.get()); ++r) {
      std::vector<std::optional<std::string>> row;
      for (int c = 0; c < PQnfields(result.get()); ++c) {
        if (PQgetisnull(result.get(), r, c)) {
          row.emplace_back(std::nullopt);
        } else {
          row.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                       static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
        }
      }
      rows->push_back(std::move(row));
    }
  }
  return true;
#endif
}

std::string WithSearchPath(const std::string& uri, const std::string& schema, const std::string& moreOptions = "") {
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema + moreOptions;
}

std::string NumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

}  // namespace

const char* BackendName(Backend backend) { return backend == Backend::SQLite ? "SQLite" : "PostgreSQL"; }

std::string TempDatabase::PostgresServerUri() {
#ifdef VDV_TEST_WITHOUT_POSTGRESQL
  return {};
#endif
  const char* uri = std::getenv("VDV_TEST_PG_URI");
  return uri && *uri ? std::string(uri) : std::string();
}

TempDatabase::TempDatabase(Backend backend) : m_backend(backend) {
  m_folder = MakeTempFolder();
  if (backend == Backend::SQLite) {
    m_path = m_folder + "/weather.db";
    m_uri = "sqlite:" + m_path;
  } else {
    const std::string server = PostgresServerUri();
    if (server.empty()) {
      ADD_FAILURE() << "VDV_TEST_PG_URI is not set";
      return;
    }
    m_schema = "vdv_t" + std::to_string(getpid()) + "_" + std::to_string(++g_counter);
    std::string error;
    if (!PostgresRun(server, "create schema " + m_schema, {}, nullptr, error)) {
      ADD_FAILURE() << "cannot create the test schema: " << error;
      return;
    }
    m_uri = WithSearchPath(server, m_schema);
    m_rawConnect = m_uri;
  }
  CQVDBGlobalSetting* setting = CQVDBGlobalSetting::GetGlobalSetting();
  setting->ResetTableNames();
  setting->SetIntent(CQVDBGlobalSetting::Intent::Write);
  setting->SetConnectionUri(CString(m_uri));
  Ostrel::CADODatabase* db = setting->GetUserDatabase();
  m_ready = db->IsOpen() && setting->GetLastErrorText().IsEmpty();
  if (!m_ready) ADD_FAILURE() << "the test database did not open: " << setting->GetLastErrorText().GetString();
}

std::string TempDatabase::ReadOnlyUri() const {
  if (m_backend == Backend::SQLite) return m_uri + "?mode=ro";
  return WithSearchPath(PostgresServerUri(), m_schema, "%20-cdefault_transaction_read_only%3Don");
}

TempDatabase::~TempDatabase() {
  CQVDBGlobalSetting* setting = CQVDBGlobalSetting::GetGlobalSetting();
  setting->ResetTableNames();
  setting->SetIntent(CQVDBGlobalSetting::Intent::Write);
  // Later stray use lands in memory, never in the user's own database.
  setting->SetConnectionUri("sqlite::memory:");
  if (m_backend == Backend::PostgreSQL && !m_schema.empty()) {
    std::string error;
    if (!PostgresRun(PostgresServerUri(), "drop schema " + m_schema + " cascade", {}, nullptr, error))
      ADD_FAILURE() << "cannot drop the test schema: " << error;
  }
  if (!m_folder.empty()) {
    std::error_code ec;
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_folder, ec);
  }
}

std::string TempDatabase::CountryTable() { return CQVDBGlobalSetting::GetGlobalSetting()->GetCountryTableName().str(); }
std::string TempDatabase::ProvinceTable() { return CQVDBGlobalSetting::GetGlobalSetting()->GetProvinceTableName().str(); }
std::string TempDatabase::CityTable() { return CQVDBGlobalSetting::GetGlobalSetting()->GetCityTableName().str(); }
std::string TempDatabase::WeatherTable() { return CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherTableName().str(); }
std::string TempDatabase::WeatherNewTable() {
  return CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherNewTableName().str();
}

Rows TempDatabase::Rows(const std::string& sql, const std::vector<std::string>& textParams) {
  vdv_test::Rows rows;
  std::string error;
  bool ok = m_backend == Backend::SQLite ? SqliteRun(m_path, sql, textParams, &rows, error)
                                         : PostgresRun(m_rawConnect, sql, textParams, &rows, error);
  if (!ok) ADD_FAILURE() << "raw query failed: " << sql << ": " << error;
  return rows;
}

bool TempDatabase::Exec(const std::string& sql, const std::vector<std::string>& textParams) {
  std::string error;
  bool ok = m_backend == Backend::SQLite ? SqliteRun(m_path, sql, textParams, nullptr, error)
                                         : PostgresRun(m_rawConnect, sql, textParams, nullptr, error);
  if (!ok) ADD_FAILURE() << "raw statement failed: " << sql << ": " << error;
  return ok;
}

bool TempDatabase::RefuseWrites(const std::string& table, const std::string& event, const std::string& condition) {
  const std::string trigger = "refuse_" + std::to_string(++m_refusals);
  if (m_backend == Backend::SQLite) {
    // SQLite triggers take one event each.
    bool ok = true;
    for (const char* one : {"insert", "update", "delete"}) {
      if (event.find(one) == std::string::npos) continue;
      ok = Exec("create trigger " + trigger + "_" + one + " before " + one + " on " + table + " when " + condition +
                " begin select raise(abort, 'refused by the test'); end") && ok;
    }
    return ok;
  }
  return Exec("create or replace function " + trigger + "() returns trigger language plpgsql as "
              "$$ begin raise exception 'refused by the test'; end $$") &&
         Exec("create trigger " + trigger + " before " + event + " on " + table + " for each row when (" + condition +
              ") execute function " + trigger + "()");
}

std::optional<std::string> TempDatabase::Text(const std::string& sql, const std::vector<std::string>& textParams) {
  vdv_test::Rows rows = Rows(sql, textParams);
  if (rows.empty() || rows[0].empty()) return std::nullopt;
  return rows[0][0];
}

long long TempDatabase::Integer(const std::string& sql, const std::vector<std::string>& textParams) {
  std::optional<std::string> text = Text(sql, textParams);
  if (!text) {
    ADD_FAILURE() << "raw query gave no value: " << sql;
    return -1;
  }
  return std::stoll(*text);
}

double TempDatabase::Real(const std::string& sql, const std::vector<std::string>& textParams) {
  std::optional<std::string> text = Text(sql, textParams);
  if (!text) {
    ADD_FAILURE() << "raw query gave no value: " << sql;
    return 0.0;
  }
  return std::stod(*text);
}

long long TempDatabase::Count(const std::string& table, const std::string& where) {
  return Integer("select count(*) from " + table + (where.empty() ? "" : " where " + where));
}

std::string TempDatabase::InsertReturningId(const std::string& table, const std::string& idColumn,
                                            const std::vector<std::string>& columns,
                                            const std::vector<std::string>& values) {
  std::string sql = "insert into " + table + " (";
  std::string placeholders;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? "," : "") + columns[i];
    placeholders += i ? ",?" : "?";
  }
  sql += ") values (" + placeholders + ") returning " + idColumn;
  std::optional<std::string> id = Text(sql, values);
  return id ? *id : std::string("-1");
}

long long TempDatabase::AddCountry(const std::string& name) {
  return std::stoll(InsertReturningId(CountryTable(), "Id", {"Name"}, {name}));
}

long long TempDatabase::AddProvince(long long countryId, const std::string& name) {
  return std::stoll(InsertReturningId(ProvinceTable(), "Id", {"CId", "Name"}, {std::to_string(countryId), name}));
}

long long TempDatabase::AddCity(long long provinceId, const std::string& name) {
  return std::stoll(InsertReturningId(CityTable(), "Id", {"PId", "Name"}, {std::to_string(provinceId), name}));
}

long long TempDatabase::AddWeather(long long cityId, const std::map<std::string, double>& columns, bool handbook) {
  std::vector<std::string> names{"CId"};
  std::vector<std::string> values{std::to_string(cityId)};
  for (const auto& [name, value] : columns) {
    names.push_back(name);
    values.push_back(NumberText(value));
  }
  return std::stoll(InsertReturningId(handbook ? WeatherNewTable() : WeatherTable(), "ID", names, values));
}

bool TempDatabase::AllowEmptyCells(const std::string& table) {
  if (m_backend == Backend::PostgreSQL) {
    for (const auto& row : Rows("select column_name from information_schema.columns where table_schema=current_schema() "
                                "and table_name=lower(?) and is_nullable='NO' and column_name<>'id'",
                                {table})) {
      if (!row[0] || !Exec("alter table " + table + " alter column " + *row[0] + " drop not null")) return false;
    }
    return true;
  }
  // SQLite cannot drop a constraint: the table is made again without them.
  std::string create = Text("select sql from sqlite_master where type='table' and name=?", {table}).value_or("");
  for (std::size_t at; (at = create.find(" not null")) != std::string::npos;) create.erase(at, 9);
  for (std::size_t at; (at = create.find(" NOT NULL")) != std::string::npos;) create.erase(at, 9);
  const std::string before = table + "_with_constraints";
  return !create.empty() && Exec("alter table " + table + " rename to " + before) && Exec(create) &&
         Exec("insert into " + table + " select * from " + before) && Exec("drop table " + before);
}

}  // namespace vdv_test
