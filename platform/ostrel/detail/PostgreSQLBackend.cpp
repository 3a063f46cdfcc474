// PostgreSQL engine of the record store, through libpq: "?" placeholders become $1, $2, …;
// queries are prepared once per connection and run when their first row is asked for.

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "ostrel/StatementTrace.h"
#include "ostrel/detail/Backend.h"

namespace Ostrel::detail {
namespace {

constexpr std::size_t kPreparedStatementLimit = 64;

// Type oids of the results this store reads.
constexpr Oid kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26;
constexpr Oid kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result Wrap(PGresult* result) { return Result(result, &PQclear); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// "?" outside literals, quoted names and comments becomes "$n".
std::string ToNumberedPlaceholders(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int number = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char ch = sql[i];
    if (ch == '\'' || ch == '"') {
      std::size_t end = i + 1;
      while (end < sql.size()) {
        if (sql[end] == ch) {
          if (end + 1 < sql.size() && sql[end + 1] == ch) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      out.append(sql, i, end - i + 1);
      i = end;
    } else if (ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      std::size_t end = sql.find('\n', i);
      if (end == std::string::npos) end = sql.size() - 1;
      out.append(sql, i, end - i + 1);
      i = end;
    } else if (ch == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      std::size_t end = sql.find("*/", i + 2);
      end = end == std::string::npos ? sql.size() - 1 : end + 1;
      out.append(sql, i, end - i + 1);
      i = end;
    } else if (ch == '?') {
      out += '$';
      out += std::to_string(++number);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string RealText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

// Parameter values as text, the form the server infers the types from.
struct TextParams {
  std::vector<std::string> storage;
  std::vector<const char*> values;

  explicit TextParams(const Params& params) {
    storage.reserve(params.size());
    values.reserve(params.size());
    for (const Value& value : params) {
      switch (value.GetKind()) {
        case Value::Kind::Null: storage.emplace_back(); break;
        case Value::Kind::Integer: storage.push_back(std::to_string(value.AsInteger())); break;
        case Value::Kind::Real: storage.push_back(RealText(value.AsReal())); break;
        case Value::Kind::Text: storage.push_back(value.AsText()); break;
      }
    }
    for (std::size_t i = 0; i < params.size(); ++i)
      values.push_back(params[i].IsNull() ? nullptr : storage[i].c_str());
  }
  int Count() const { return static_cast<int>(values.size()); }
  const char* const* Values() const { return values.empty() ? nullptr : values.data(); }
};

CellKind KindOfType(Oid type) {
  switch (type) {
    case kBoolOid:
    case kInt8Oid:
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid: return CellKind::Integer;
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid: return CellKind::Real;
    default: return CellKind::Text;
  }
}

struct PreparedStatement {
  std::string name;
  int parameterCount = 0;
  std::vector<std::string> lowerNames;
  std::uint64_t lastUse = 0;
};

class PostgreSQLConnection;

class PostgreSQLCursor final : public Cursor {
 public:
  PostgreSQLCursor(PostgreSQLConnection* connection, std::string sql,
                   std::shared_ptr<const PreparedStatement> statement, const Params& params)
      : m_connection(connection), m_sql(std::move(sql)), m_statement(std::move(statement)), m_params(params) {}

  int ColumnCount() const override { return static_cast<int>(m_statement->lowerNames.size()); }
  const std::string& Sql() const override { return m_sql; }
  // The server folds unquoted names to lower case already.
  const std::vector<std::string>& ColumnNames() const override { return m_statement->lowerNames; }
  const std::vector<std::string>& LowerColumnNames() const override { return m_statement->lowerNames; }
  int Step(std::string& error) override {
    if (!Run(error)) return -1;
    if (m_position < m_rows) ++m_position;
    return m_position < m_rows ? 1 : 0;
  }
  CellKind Read(int column, long long& integer, double& real, std::string_view& text) const override;
  int RowCount(std::string& error) override { return Run(error) ? m_rows : -1; }
  int FetchedRows() const override { return m_result ? m_rows : 0; }

 private:
  bool Run(std::string& error);

  PostgreSQLConnection* m_connection;  // not owned; outlives the cursor
  std::string m_sql;
  std::shared_ptr<const PreparedStatement> m_statement;  // kept on the server while held here
  Params m_params;
  Result m_result{nullptr, &PQclear};
  std::vector<CellKind> m_kinds;
  int m_rows = 0;
  int m_position = -1;
};

class PostgreSQLConnection final : public Connection {
 public:
  PostgreSQLConnection(PGconn* connection, int busyTimeoutMilliseconds) : m_connection(connection) {
    SetBusyTimeout(busyTimeoutMilliseconds);
  }
  ~PostgreSQLConnection() override { PQfinish(m_connection); }

  EngineKind Kind() const override { return EngineKind::PostgreSQL; }

  std::unique_ptr<Cursor> Prepare(const std::string& sql, const Params& params, std::string& error) override {
    std::shared_ptr<PreparedStatement> statement = Prepared(sql, error);
    if (!statement) return nullptr;
    if (statement->parameterCount != static_cast<int>(params.size())) {
      error = "the statement has " + std::to_string(statement->parameterCount) + " placeholder(s) but " +
              std::to_string(params.size()) + " value(s) were given (statement: " + sql + ")";
      return nullptr;
    }
    return std::make_unique<PostgreSQLCursor>(this, sql, std::move(statement), params);
  }

  bool Execute(const std::string& sql, const Params& params, long long& affectedRows, std::string& error) override {
    TextParams text(params);
    Result result = Wrap(PQexecParams(m_connection, ToNumberedPlaceholders(sql).c_str(), text.Count(), nullptr,
                                      text.Values(), nullptr, nullptr, 0));
    if (!Succeeded(result.get(), sql, error)) return false;
    const char* tuples = PQcmdTuples(result.get());
    affectedRows = tuples && *tuples ? std::atoll(tuples) : 0;
    return true;
  }

  bool Insert(const std::string& table, const std::vector<std::string>& columns, const Params& values,
              const std::string& idColumn, long long& newId, std::string& error) override {
    const std::string sql = BuildInsertSql(table, columns) + " returning " + idColumn;
    NotifyStatement(sql, values.size());
    TextParams text(values);
    Result result = Wrap(PQexecParams(m_connection, ToNumberedPlaceholders(sql).c_str(), text.Count(), nullptr,
                                      text.Values(), nullptr, nullptr, 0));
    if (!Succeeded(result.get(), sql, error)) return false;
    if (PQntuples(result.get()) < 1 || PQgetisnull(result.get(), 0, 0)) {
      error = "the new row has no id (statement: " + sql + ")";
      return false;
    }
    newId = std::atoll(PQgetvalue(result.get(), 0, 0));
    return true;
  }

  bool TableExists(const std::string& table, bool& exists, std::string& error) override {
    const std::string sql = "select to_regclass(?) is not null";
    TextParams text(Params{table});
    Result result = Wrap(PQexecParams(m_connection, ToNumberedPlaceholders(sql).c_str(), 1, nullptr, text.Values(),
                                      nullptr, nullptr, 0));
    if (!Succeeded(result.get(), sql, error)) return false;
    exists = PQntuples(result.get()) == 1 && PQgetvalue(result.get(), 0, 0)[0] == 't';
    return true;
  }

  void SetBusyTimeout(int milliseconds) override {
    m_busyTimeoutMilliseconds = milliseconds;
    // A lock held by another connection is waited for this long, as with SQLite.
    Result result = Wrap(PQexec(m_connection, ("set lock_timeout = " + std::to_string(milliseconds)).c_str()));
  }

  // Whether result is a success; otherwise error says why.
  bool Succeeded(PGresult* result, const std::string& sql, std::string& error) const {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && std::string_view(state) == "55P03") {
      error = "database is locked: another connection holds it (waited " + std::to_string(m_busyTimeoutMilliseconds) +
              " ms)";
    } else {
      const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
      error = primary ? Trimmed(primary) : Trimmed(PQerrorMessage(m_connection));
      if (error.empty()) error = "the PostgreSQL server gave no reason";
    }
    if (!sql.empty()) error += " (statement: " + sql + ")";
    return false;
  }

  PGconn* Handle() const { return m_connection; }

 private:
  std::shared_ptr<PreparedStatement> Prepared(const std::string& sql, std::string& error) {
    auto found = m_prepared.find(sql);
    if (found != m_prepared.end()) {
      found->second->lastUse = ++m_useCounter;
      return found->second;
    }
    if (m_prepared.size() >= kPreparedStatementLimit) EvictLeastRecentlyUsed();
    auto statement = std::make_shared<PreparedStatement>();
    statement->name = "vdv_" + std::to_string(++m_nameCounter);
    Result prepared =
        Wrap(PQprepare(m_connection, statement->name.c_str(), ToNumberedPlaceholders(sql).c_str(), 0, nullptr));
    if (!Succeeded(prepared.get(), sql, error)) return nullptr;
    Result described = Wrap(PQdescribePrepared(m_connection, statement->name.c_str()));
    if (!Succeeded(described.get(), sql, error)) return nullptr;
    statement->parameterCount = PQnparams(described.get());
    for (int i = 0; i < PQnfields(described.get()); ++i)
      statement->lowerNames.push_back(Lower(PQfname(described.get(), i)));
    statement->lastUse = ++m_useCounter;
    m_prepared.emplace(sql, statement);
    return statement;
  }

  // Drops the least recently used statement that no cursor holds.
  void EvictLeastRecentlyUsed() {
    auto oldest = m_prepared.end();
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
      if (it->second.use_count() > 1) continue;
      if (oldest == m_prepared.end() || it->second->lastUse < oldest->second->lastUse) oldest = it;
    }
    if (oldest == m_prepared.end()) return;
    Result result = Wrap(PQexec(m_connection, ("deallocate " + oldest->second->name).c_str()));
    m_prepared.erase(oldest);
  }

  PGconn* m_connection;
  int m_busyTimeoutMilliseconds = 0;
  std::unordered_map<std::string, std::shared_ptr<PreparedStatement>> m_prepared;
  std::uint64_t m_useCounter = 0;
  std::uint64_t m_nameCounter = 0;
};

bool PostgreSQLCursor::Run(std::string& error) {
  if (m_result) return true;
  TextParams text(m_params);
  Result result = Wrap(PQexecPrepared(m_connection->Handle(), m_statement->name.c_str(), text.Count(), text.Values(),
                                      nullptr, nullptr, 0));
  if (!m_connection->Succeeded(result.get(), m_sql, error)) return false;
  m_result = std::move(result);
  m_rows = PQntuples(m_result.get());
  m_kinds.clear();
  for (int c = 0; c < PQnfields(m_result.get()); ++c) m_kinds.push_back(KindOfType(PQftype(m_result.get(), c)));
  return true;
}

CellKind PostgreSQLCursor::Read(int column, long long& integer, double& real, std::string_view& text) const {
  PGresult* result = m_result.get();
  if (!result || m_position < 0 || m_position >= m_rows || column >= static_cast<int>(m_kinds.size()))
    return CellKind::Null;
  if (PQgetisnull(result, m_position, column)) return CellKind::Null;
  const char* value = PQgetvalue(result, m_position, column);
  const std::size_t length = static_cast<std::size_t>(PQgetlength(result, m_position, column));
  text = std::string_view(value, length);
  switch (m_kinds[static_cast<std::size_t>(column)]) {
    case CellKind::Integer: {
      if (PQftype(result, column) == kBoolOid) {
        integer = value[0] == 't' ? 1 : 0;
        return CellKind::Integer;
      }
      auto [end, ec] = std::from_chars(value, value + length, integer);
      if (ec == std::errc() && end == value + length) return CellKind::Integer;
      return CellKind::Text;
    }
    case CellKind::Real: {
      auto [end, ec] = std::from_chars(value, value + length, real);
      if (ec == std::errc() && end == value + length) return CellKind::Real;
      return CellKind::Text;  // "NaN", "Infinity": left to the reader's own parsing
    }
    default: return CellKind::Text;
  }
}

void IgnoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<Connection> OpenPostgreSQL(const ConnectionUri& uri, int busyTimeoutMilliseconds, std::string& error) {
  PGconn* connection = PQconnectdb(uri.postgresUri.c_str());
  if (!connection || PQstatus(connection) != CONNECTION_OK) {
    error = "cannot connect to the PostgreSQL database: " +
            Trimmed(connection ? PQerrorMessage(connection) : "out of memory");
    PQfinish(connection);
    return nullptr;
  }
  // Notices (an identifier shortened, say) are not errors; they would only clutter the output.
  PQsetNoticeProcessor(connection, &IgnoreNotice, nullptr);
  if (PQsetClientEncoding(connection, "UTF8") != 0) {
    error = "cannot use UTF-8 with the PostgreSQL database: " + Trimmed(PQerrorMessage(connection));
    PQfinish(connection);
    return nullptr;
  }
  return std::make_unique<PostgreSQLConnection>(connection, busyTimeoutMilliseconds);
}

}  // namespace Ostrel::detail
