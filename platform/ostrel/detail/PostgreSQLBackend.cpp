// PostgreSQL engine of the record store, through libpq: "?" placeholders become $1, $2, ….
//
// Every exchange with the server is one pipeline ended by one Sync: one round trip. A statement
// used for the first time is prepared (under a name of its own) in the same pipeline that runs it,
// so later uses skip the parsing; statements dropped from the cache are deallocated in the
// pipeline of the next exchange. Inside a transaction, statements whose result the caller does
// not wait for (rows changed, rows added with an id reserved from the table's sequence) go ahead
// of the next exchange, plain inserts into one table as multi-row inserts (many of them by COPY,
// each table's rows in one), and a failure among them fails it, naming the row's values. Queries
// run together share one.
// Session settings travel in the start-up packet. Every wait for the server has a deadline: a server that stops answering fails the
// exchange with a message naming it instead of hanging the caller, and the connection is then
// closed.

#include <libpq-fe.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <unordered_map>

#include "os/Socket.h"
#include "ostrel/StatementTrace.h"
#include "ostrel/detail/Backend.h"

namespace Ostrel::detail {
namespace {

constexpr std::size_t kPreparedStatementLimit = 64;
// The client waits this much longer than the server's own statement_timeout, so that a live
// server cancels a slow statement itself (and the connection stays usable) before the client
// gives up on a silent one.
constexpr int kClientGraceMilliseconds = 1000;
// Advisory-lock class of the writer lock; the second key is the schema, so that catalogues in
// different schemas of one database do not wait for each other.
constexpr int kWriterLockClass = 0x56445631;
// Inside a transaction, a table that has had this many rows inserted gets its ids reserved from
// its sequence in blocks (first 16, doubling up to 8192), so that later inserts into it carry their
// id and need not wait for the server: they travel with the next exchange. Ids left over when the
// transaction ends are not used (a gap, as a rolled-back insert leaves one).
constexpr int kInsertsBeforeReserving = 2;
constexpr int kFirstReservedBlock = 16;
constexpr int kLargestReservedBlock = 8192;
// Statements waiting to be sent; one more is sent at once in an exchange of its own.
constexpr std::size_t kPendingLimit = 2048;
// Statements sent ahead that are all plain inserts go by COPY, a table's rows in one, from this
// many on: the server takes COPY's rows at a fraction of an insert's cost per row.
constexpr std::size_t kCopyRows = 64;
// Bytes of COPY data handed to libpq at a time.
constexpr std::size_t kCopyPieceBytes = 256 * 1024;
// Rows of one table sent ahead together go as multi-row inserts of at most this many rows (a
// power of two, so that few row counts are prepared), and of at most the server's limit of
// parameters per statement.
constexpr int kLargestMergedRows = 256;
constexpr int kParameterLimit = 65535;
// A bound value named in a message is cut to this many characters.
constexpr std::size_t kShownValueCharacters = 40;

// Type oids of the results this store reads.
constexpr Oid kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26;
constexpr Oid kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700;
constexpr Oid kTextOid = 25, kVarcharOid = 1043;

using Clock = std::chrono::steady_clock;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result Wrap(PGresult* result) { return Result(result, &PQclear); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// An INSERT, UPDATE or DELETE that returns no rows: its result is its success and a row count.
bool ChangesRowsOnly(std::string_view sql) {
  std::size_t start = 0;
  while (start < sql.size() && std::isspace(static_cast<unsigned char>(sql[start]))) ++start;
  std::size_t end = start;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  const std::string first = Lower(sql.substr(start, end - start));
  if (first != "insert" && first != "update" && first != "delete") return false;
  return Lower(sql).find("returning") == std::string::npos;
}

std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// "?" outside literals, quoted names and comments becomes "$n"; count receives n, and
// statements the number of statements in the text (text after a ";" that is not blank starts
// another).
std::string ToNumberedPlaceholders(const std::string& sql, int& count, int& statements) {
  std::string out;
  out.reserve(sql.size() + 8);
  int number = 0;
  statements = 0;
  bool inStatement = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char ch = sql[i];
    if (ch == ';') {
      inStatement = false;
    } else if (!inStatement && !std::isspace(static_cast<unsigned char>(ch)) &&
               !(ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') &&
               !(ch == '/' && i + 1 < sql.size() && sql[i + 1] == '*')) {
      inStatement = true;
      ++statements;
    }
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
  count = number;
  return out;
}


// Parameter values as text, the form the server infers the types from.
struct TextParams {
  std::vector<std::string> storage;
  std::vector<const char*> values;  // into storage; null for a NULL
  std::vector<bool> texts;          // given as text (quoted when shown)

  TextParams() = default;
  explicit TextParams(const Params& params) {
    storage.reserve(params.size());
    values.reserve(params.size());
    texts.reserve(params.size());
    for (const Value& value : params) {
      texts.push_back(value.GetKind() == Value::Kind::Text);
      switch (value.GetKind()) {
        case Value::Kind::Null: storage.emplace_back(); break;
        case Value::Kind::Integer: storage.push_back(std::to_string(value.AsInteger())); break;
        case Value::Kind::Real: storage.push_back(RealToText(value.AsReal())); break;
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

// A statement text this connection knows: its numbered form, and once the server has seen it,
// the name it is prepared under and its column names.
struct Statement {
  std::string sql;       // as given, with "?"
  std::string numbered;  // with $1, $2, …
  int parameterCount = 0;
  int statementCount = 0;  // statements in the text: one can run
  std::string name;      // empty: not prepared on the server
  bool described = false;
  std::vector<std::string> lowerNames;
  std::uint64_t lastUse = 0;
  // A plain "insert into T (a, b) values (?, ?)": rows of it sent ahead together can go as one
  // multi-row insert. mergeTable is T in lower case, mergeHead the text up to "values".
  bool changesRowsOnly = false;  // see ChangesRowsOnly
  bool mergeable = false;
  std::string mergeTable;
  std::string mergeHead;
  std::vector<std::string> mergeColumns;  // lower case
  std::map<int, std::string> mergedNames;  // by row count: the multi-row forms the server holds
  // The types of mergeColumns in the table, for a binary COPY; learned before the first one.
  bool columnTypesKnown = false;
  std::vector<Oid> columnTypes;
};

// Whether sql is a plain insert of "?" values only, and its parts if it is.
void LearnMergeable(Statement& statement) {
  static const std::regex plainInsert(
      R"(^\s*(insert\s+into\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*([A-Za-z_][A-Za-z0-9_]*(\s*,\s*[A-Za-z_][A-Za-z0-9_]*)*)\s*\)\s*values)\s*\(\s*\?(\s*,\s*\?)*\s*\)\s*$)",
      std::regex::icase);
  std::smatch match;
  if (statement.parameterCount < 1 || !std::regex_match(statement.sql, match, plainInsert)) return;
  std::vector<std::string> columns;
  const std::string list = match[3].str();
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string column = list.substr(start, end - start);
    column.erase(0, column.find_first_not_of(" \t\r\n"));
    column.erase(column.find_last_not_of(" \t\r\n") + 1);
    columns.push_back(Lower(column));
    start = end + 1;
  }
  if (static_cast<int>(columns.size()) != statement.parameterCount) return;
  statement.mergeable = true;
  statement.mergeTable = Lower(match[2].str());
  statement.mergeHead = match[1].str();
  statement.mergeColumns = std::move(columns);
}

// The most rows of statement one multi-row insert carries: a power of two.
int LargestMergedRows(const Statement& statement) {
  int rows = kLargestMergedRows;
  while (rows > 1 && rows * statement.parameterCount > kParameterLimit) rows /= 2;
  return rows;
}

// The multi-row form of a mergeable statement: rows tuples, numbered $1, $2, … across them.
std::string MergedText(const Statement& statement, int rows) {
  std::string text = statement.mergeHead;
  text.reserve(text.size() + static_cast<std::size_t>(rows * statement.parameterCount) * 7);
  int number = 0;
  for (int row = 0; row < rows; ++row) {
    text += row == 0 ? " (" : ",(";
    for (int i = 0; i < statement.parameterCount; ++i) {
      if (i) text += ',';
      text += '$';
      text += std::to_string(++number);
    }
    text += ')';
  }
  return text;
}

// A bound value as a message shows it: short, printable (control bytes and broken UTF-8 escaped),
// a text in quotes.
std::string ShownValue(const char* value, bool text) {
  if (!value) return "null";
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t characters = 0;
  const std::size_t length = std::strlen(value);
  std::size_t i = 0;
  for (; i < length && characters < kShownValueCharacters; ++characters) {
    const auto byte = static_cast<unsigned char>(value[i]);
    std::size_t size = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xe ? 3 : (byte >> 3) == 0x1e ? 4 : 0;
    for (std::size_t k = 1; size && k < size; ++k) {
      if (i + k >= length || (static_cast<unsigned char>(value[i + k]) >> 6) != 0x2) size = 0;
    }
    if (size > 1) {
      shown.append(value + i, size);
      i += size;
      continue;
    }
    ++i;
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte >= 0x7f) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else if (byte == '\'' && text) {
      shown += "''";
    } else {
      shown += static_cast<char>(byte);
    }
  }
  if (i < length) shown += "…";
  return text ? "'" + shown + "'" : shown;
}

std::string ShownValues(const TextParams& params) {
  std::string shown;
  for (std::size_t i = 0; i < params.values.size(); ++i) {
    if (i) shown += ", ";
    shown += ShownValue(params.values[i], params.texts[i]);
  }
  return shown;
}

// A statement given inside a transaction whose result the caller does not need: sent ahead of the
// next exchange, its success checked there.
struct PendingStatement {
  std::shared_ptr<Statement> statement;  // kept in the cache until sent
  Params values;
  std::uint64_t serial = 0;  // counts the statements deferred on the connection

  // The values as text, made when first asked for (a binary COPY needs none); where they stay
  // until the row is dropped.
  const TextParams& Text() const {
    if (!text) text.emplace(values);
    return *text;
  }
  mutable std::optional<TextParams> text;  // read through Text()
};

// What one command of a pipeline asks, and what came back for it.
struct Command {
  // PrepareRows and RunRows: the multi-row form of a statement for the rows of `rows`.
  enum class Kind { Prepare, Describe, RunPrepared, Run, PrepareRows, RunRows };
  Kind kind = Kind::Run;
  Statement* statement = nullptr;  // all but Run: not owned
  std::string text;                // Run: the statement, numbered; PrepareRows: the multi-row form
  std::string name;                // PrepareRows, RunRows: the multi-row form's name
  const TextParams* params = nullptr;
  std::vector<const PendingStatement*> rows;  // RunPrepared and RunRows sent ahead: their rows
  std::vector<const char*> values;            // RunRows: every row's values, in order
  Result result{nullptr, &PQclear};
};

// Ids of a table's sequence reserved for the inserts of one transaction.
struct IdReservation {
  std::uint64_t transaction = 0;  // the serial of the transaction they belong to
  int inserts = 0;                // rows inserted into the table in that transaction
  int nextBlock = kFirstReservedBlock;
  std::vector<long long> ids;     // ascending; those before `used` are taken
  std::size_t used = 0;
  bool unavailable = false;       // the table's id has no sequence to reserve from
};

class PostgreSQLConnection;

class PostgreSQLCursor final : public Cursor {
 public:
  PostgreSQLCursor(PostgreSQLConnection* connection, std::shared_ptr<Statement> statement, const Params& params)
      : m_connection(connection), m_statement(std::move(statement)), m_params(params) {}

  bool Describe(std::string& error) override;
  int ColumnCount() const override { return static_cast<int>(m_statement->lowerNames.size()); }
  const std::string& Sql() const override { return m_statement->sql; }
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

  bool HasRun() const { return m_result != nullptr; }
  Statement& GetStatement() const { return *m_statement; }
  const TextParams& GetParams() const { return m_params; }
  // Takes the rows of its query, run with others.
  void Adopt(Result result);

 private:
  bool Run(std::string& error);

  PostgreSQLConnection* m_connection;     // not owned; outlives the cursor
  std::shared_ptr<Statement> m_statement;  // kept in the cache while held here
  TextParams m_params;
  Result m_result{nullptr, &PQclear};
  std::vector<CellKind> m_kinds;
  int m_rows = 0;
  int m_position = -1;
};

class PostgreSQLConnection final : public Connection {
 public:
  PostgreSQLConnection(PGconn* connection, std::string endpoint, int busyTimeoutMilliseconds,
                       int statementTimeoutSeconds)
      : m_connection(connection),
        m_endpoint(std::move(endpoint)),
        m_busyTimeoutMilliseconds(busyTimeoutMilliseconds),
        m_statementTimeoutSeconds(statementTimeoutSeconds) {
    PQsetnonblocking(m_connection, 1);
  }
  ~PostgreSQLConnection() override { PQfinish(m_connection); }

  EngineKind Kind() const override { return EngineKind::PostgreSQL; }

  std::unique_ptr<Cursor> Prepare(const std::string& sql, const Params& params, std::string& error) override {
    NotifyStatement(sql, params.size());
    std::shared_ptr<Statement> statement = Known(sql);
    if (!CheckBeforeSending(*statement, params, error)) return nullptr;
    return std::make_unique<PostgreSQLCursor>(this, std::move(statement), params);
  }

  bool Execute(const std::string& sql, const Params& params, long long& affectedRows, std::string& error) override {
    NotifyStatement(sql, params.size());
    // What the transaction has not sent yet is undone with it: it need not reach the server.
    if (sql == "rollback") m_pending.clear();
    // A caller that marks savepoints undoes a failed step alone: its statements fail in their
    // own step, so from here on in this transaction none is sent ahead.
    if (Lower(sql.substr(0, 10)) == "savepoint ") m_savepointTransaction = m_transactionSerial;
    std::shared_ptr<Statement> statement = Known(sql);
    if (!CheckBeforeSending(*statement, params, error)) return false;
    const TextParams text(params);
    Result result = RunStatement(*statement, text, error);
    if (!result) return false;
    const char* tuples = PQcmdTuples(result.get());
    affectedRows = tuples && *tuples ? std::atoll(tuples) : 0;
    return true;
  }

  bool ExecuteLater(const std::string& sql, const Params& params, long long& affectedRows, bool& deferred,
                    std::string& error) override {
    deferred = false;
    if (m_lost || !InTransaction() || SavepointsMarked())
      return Execute(sql, params, affectedRows, error);
    std::shared_ptr<Statement> statement = Known(sql);
    if (!statement->changesRowsOnly) return Execute(sql, params, affectedRows, error);
    NotifyStatement(sql, params.size());
    if (!CheckBeforeSending(*statement, params, error)) return false;
    if (m_pending.size() >= kPendingLimit && !SendForRoom(error)) return false;
    m_pending.push_back(PendingStatement{std::move(statement), params, ++m_deferredSerial, {}});
    m_lastDeferredAffected = -1;
    affectedRows = -1;
    deferred = true;
    return true;
  }

  bool DeferredAffectedRows(long long& affectedRows, std::string& error) override {
    if (!m_pending.empty()) {
      m_tellingLastAffected = true;
      const bool sent = SendPending(error);
      m_tellingLastAffected = false;
      if (!sent) return false;
    }
    affectedRows = m_lastDeferredAffected;
    return true;
  }

  bool Insert(const std::string& table, const std::vector<std::string>& columns, const Params& values,
              const std::string& idColumn, long long& newId, std::string& error) override {
    long long reservedId = 0;
    if (!ReserveId(table, columns, idColumn, reservedId, error)) return false;
    if (reservedId > 0) {
      // The id is known: the row goes with the next exchange, and a failure is reported there.
      std::vector<std::string> withId = columns;
      withId.push_back(Lower(idColumn));
      Params withIdValues = values;
      withIdValues.emplace_back(reservedId);
      const std::string sql = BuildInsertSql(table, withId);
      NotifyStatement(sql, withIdValues.size());
      std::shared_ptr<Statement> statement = Known(sql);
      if (!CheckBeforeSending(*statement, withIdValues, error)) return false;
      if (m_pending.size() >= kPendingLimit && !SendForRoom(error)) return false;
      m_pending.push_back(PendingStatement{std::move(statement), std::move(withIdValues), ++m_deferredSerial, {}});
      newId = reservedId;
      return true;
    }
    const std::string sql = BuildInsertSql(table, columns) + " returning " + idColumn;
    NotifyStatement(sql, values.size());
    std::shared_ptr<Statement> statement = Known(sql);
    if (!CheckBeforeSending(*statement, values, error)) return false;
    const TextParams text(values);
    Result result = RunStatement(*statement, text, error);
    if (!result) return false;
    if (PQntuples(result.get()) < 1 || PQgetisnull(result.get(), 0, 0)) {
      error = "the new row has no id (statement: " + sql + ")";
      return false;
    }
    newId = std::atoll(PQgetvalue(result.get(), 0, 0));
    return true;
  }

  bool RunTogether(const std::vector<Cursor*>& cursors, std::string& error) override {
    std::vector<PostgreSQLCursor*> waiting;
    std::vector<Command> commands;
    for (Cursor* cursor : cursors) {
      auto* query = static_cast<PostgreSQLCursor*>(cursor);
      if (!query || query->HasRun() || std::find(waiting.begin(), waiting.end(), query) != waiting.end()) continue;
      Statement& statement = query->GetStatement();
      PrepareIfNew(statement, commands);
      Append(commands, Command::Kind::RunPrepared, statement).params = &query->GetParams();
      waiting.push_back(query);
    }
    if (waiting.empty()) return true;
    if (!Exchange(commands, error)) return false;
    // The first failure is the one reported; a query after it in the pipeline did not run, and
    // runs again on its own when it is read.
    bool succeeded = true;
    std::size_t next = 0;
    for (PostgreSQLCursor* query : waiting) {
      Statement& statement = query->GetStatement();
      if (commands[next].kind == Command::Kind::Prepare) {
        std::string failure;
        if (!Succeeded(commands[next].result.get(), statement.sql, failure)) {
          statement.name.clear();
          if (succeeded) error = failure;
          succeeded = false;
        }
        ++next;
      }
      Command& run = commands[next++];
      std::string failure;
      if (Succeeded(run.result.get(), statement.sql, failure)) {
        Learn(statement, run.result.get());
        query->Adopt(std::move(run.result));
      } else if (succeeded) {
        error = failure;
        succeeded = false;
      }
    }
    return succeeded;
  }

  bool ListSchema(std::vector<SchemaObject>& objects, std::string& error) override {
    // Tables and indexes the search path reaches, as unquoted names find them.
    const std::string sql =
        "select c.relkind::text, lower(c.relname), lower(coalesce(t.relname, c.relname)) "
        "from pg_catalog.pg_class c "
        "left join pg_catalog.pg_index i on i.indexrelid = c.oid "
        "left join pg_catalog.pg_class t on t.oid = i.indrelid "
        "where c.relkind in ('r','p','v','m','f','i') and pg_catalog.pg_table_is_visible(c.oid) "
        "and c.relnamespace not in ('pg_catalog'::regnamespace, 'information_schema'::regnamespace)";
    NotifyStatement(sql, 0);
    std::shared_ptr<Statement> statement = Known(sql);
    const TextParams none;
    Result result = RunStatement(*statement, none, error);
    if (!result) return false;
    objects.clear();
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      SchemaObject object;
      object.kind = PQgetvalue(result.get(), row, 0)[0] == 'i' ? SchemaObject::Kind::Index : SchemaObject::Kind::Table;
      object.name = PQgetvalue(result.get(), row, 1);
      object.table = PQgetvalue(result.get(), row, 2);
      objects.push_back(std::move(object));
    }
    return true;
  }

  void SetBusyTimeout(int milliseconds) override {
    m_busyTimeoutMilliseconds = milliseconds;
    // A lock held by another connection is waited for this long, as with SQLite.
    long long affected = 0;
    std::string error;
    Execute("set lock_timeout = " + std::to_string(milliseconds), Params{}, affected, error);
  }

  bool BeginWrite(std::string& error) override {
    // "begin" and the writer lock in one round trip. The lock is released when the transaction
    // ends; a writer that waits longer than the busy timeout for it fails as "locked".
    const std::string begin = "begin";
    const std::string lock = "select pg_advisory_xact_lock(" + std::to_string(kWriterLockClass) +
                             ", hashtext(coalesce(current_schema(), '')))";
    NotifyStatement(begin, 0);
    NotifyStatement(lock, 0);
    std::vector<Command> commands(2);
    commands[0].kind = Command::Kind::Run;
    commands[0].text = begin;
    commands[1].kind = Command::Kind::Run;
    commands[1].text = lock;
    if (!Exchange(commands, error)) return false;
    ++m_transactionSerial;
    if (!Succeeded(commands[0].result.get(), begin, error)) return false;
    if (!Succeeded(commands[1].result.get(), lock, error)) {
      // Leave no half-begun transaction behind.
      std::string ignored;
      long long affected = 0;
      Execute("rollback", Params{}, affected, ignored);
      const char* state = commands[1].result ? PQresultErrorField(commands[1].result.get(), PG_DIAG_SQLSTATE) : nullptr;
      if (state && std::string_view(state) == "55P03" && !m_lost) {
        if (const std::string holder = WriterLockHolder(); !holder.empty())
          error = LockHeldText(m_busyTimeoutMilliseconds, holder) + " (statement: " + lock + ")";
      }
      return false;
    }
    return true;
  }

  // Who holds the writer lock, as the server's activity view tells it: "the connection of the user
  // vdv from 127.0.0.1 (application vodiduvor, server process 1234)"; empty when it cannot tell.
  std::string WriterLockHolder() {
    const std::string sql =
        "select a.usename, coalesce(host(a.client_addr), ''), a.application_name, a.pid from pg_catalog.pg_locks l "
        "join pg_catalog.pg_stat_activity a on a.pid = l.pid where l.locktype = 'advisory' and l.granted and "
        "l.classid::bigint = " + std::to_string(kWriterLockClass) + " and l.objsubid = 2 and l.objid::bigint = "
        "(hashtext(coalesce(current_schema(), ''))::bigint & 4294967295) and l.pid <> pg_backend_pid() limit 1";
    NotifyStatement(sql, 0);
    std::vector<Command> commands(1);
    commands[0].kind = Command::Kind::Run;
    commands[0].text = sql;
    std::string error;
    if (!Exchange(commands, error)) return {};
    PGresult* result = commands[0].result.get();
    if (!result || PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) < 1) return {};
    const auto cell = [&](int column) { return std::string(PQgetvalue(result, 0, column)); };
    std::string text = "the connection of the user " + cell(0);
    if (!cell(1).empty()) text += " from " + cell(1);
    text += " (";
    if (!cell(2).empty()) text += "application " + cell(2) + ", ";
    return text + "server process " + cell(3) + ")";
  }

  bool QuickCheck(std::string& problem, std::string& /*error*/) override {
    problem.clear();
    return true;
  }

  long long RoundTrips() const override { return m_roundTrips; }
  bool IsLost() const override { return m_lost; }
  bool UseWriteAheadLog(std::string& /*error*/) override { return true; }

  // Whether result is a success; otherwise error says why.
  bool Succeeded(PGresult* result, const std::string& sql, std::string& error) const {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && std::string_view(state) == "55P03") {
      error = LockHeldText(m_busyTimeoutMilliseconds);
    } else if (state && std::string_view(state) == "57014") {
      error = "the PostgreSQL server at " + m_endpoint + " cancelled the statement after " +
              std::to_string(m_statementTimeoutSeconds) + " s (statement_timeout)";
    } else if (status == PGRES_PIPELINE_ABORTED) {
      error = "the statement was not run because the one before it failed";
    } else {
      const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
      error = primary ? Trimmed(primary) : Trimmed(PQerrorMessage(m_connection));
      if (error.empty()) error = "the PostgreSQL server gave no reason";
    }
    if (!sql.empty()) error += " (statement: " + sql + ")";
    return false;
  }

  // Appends a command of that kind for the statement; the command, for its other fields.
  static Command& Append(std::vector<Command>& commands, Command::Kind kind, Statement& statement) {
    Command& command = commands.emplace_back();
    command.kind = kind;
    command.statement = &statement;
    return command;
  }

  // A statement the server does not have yet is named and its Prepare appended, to travel in the
  // same exchange as its first use; whether it was.
  bool PrepareIfNew(Statement& statement, std::vector<Command>& commands) {
    if (!statement.name.empty()) return false;
    statement.name = "vdv_" + std::to_string(++m_nameCounter);
    Append(commands, Command::Kind::Prepare, statement);
    return true;
  }

  // Runs a known statement: prepared on its first use in the same round trip. A result on
  // success; null with error otherwise.
  Result RunStatement(Statement& statement, const TextParams& params, std::string& error) {
    for (int attempt = 0;; ++attempt) {
      std::vector<Command> commands;
      const bool preparing = PrepareIfNew(statement, commands);
      Append(commands, Command::Kind::RunPrepared, statement).params = &params;
      if (!Exchange(commands, error)) return Result(nullptr, &PQclear);
      if (preparing && !Succeeded(commands.front().result.get(), statement.sql, error)) {
        statement.name.clear();  // the server does not have it
        return Result(nullptr, &PQclear);
      }
      Result& result = commands.back().result;
      if (Succeeded(result.get(), statement.sql, error)) {
        Learn(statement, result.get());
        return std::move(result);
      }
      // A table changed under a prepared query ("cached plan must not change result type"):
      // prepared again once, where no transaction is lost by the failure.
      const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
      if (attempt == 0 && !preparing && state && std::string_view(state) == "0A000" &&
          PQtransactionStatus(m_connection) == PQTRANS_IDLE) {
        Forget(statement);
        error.clear();
        continue;
      }
      return Result(nullptr, &PQclear);
    }
  }

  // The description of a known statement, prepared on the server if it is not yet.
  bool DescribeStatement(Statement& statement, std::string& error) {
    if (statement.described) return true;
    std::vector<Command> commands;
    const bool preparing = PrepareIfNew(statement, commands);
    Append(commands, Command::Kind::Describe, statement);
    if (!Exchange(commands, error)) return false;
    if (preparing && !Succeeded(commands.front().result.get(), statement.sql, error)) {
      statement.name.clear();
      return false;
    }
    if (!Succeeded(commands.back().result.get(), statement.sql, error)) return false;
    Learn(statement, commands.back().result.get());
    return true;
  }

  const std::string& Endpoint() const { return m_endpoint; }

 private:
  // An id reserved from the table's sequence for a row about to be inserted, or 0 when the row is
  // inserted the ordinary way: outside a transaction, with an id the caller gives, among the first
  // rows of the table in the transaction, or when the id column has no sequence this store may
  // take values from. False with error when the reservation failed.
  bool ReserveId(const std::string& table, const std::vector<std::string>& columns, const std::string& idColumn,
                 long long& id, std::string& error) {
    id = 0;
    if (m_lost || !InTransaction() || SavepointsMarked()) return true;
    const std::string lowerId = Lower(idColumn);
    for (const std::string& column : columns)
      if (Lower(column) == lowerId) return true;
    IdReservation& reservation = m_reservations[Lower(table) + "." + lowerId];
    if (reservation.transaction != m_transactionSerial) {
      reservation = IdReservation{};
      reservation.transaction = m_transactionSerial;
    }
    if (reservation.unavailable || ++reservation.inserts <= kInsertsBeforeReserving) return true;
    if (reservation.used == reservation.ids.size()) {
      // The sequence behind the id column (serial or identity), unless the column refuses given
      // values (identity "generated always"). The sequence is found once ("offset 0" keeps the
      // subquery from being merged into the rows, which would look it up by name for each id:
      // five times the server's work).
      const std::string sql =
          "select nextval(q.s) from (select pg_catalog.pg_get_serial_sequence(?::text, ?::text)::regclass as s, "
          "(select a.attidentity::text from pg_catalog.pg_attribute a "
          "where a.attrelid = ?::text::regclass and a.attname = ?::text) as kind offset 0) q, "
          "pg_catalog.generate_series(1, ?::integer) where q.s is not null and coalesce(q.kind, '') <> 'a'";
      const Params params{Value(table), Value(lowerId), Value(table), Value(lowerId), Value(reservation.nextBlock)};
      NotifyStatement(sql, params.size());
      std::shared_ptr<Statement> statement = Known(sql);
      const TextParams text(params);
      Result result = RunStatement(*statement, text, error);
      if (!result) return false;
      reservation.ids.clear();
      reservation.used = 0;
      for (int row = 0; row < PQntuples(result.get()); ++row) {
        if (!PQgetisnull(result.get(), row, 0)) reservation.ids.push_back(std::atoll(PQgetvalue(result.get(), row, 0)));
      }
      std::sort(reservation.ids.begin(), reservation.ids.end());
      if (reservation.ids.empty()) {
        reservation.unavailable = true;
        return true;
      }
      reservation.nextBlock = std::min(reservation.nextBlock * 2, kLargestReservedBlock);
    }
    id = reservation.ids[reservation.used++];
    return true;
  }

  bool SavepointsMarked() const { return m_savepointTransaction == m_transactionSerial; }

  // Whether a transaction is open: idle in it, or running a COPY of it left under way.
  bool InTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return status == PQTRANS_INTRANS || (status == PQTRANS_ACTIVE && m_copyUnderWay.statement);
  }

  // Turns the statements given ahead into the commands that send them, inserts batched.
  //
  // The commands send the statements in their order, except that within a run of plain inserts
  // (each table inserted into by one text) the rows of each table go together as multi-row
  // inserts, the tables in the order of their first row. Rows of one table keep their order, and
  // so their ids. The last statement given goes on its own, so that its changed rows can be told
  // when they are asked for.
  void QueueAhead(std::vector<PendingStatement>& pending, std::vector<Command>& ahead) {
    ahead.reserve(pending.size() / 64 + 8);
    std::vector<std::vector<const PendingStatement*>> groups;  // of the run, by first row
    std::unordered_map<std::string, std::size_t> groupOfTable;
    auto endRun = [&] {
      for (const std::vector<const PendingStatement*>& group : groups) QueueGroup(group, ahead);
      groups.clear();
      groupOfTable.clear();
    };
    for (const PendingStatement& row : pending) {
      const Statement& statement = *row.statement;
      if (!statement.mergeable || (m_tellingLastAffected && row.serial == m_deferredSerial)) {
        endRun();
        QueueSingle(row, ahead);
        continue;
      }
      auto found = groupOfTable.find(statement.mergeTable);
      if (found != groupOfTable.end() && groups[found->second].front()->statement->sql != statement.sql) {
        endRun();
        found = groupOfTable.end();
      }
      if (found == groupOfTable.end()) {
        groupOfTable.emplace(statement.mergeTable, groups.size());
        groups.push_back({&row});
      } else {
        groups[found->second].push_back(&row);
      }
    }
    endRun();
  }

  // The rows of one statement, in chunks of the largest row count, then of falling powers of two.
  void QueueGroup(const std::vector<const PendingStatement*>& group, std::vector<Command>& ahead) {
    const int largest = LargestMergedRows(*group.front()->statement);
    std::size_t next = 0;
    while (next < group.size()) {
      int rows = largest;
      while (static_cast<std::size_t>(rows) > group.size() - next) rows /= 2;
      if (rows == 1) {
        QueueSingle(*group[next], ahead);
      } else {
        QueueRows(std::vector<const PendingStatement*>(group.begin() + static_cast<std::ptrdiff_t>(next),
                                                       group.begin() + static_cast<std::ptrdiff_t>(next) + rows),
                  ahead);
      }
      next += static_cast<std::size_t>(rows);
    }
  }

  void QueueSingle(const PendingStatement& row, std::vector<Command>& ahead) {
    Statement& statement = *row.statement;
    PrepareIfNew(statement, ahead);
    Command& run = Append(ahead, Command::Kind::RunPrepared, statement);
    run.params = &row.Text();
    run.rows = {&row};
  }

  void QueueRows(std::vector<const PendingStatement*> rows, std::vector<Command>& ahead) {
    Statement* statement = rows.front()->statement.get();
    const int count = static_cast<int>(rows.size());
    std::string& name = statement->mergedNames[count];
    if (name.empty()) {
      name = "vdv_" + std::to_string(++m_nameCounter);
      ahead.emplace_back();
      ahead.back().kind = Command::Kind::PrepareRows;
      ahead.back().statement = statement;
      ahead.back().name = name;
      ahead.back().text = MergedText(*statement, count);
      ahead.back().rows = rows;
    }
    ahead.emplace_back();
    Command& run = ahead.back();
    run.kind = Command::Kind::RunRows;
    run.statement = statement;
    run.name = name;
    run.values.reserve(rows.size() * static_cast<std::size_t>(statement->parameterCount));
    for (const PendingStatement* row : rows) run.values.insert(run.values.end(), row->Text().values.begin(), row->Text().values.end());
    run.rows = std::move(rows);
  }

  // What a failed statement sent ahead was: its text and the values of its row. For rows sent as
  // one multi-row insert, the row the server's message points to (a value it quotes, a key, the
  // failing row), else the first and the last row.
  std::string FailedRowsText(const Command& command) const {
    const Statement& statement = *command.statement;
    std::string text = "statement: " + statement.sql;
    if (command.rows.size() == 1) return text + "; values: " + ShownValues(command.rows.front()->Text());
    const PendingStatement* culprit = FindFailedRow(command);
    if (culprit) return text + "; values: " + ShownValues(culprit->Text());
    return text + "; one of " + std::to_string(command.rows.size()) +
           " rows sent together, the first with values: " + ShownValues(command.rows.front()->Text()) +
           ", the last: " + ShownValues(command.rows.back()->Text());
  }

  // The one row of a multi-row insert that the server's message names, or null.
  static const PendingStatement* FindFailedRow(const Command& command) {
    const PGresult* result = command.result.get();
    if (!result) return nullptr;
    const char* primaryField = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* detailField = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
    const std::string primary = primaryField ? primaryField : "";
    const std::string detail = detailField ? detailField : "";
    auto split = [](const std::string& list) {
      std::vector<std::string> items;
      std::size_t start = 0;
      for (;;) {
        const std::size_t end = list.find(", ", start);
        items.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return items;
        start = end + 2;
      }
    };
    const std::vector<std::string>& columns = command.statement->mergeColumns;
    std::function<bool(const TextParams&)> matches;
    static const std::string kFailingRow = "Failing row contains (";
    std::smatch key;
    static const std::regex kKey(R"(^Key \((.*)\)=\((.*)\) )");
    if (detail.rfind(kFailingRow, 0) == 0 && detail.size() > kFailingRow.size() + 2) {
      // Every column of the table: each given value is among them. The server cuts a value to
      // 64 bytes there, at a character's end, and adds "...".
      const std::vector<std::string> items = split(detail.substr(kFailingRow.size(), detail.rfind(')') - kFailingRow.size()));
      matches = [items](const TextParams& params) {
        for (const char* value : params.values) {
          if (!value) continue;
          const std::string_view given(value);
          const bool among = std::any_of(items.begin(), items.end(), [&](const std::string& item) {
            if (item == given) return true;
            const std::string_view cut = std::string_view(item).substr(0, item.size() - std::min<std::size_t>(3, item.size()));
            return item.ends_with("...") && cut.size() >= 60 && given.size() > cut.size() && given.starts_with(cut);
          });
          if (!among) return false;
        }
        return true;
      };
    } else if (std::regex_search(detail, key, kKey)) {
      const std::vector<std::string> names = split(key[1].str()), values = split(key[2].str());
      if (names.size() != values.size()) return nullptr;
      std::vector<std::pair<std::size_t, std::string>> wanted;  // column position, value
      for (std::size_t i = 0; i < names.size(); ++i) {
        const auto at = std::find(columns.begin(), columns.end(), Lower(names[i]));
        if (at == columns.end()) return nullptr;  // a key the rows do not give
        wanted.emplace_back(static_cast<std::size_t>(at - columns.begin()), values[i]);
      }
      matches = [wanted](const TextParams& params) {
        for (const auto& [position, value] : wanted)
          if (!params.values[position] || value != params.values[position]) return false;
        return true;
      };
    } else {
      // A value the message quotes ("invalid input syntax for type integer: \"x\"").
      std::vector<std::string> quoted;
      for (std::size_t open = primary.find('"'); open != std::string::npos; open = primary.find('"', open + 1)) {
        const std::size_t close = primary.find('"', open + 1);
        if (close == std::string::npos) break;
        quoted.push_back(primary.substr(open + 1, close - open - 1));
        open = close;
      }
      if (quoted.empty()) return nullptr;
      matches = [quoted](const TextParams& params) {
        for (const char* value : params.values)
          if (value && std::find(quoted.begin(), quoted.end(), value) != quoted.end()) return true;
        return false;
      };
    }
    const PendingStatement* found = nullptr;
    for (const PendingStatement* row : command.rows) {
      if (!matches(row->Text())) continue;
      if (found) return nullptr;  // more than one fits: the message does not tell which
      found = row;
    }
    return found;
  }

  // Sends the statements waiting to be sent, in an exchange of their own.
  bool SendPending(std::string& error) {
    std::vector<Command> none;
    return Exchange(none, error);
  }

  // Makes room among the statements waiting: where they are all plain inserts, the rows of the
  // table with the most of them go by COPY, left under way, and the others wait on; else all go.
  bool SendForRoom(std::string& error) {
    m_sendingForRoom = true;
    const bool sent = SendPending(error);
    m_sendingForRoom = false;
    return sent;
  }

  // Of rows that are all plain inserts, keeps waiting (in m_pending, in their order) those of every
  // table but the one with the most rows.
  void KeepAllButTheLargestTable(std::vector<PendingStatement>& pending) {
    std::unordered_map<std::string, std::size_t> rowsOfTable;
    std::string largest;
    for (const PendingStatement& row : pending) {
      const std::size_t rows = ++rowsOfTable[row.statement->mergeTable];
      if (largest.empty() || rows > rowsOfTable[largest]) largest = row.statement->mergeTable;
    }
    std::vector<PendingStatement> ahead;
    for (PendingStatement& row : pending) (row.statement->mergeTable == largest ? ahead : m_pending).push_back(std::move(row));
    pending = std::move(ahead);
  }

  // What can be told of a statement before the server sees it. The server's own checks (names,
  // syntax) come with the statement's first exchange: the first row, row count or column names.
  bool CheckBeforeSending(const Statement& statement, const Params& params, std::string& error) const {
    if (statement.statementCount > 1) {
      error = "only one statement can run at a time (statement: " + statement.sql + ")";
      return false;
    }
    if (statement.statementCount == 0) {
      error = "the statement is empty";
      return false;
    }
    if (statement.parameterCount == static_cast<int>(params.size())) return true;
    error = "the statement has " + std::to_string(statement.parameterCount) + " placeholder(s) but " +
            std::to_string(params.size()) + " value(s) were given (statement: " + statement.sql + ")";
    return false;
  }

  // The cache entry of sql, made (not yet prepared) when it is new.
  std::shared_ptr<Statement> Known(const std::string& sql) {
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
      found->second->lastUse = ++m_useCounter;
      return found->second;
    }
    if (m_statements.size() >= kPreparedStatementLimit) EvictLeastRecentlyUsed();
    auto statement = std::make_shared<Statement>();
    statement->sql = sql;
    statement->numbered = ToNumberedPlaceholders(sql, statement->parameterCount, statement->statementCount);
    statement->lastUse = ++m_useCounter;
    statement->changesRowsOnly = ChangesRowsOnly(sql);
    LearnMergeable(*statement);
    m_statements.emplace(sql, statement);
    return statement;
  }

  static void Learn(Statement& statement, const PGresult* result) {
    if (statement.described) return;
    statement.lowerNames.clear();
    for (int i = 0; i < PQnfields(result); ++i) statement.lowerNames.push_back(Lower(PQfname(result, i)));
    statement.described = true;
  }

  // The server's copy of the statement is dropped (with the next exchange); the entry stays.
  void Forget(Statement& statement) {
    if (!statement.name.empty()) m_deallocations.push_back(statement.name);
    for (const auto& [rows, name] : statement.mergedNames) m_deallocations.push_back(name);
    statement.mergedNames.clear();
    statement.name.clear();
    statement.described = false;
    statement.lowerNames.clear();
  }

  // Drops the least recently used statement that no cursor holds.
  void EvictLeastRecentlyUsed() {
    auto oldest = m_statements.end();
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
      if (it->second.use_count() > 1) continue;
      if (oldest == m_statements.end() || it->second->lastUse < oldest->second->lastUse) oldest = it;
    }
    if (oldest == m_statements.end()) return;
    if (!oldest->second->name.empty()) m_deallocations.push_back(oldest->second->name);
    for (const auto& [rows, name] : oldest->second->mergedNames) m_deallocations.push_back(name);
    m_statements.erase(oldest);
  }

  std::string LostText() const {
    return "the connection to the PostgreSQL server at " + m_endpoint + " was closed: " + m_lostReason;
  }

  // Closes the connection for good after it failed under an exchange.
  bool Lose(std::string reason, std::string& error) {
    m_lostReason = std::move(reason);
    m_lost = true;
    error = LostText();
    return false;
  }

  int ExchangeTimeoutMilliseconds() const {
    return m_statementTimeoutSeconds > 0 ? m_statementTimeoutSeconds * 1000 + kClientGraceMilliseconds : -1;
  }

  // Waits until the socket is ready for events or the deadline passes; false on time-out.
  // forWrite: until it can be written or read (a server's answer is read while sending).
  bool WaitForSocket(bool forWrite, Clock::time_point deadline, bool limited, std::string& error) {
    const int socket = PQsocket(m_connection);
    if (socket < 0) return Lose("it has no socket", error);
    for (;;) {
      int wait = -1;
      if (limited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        wait = static_cast<int>(left);
      }
      std::string reason;
      const VdvOs::SocketWait waited = VdvOs::WaitForSocket(socket, forWrite, wait, reason);
      if (waited == VdvOs::SocketWait::Ready) return true;
      if (waited == VdvOs::SocketWait::Failed) return Lose("waiting for it failed: " + reason, error);
      if (waited == VdvOs::SocketWait::TimedOut) break;
    }
    return Lose("the server did not answer within " + std::to_string(m_statementTimeoutSeconds) +
                    " s (statement_timeout)",
                error);
  }

  // Sends every command in one pipeline and collects their results: one round trip. False with
  // error when the exchange itself failed (the connection is then closed); each command's own
  // success is in its result.
  bool Exchange(std::vector<Command>& commands, std::string& error) {
    if (m_lost) {
      error = LostText();
      return false;
    }
    const int timeout = ExchangeTimeoutMilliseconds();
    const bool limited = timeout > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeout : 0);

    // A COPY still under way ends first; its failure fails this exchange (a rollback aside), as a
    // statement sent ahead would.
    if (m_copyUnderWay.statement) {
      std::string failure;
      if (!CollectCopy(deadline, limited, error, failure)) {
        if (failure.empty()) return false;  // the connection is lost
        if (!RollsBack(commands)) {
          for (Command& command : commands)
            if (command.kind == Command::Kind::Prepare) command.statement->name.clear();
          m_pending.clear();
          error = failure;
          return false;
        }
      }
    }

    // Statements dropped from the cache go first, unless the transaction has failed (they would
    // fail too): they are kept for a later exchange then.
    std::vector<std::string> deallocating;
    if (PQtransactionStatus(m_connection) != PQTRANS_INERROR) deallocating.swap(m_deallocations);
    for (const std::string& name : deallocating) NotifyStatement("deallocate " + name, 0);

    // Statements given before, whose results nobody waited for, go ahead of the commands.
    std::vector<PendingStatement> pending;
    pending.swap(m_pending);
    KeepRowsQueriesDoNotRead(commands, pending);
    if (m_sendingForRoom && commands.empty() && Copyable(pending)) KeepAllButTheLargestTable(pending);
    if (!pending.empty() && Copyable(pending)) {
      std::string failure;
      const bool lastGiven = pending.back().serial == m_deferredSerial;
      // Sent for room alone, the last COPY's result is taken by the next exchange: the caller goes
      // on with its next rows while the server stores these.
      const bool leaveResult = commands.empty() && deallocating.empty();
      if (!CopyAhead(pending, leaveResult, deadline, limited, error, failure)) {
        m_deallocations.insert(m_deallocations.end(), deallocating.begin(), deallocating.end());
        for (Command& command : commands)
          if (command.kind == Command::Kind::Prepare) command.statement->name.clear();
        if (failure.empty()) return false;  // the connection is lost
        if (lastGiven) m_lastDeferredAffected = -1;
        error = failure;
        return false;
      }
      if (lastGiven) m_lastDeferredAffected = 1;
      if (leaveResult) {
        m_copiedRows = std::move(pending);  // the rows the COPY under way names in a failure
        return true;
      }
      pending.clear();
    }
    std::vector<Command> ahead;
    QueueAhead(pending, ahead);

    if (!PQenterPipelineMode(m_connection)) return Lose(Trimmed(PQerrorMessage(m_connection)), error);
    bool sent = true;
    for (const std::string& name : deallocating) {
      const std::string sql = "deallocate " + name;
      sent = sent && PQsendQueryParams(m_connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    for (std::vector<Command>* group : {&ahead, &commands}) {
      for (Command& command : *group) {
        if (!sent) break;
        sent = Send(command);
      }
    }
    if (!sent || !PQpipelineSync(m_connection)) return Lose(Trimmed(PQerrorMessage(m_connection)), error);
    ++m_roundTrips;

    if (!Flush(deadline, limited, error)) return false;

    // The next result, waiting for the server while libpq has not received it whole.
    auto next = [&](Result& out) -> bool {
      while (PQisBusy(m_connection)) {
        if (!WaitForSocket(false, deadline, limited, error)) return false;
        if (!PQconsumeInput(m_connection)) return Lose(Trimmed(PQerrorMessage(m_connection)), error);
      }
      out = Wrap(PQgetResult(m_connection));
      return true;
    };
    // Each command's results end with a null result; the Sync's own result ends the pipeline.
    auto collect = [&](Result* keep) -> bool {
      for (;;) {
        Result result(nullptr, &PQclear);
        if (!next(result)) return false;
        if (!result) return true;
        if (keep && !*keep) *keep = std::move(result);
      }
    };
    for (std::size_t i = 0; i < deallocating.size(); ++i) {
      Result result(nullptr, &PQclear);
      if (!collect(&result)) return false;
      if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) m_deallocations.push_back(deallocating[i]);
    }
    for (std::vector<Command>* group : {&ahead, &commands}) {
      for (Command& command : *group) {
        if (!collect(&command.result)) return false;
      }
    }
    Result sync(nullptr, &PQclear);
    if (!next(sync)) return false;
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
      return Lose("the server's answer did not end as expected", error);
    }
    if (!PQexitPipelineMode(m_connection)) return Lose(Trimmed(PQerrorMessage(m_connection)), error);

    // A statement sent ahead that failed fails the exchange: the commands after it did not run.
    if (!pending.empty() && pending.back().serial == m_deferredSerial) {
      // The command that ran the last statement given; rows merged with others changed one row
      // each when all of them were stored, and cannot be told apart otherwise.
      const Command* last = nullptr;
      for (const Command& command : ahead)
        if (!command.rows.empty() && command.rows.back() == &pending.back() && command.kind != Command::Kind::PrepareRows)
          last = &command;
      const char* tuples = last && last->result ? PQcmdTuples(last->result.get()) : nullptr;
      const long long changed = tuples && *tuples ? std::atoll(tuples) : 0;
      if (!last || last->rows.size() == 1)
        m_lastDeferredAffected = changed;
      else
        m_lastDeferredAffected = changed == static_cast<long long>(last->rows.size()) ? 1 : -1;
    }
    std::string aheadError;
    for (Command& command : ahead) {
      std::string failure;
      const bool runs = command.kind == Command::Kind::RunPrepared || command.kind == Command::Kind::RunRows;
      const bool succeeded = Succeeded(command.result.get(), runs ? std::string() : command.statement->sql, failure);
      if (!succeeded && command.kind == Command::Kind::Prepare) command.statement->name.clear();
      if (!succeeded && command.kind == Command::Kind::PrepareRows)
        command.statement->mergedNames.erase(static_cast<int>(command.rows.size()));
      if (!succeeded && runs && aheadError.empty()) failure += " (" + FailedRowsText(command) + ")";
      if (!succeeded && aheadError.empty()) aheadError = failure;
    }
    if (aheadError.empty()) return true;
    for (Command& command : commands) {
      if (command.kind != Command::Kind::Prepare) continue;
      if (!command.result || PQresultStatus(command.result.get()) != PGRES_COMMAND_OK) command.statement->name.clear();
    }
    error = aheadError;
    return false;
  }

  // Rows given ahead that the commands cannot see stay waiting (back in m_pending, in their order):
  // where every command is a query (a SELECT) and the rows are plain inserts into tables that no
  // command names, they need not reach the server first. So a look-up of a province between a
  // catalogue's cities leaves the rows of the cities and their weather to go together later. The
  // store reads its tables by name only (no views or functions over them); a command that writes,
  // or names a table of the rows, takes every row ahead of it as before.
  void KeepRowsQueriesDoNotRead(const std::vector<Command>& commands, std::vector<PendingStatement>& pending) {
    if (commands.empty() || pending.empty() || m_tellingLastAffected) return;
    std::vector<std::string> texts;
    for (const Command& command : commands) {
      const std::string& sql = command.kind == Command::Kind::Run ? command.text
                               : command.statement          ? command.statement->sql
                                                            : command.text;
      std::string lower = Lower(sql);
      std::size_t start = lower.find_first_not_of(" \t\r\n");
      if (start == std::string::npos || lower.compare(start, 7, "select ") != 0) return;
      texts.push_back(std::move(lower));
    }
    auto named = [&](const std::string& table) {
      for (const std::string& text : texts) {
        for (std::size_t at = text.find(table); at != std::string::npos; at = text.find(table, at + 1)) {
          auto word = [&](std::size_t i) {
            const auto c = static_cast<unsigned char>(text[i]);
            return std::isalnum(c) || c == '_';
          };
          const std::size_t end = at + table.size();
          if ((at == 0 || !word(at - 1)) && (end == text.size() || !word(end))) return true;
        }
      }
      return false;
    };
    std::unordered_map<std::string, bool> read;  // by table: a command names it
    for (const PendingStatement& row : pending) {
      if (!row.statement->mergeable) return;
      const std::string& table = row.statement->mergeTable;
      if (!read.count(table)) read.emplace(table, named(table));
    }
    std::vector<PendingStatement> ahead;
    for (PendingStatement& row : pending) (read[row.statement->mergeTable] ? ahead : m_pending).push_back(std::move(row));
    pending = std::move(ahead);
  }

  // Whether the statements sent ahead go by COPY: enough of them, every one a plain insert, each
  // table inserted into by one text, and none that must tell its own changed rows.
  bool Copyable(const std::vector<PendingStatement>& pending) const {
    if (pending.size() < kCopyRows || m_tellingLastAffected) return false;
    std::unordered_map<std::string, const Statement*> textOfTable;
    for (const PendingStatement& row : pending) {
      const Statement& statement = *row.statement;
      if (!statement.mergeable) return false;
      const auto [found, added] = textOfTable.emplace(statement.mergeTable, &statement);
      if (!added && found->second != &statement) return false;
    }
    return true;
  }

  // Sends the rows given ahead by COPY, one per table.
  //
  // The tables go in the order of their first row, each table's rows in the order given (and so
  // their ids). False with error when the exchange itself failed (the connection is then closed),
  // or with failure when the server refused a row: failure names the statement and the row's
  // values, and the transaction has failed.
  bool CopyAhead(const std::vector<PendingStatement>& pending, bool leaveResult, Clock::time_point deadline,
                 bool limited, std::string& error, std::string& failure) {
    std::vector<std::vector<const PendingStatement*>> groups;
    std::unordered_map<std::string, std::size_t> groupOfTable;
    for (const PendingStatement& row : pending) {
      const auto [found, added] = groupOfTable.emplace(row.statement->mergeTable, groups.size());
      if (added) groups.emplace_back();
      groups[found->second].push_back(&row);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (!CopyRows(groups[g], leaveResult && g + 1 == groups.size(), deadline, limited, error, failure)) return false;
    }
    return true;
  }

  // Whether the commands end the transaction by a rollback.
  static bool RollsBack(const std::vector<Command>& commands) {
    for (const Command& command : commands) {
      const std::string& sql = command.kind == Command::Kind::Run ? command.text
                               : command.statement          ? command.statement->sql
                                                            : command.text;
      if (sql == "rollback") return true;
    }
    return false;
  }

  // Takes the result of the COPY left under way; false as CopyRows.
  bool CollectCopy(Clock::time_point deadline, bool limited, std::string& error, std::string& failure) {
    Command copied = std::move(m_copyUnderWay);
    m_copyUnderWay = Command();
    const bool lastGiven = !m_copiedRows.empty() && m_copiedRows.back().serial == m_deferredSerial;
    const bool stored = TakeCopyResult(copied, deadline, limited, error, failure);
    m_copiedRows.clear();
    if (!stored && lastGiven) m_lastDeferredAffected = -1;
    return stored;
  }

  // The result of a COPY whose rows were all sent; false as CopyRows.
  bool TakeCopyResult(Command& copied, Clock::time_point deadline, bool limited, std::string& error,
                      std::string& failure) {
    if (!NextResult(copied.result, deadline, limited, error)) return false;
    for (Result more(nullptr, &PQclear);;) {
      if (!NextResult(more, deadline, limited, error)) return false;
      if (!more) break;
    }
    if (Succeeded(copied.result.get(), std::string(), failure)) return true;
    failure += " (" + CopiedRowText(copied) + ")";
    return false;
  }

  // Appends value to COPY's text form: backslash, tab and line breaks escaped; null as \N.
  static void AppendCopyValue(std::string& data, const char* value) {
    if (!value) {
      data += "\\N";
      return;
    }
    for (const char* c = value; *c; ++c) {
      switch (*c) {
        case '\\': data += "\\\\"; break;
        case '\t': data += "\\t"; break;
        case '\n': data += "\\n"; break;
        case '\r': data += "\\r"; break;
        default: data += *c;
      }
    }
  }

  // Waits for the next result of the connection's command; false (the connection closed) when the
  // server did not answer in time or the link broke.
  bool NextResult(Result& out, Clock::time_point deadline, bool limited, std::string& error) {
    while (PQisBusy(m_connection)) {
      if (!WaitForSocket(false, deadline, limited, error)) return false;
      if (!PQconsumeInput(m_connection)) return Lose(Trimmed(PQerrorMessage(m_connection)), error);
    }
    out = Wrap(PQgetResult(m_connection));
    return true;
  }

  // Hands data to libpq, waiting while its buffer is full (the connection does not block).
  bool PutCopyData(const std::string& data, Clock::time_point deadline, bool limited, std::string& error) {
    return UntilDone([&] { return PQputCopyData(m_connection, data.data(), static_cast<int>(data.size())); }, deadline,
                     limited, error);
  }

  // Runs attempt until it is done, waiting for the socket between tries and reading what the
  // server sends meanwhile, so that neither side stops on a full buffer. attempt gives 1 done, 0
  // not yet (libpq's buffer is full), -1 failed; false when it failed, the connection was lost or
  // the deadline passed.
  template <typename Attempt>
  bool UntilDone(Attempt attempt, Clock::time_point deadline, bool limited, std::string& error) {
    for (;;) {
      const int done = attempt();
      if (done == 1) return true;
      if (done < 0) return Lose(Trimmed(PQerrorMessage(m_connection)), error);
      if (!WaitForSocket(true, deadline, limited, error)) return false;
      if (!PQconsumeInput(m_connection)) return Lose(Trimmed(PQerrorMessage(m_connection)), error);
    }
  }

  // Sends everything libpq holds for the server.
  bool Flush(Clock::time_point deadline, bool limited, std::string& error) {
    return UntilDone(
        [this] {
          const int flushed = PQflush(m_connection);  // 0 all sent, 1 more to send, -1 failed
          return flushed == 0 ? 1 : flushed > 0 ? 0 : -1;
        },
        deadline, limited, error);
  }

  // The types of the statement's columns in its table, asked of the server once (a round trip);
  // false (none known) when the question failed, and then the rows go as text.
  bool LearnColumnTypes(Statement& statement, Clock::time_point deadline, bool limited, std::string& error) {
    if (statement.columnTypesKnown) return true;
    statement.columnTypesKnown = true;
    const char* sql =
        "select a.attname::text, a.atttypid::int8 from pg_catalog.pg_attribute a where a.attrelid = $1::text::regclass "
        "and a.attnum > 0 and not a.attisdropped";
    const char* table = statement.mergeTable.c_str();
    if (!PQsendQueryParams(m_connection, sql, 1, nullptr, &table, nullptr, nullptr, 0))
      return Lose(Trimmed(PQerrorMessage(m_connection)), error);
    ++m_roundTrips;
    std::unordered_map<std::string, Oid> types;
    for (;;) {
      Result result(nullptr, &PQclear);
      if (!NextResult(result, deadline, limited, error)) return false;
      if (!result) break;
      if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) continue;
      for (int row = 0; row < PQntuples(result.get()); ++row)
        types[PQgetvalue(result.get(), row, 0)] = static_cast<Oid>(std::strtoul(PQgetvalue(result.get(), row, 1), nullptr, 10));
    }
    std::vector<Oid> columnTypes;
    for (const std::string& column : statement.mergeColumns) {
      const auto found = types.find(column);
      if (found == types.end()) return true;  // the server's own message tells of it, with the text COPY
      columnTypes.push_back(found->second);
    }
    statement.columnTypes = std::move(columnTypes);
    return true;
  }

  // Whether a value goes into a column of that type in COPY's binary form exactly as its text
  // would store it: whole numbers into int2/int4/int8 in range and into float8 up to 2^53, reals
  // into float8, texts into text and varchar, nulls anywhere.
  static bool BinaryFits(const Value& value, Oid type) {
    switch (value.GetKind()) {
      case Value::Kind::Null: return true;
      case Value::Kind::Integer: {
        const long long v = value.AsInteger();
        if (type == kInt8Oid) return true;
        if (type == kInt4Oid) return v >= INT32_MIN && v <= INT32_MAX;
        if (type == kInt2Oid) return v >= INT16_MIN && v <= INT16_MAX;
        return type == kFloat8Oid && v >= -(1LL << 53) && v <= (1LL << 53);
      }
      case Value::Kind::Real: return type == kFloat8Oid;
      case Value::Kind::Text: return type == kTextOid || type == kVarcharOid;
    }
    return false;
  }

  static void AppendBigEndian(std::string& data, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) data += static_cast<char>((value >> shift) & 0xFF);
  }

  // One value in COPY's binary form (BinaryFits holds): its length, then its bytes.
  static void AppendBinaryValue(std::string& data, const Value& value, Oid type) {
    switch (value.GetKind()) {
      case Value::Kind::Null: AppendBigEndian(data, 0xFFFFFFFFu, 4); return;
      case Value::Kind::Integer: {
        const long long v = value.AsInteger();
        if (type == kFloat8Oid) {
          AppendBigEndian(data, 8, 4);
          AppendBigEndian(data, std::bit_cast<std::uint64_t>(static_cast<double>(v)), 8);
        } else {
          const int bytes = type == kInt8Oid ? 8 : type == kInt4Oid ? 4 : 2;
          AppendBigEndian(data, static_cast<std::uint64_t>(bytes), 4);
          AppendBigEndian(data, static_cast<std::uint64_t>(v), bytes);
        }
        return;
      }
      case Value::Kind::Real:
        AppendBigEndian(data, 8, 4);
        AppendBigEndian(data, std::bit_cast<std::uint64_t>(value.AsReal()), 8);
        return;
      case Value::Kind::Text:
        AppendBigEndian(data, value.AsText().size(), 4);
        data += value.AsText();
        return;
    }
  }

  // One table's rows by one COPY: two round trips (the server's go-ahead, then its result). The
  // binary form where every value fits its column (no number written out and read back as text),
  // else the text form.
  // With leaveResult, the COPY is left under way once its rows are sent (m_copyUnderWay), and the
  // next exchange takes its result.
  bool CopyRows(const std::vector<const PendingStatement*>& rows, bool leaveResult, Clock::time_point deadline,
                bool limited, std::string& error, std::string& failure) {
    Statement& statement = *rows.front()->statement;
    if (!LearnColumnTypes(statement, deadline, limited, error)) return false;
    bool binary = statement.columnTypes.size() == statement.mergeColumns.size();
    for (std::size_t r = 0; binary && r < rows.size(); ++r) {
      const Params& values = rows[r]->values;
      for (std::size_t i = 0; binary && i < values.size(); ++i) binary = BinaryFits(values[i], statement.columnTypes[i]);
    }
    std::string sql = "copy " + statement.mergeTable + " (";
    for (std::size_t i = 0; i < statement.mergeColumns.size(); ++i) sql += (i ? ", " : "") + statement.mergeColumns[i];
    sql += binary ? ") from stdin with (format binary)" : ") from stdin";
    if (!PQsendQueryParams(m_connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
      return Lose(Trimmed(PQerrorMessage(m_connection)), error);
    ++m_roundTrips;
    Result result(nullptr, &PQclear);
    if (!NextResult(result, deadline, limited, error)) return false;
    if (!result || PQresultStatus(result.get()) != PGRES_COPY_IN) {
      Succeeded(result.get(), statement.sql, failure);
      for (Result more = std::move(result); more;) {
        if (!NextResult(more, deadline, limited, error)) return false;
      }
      if (failure.empty()) failure = "the server did not take the rows (statement: " + statement.sql + ")";
      return false;
    }
    std::string data;
    data.reserve(kCopyPieceBytes + 4096);
    if (binary) data.append("PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19);  // signature, flags, extension
    for (const PendingStatement* row : rows) {
      if (binary) {
        const Params& values = row->values;
        AppendBigEndian(data, values.size(), 2);
        for (std::size_t i = 0; i < values.size(); ++i) AppendBinaryValue(data, values[i], statement.columnTypes[i]);
      } else {
        const std::vector<const char*>& values = row->Text().values;
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (i) data += '\t';
          AppendCopyValue(data, values[i]);
        }
        data += '\n';
      }
      if (data.size() >= kCopyPieceBytes) {
        if (!PutCopyData(data, deadline, limited, error)) return false;
        data.clear();
      }
    }
    if (binary) AppendBigEndian(data, 0xFFFF, 2);  // the end of the rows
    if (!data.empty() && !PutCopyData(data, deadline, limited, error)) return false;
    if (!UntilDone([this] { return PQputCopyEnd(m_connection, nullptr); }, deadline, limited, error)) return false;
    if (!Flush(deadline, limited, error)) return false;
    ++m_roundTrips;
    Command copied;
    copied.kind = Command::Kind::RunRows;
    copied.statement = rows.front()->statement.get();
    copied.rows = rows;
    if (leaveResult) {
      m_copyUnderWay = std::move(copied);
      return true;
    }
    return TakeCopyResult(copied, deadline, limited, error, failure);
  }

  // The row of a failed COPY that the server's message names by its line, else as FailedRowsText
  // finds it.
  std::string CopiedRowText(const Command& copied) const {
    const char* context = copied.result ? PQresultErrorField(copied.result.get(), PG_DIAG_CONTEXT) : nullptr;
    static const std::regex kLine(R"(COPY [^,]+, line ([0-9]+))");
    std::cmatch line;
    if (context && std::regex_search(context, line, kLine)) {
      const std::size_t number = std::strtoul(line[1].str().c_str(), nullptr, 10);
      if (number >= 1 && number <= copied.rows.size())
        return "statement: " + copied.statement->sql + "; values: " + ShownValues(copied.rows[number - 1]->Text());
    }
    return FailedRowsText(copied);
  }

  // Queues one command of a pipeline; false when libpq could not.
  bool Send(const Command& command) {
    switch (command.kind) {
      case Command::Kind::Prepare:
        return PQsendPrepare(m_connection, command.statement->name.c_str(), command.statement->numbered.c_str(), 0,
                             nullptr);
      case Command::Kind::Describe:
        return PQsendDescribePrepared(m_connection, command.statement->name.c_str());
      case Command::Kind::RunPrepared:
        return PQsendQueryPrepared(m_connection, command.statement->name.c_str(), command.params->Count(),
                                   command.params->Values(), nullptr, nullptr, 0);
      case Command::Kind::Run:
        return PQsendQueryParams(m_connection, command.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
      case Command::Kind::PrepareRows:
        return PQsendPrepare(m_connection, command.name.c_str(), command.text.c_str(), 0, nullptr);
      case Command::Kind::RunRows:
        return PQsendQueryPrepared(m_connection, command.name.c_str(), static_cast<int>(command.values.size()),
                                   command.values.data(), nullptr, nullptr, 0);
    }
    return false;
  }

  PGconn* m_connection;
  std::string m_endpoint;  // "host:port", for messages
  int m_busyTimeoutMilliseconds = 0;
  int m_statementTimeoutSeconds = 0;
  std::unordered_map<std::string, std::shared_ptr<Statement>> m_statements;
  std::vector<std::string> m_deallocations;  // names of statements the server still holds
  std::vector<PendingStatement> m_pending;   // given in the open transaction, not yet sent
  // A COPY whose rows are sent and whose result the next exchange takes (statement null: none),
  // and the rows it holds pointers to.
  Command m_copyUnderWay;
  std::vector<PendingStatement> m_copiedRows;
  std::unordered_map<std::string, IdReservation> m_reservations;  // by "table.idcolumn", lower case
  std::uint64_t m_transactionSerial = 0;     // counts the transactions begun
  std::uint64_t m_deferredSerial = 0;        // the last statement deferred
  std::uint64_t m_savepointTransaction = ~std::uint64_t{0};  // the last transaction that set a savepoint
  long long m_lastDeferredAffected = -1;     // rows it changed, once sent
  bool m_tellingLastAffected = false;        // sending for DeferredAffectedRows
  bool m_sendingForRoom = false;             // sending because too many statements wait
  std::uint64_t m_useCounter = 0;
  std::uint64_t m_nameCounter = 0;
  long long m_roundTrips = 0;
  bool m_lost = false;
  std::string m_lostReason;
};

bool PostgreSQLCursor::Describe(std::string& error) { return m_connection->DescribeStatement(*m_statement, error); }

bool PostgreSQLCursor::Run(std::string& error) {
  if (m_result) return true;
  Result result = m_connection->RunStatement(*m_statement, m_params, error);
  if (!result) return false;
  Adopt(std::move(result));
  return true;
}

void PostgreSQLCursor::Adopt(Result result) {
  m_result = std::move(result);
  m_rows = PQntuples(m_result.get());
  m_kinds.clear();
  for (int c = 0; c < PQnfields(m_result.get()); ++c) m_kinds.push_back(KindOfType(PQftype(m_result.get(), c)));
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

// The connection parameters of the URI, as libpq reads them; false with error when it cannot.
bool ParseParameters(const std::string& uri, std::vector<std::pair<std::string, std::string>>& parameters,
                     std::string& error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
  if (!options) {
    error = message ? Trimmed(message) : std::string("the URI cannot be read");
    PQfreemem(message);
    return false;
  }
  for (PQconninfoOption* option = options; option->keyword; ++option) {
    if (option->val) parameters.emplace_back(option->keyword, option->val);
  }
  PQconninfoFree(options);
  return true;
}

std::string ParameterOf(const std::vector<std::pair<std::string, std::string>>& parameters, const char* keyword) {
  for (const auto& [key, value] : parameters)
    if (key == keyword) return value;
  return {};
}

// "host:port" of the server the parameters (or libpq's environment) name.
std::string EndpointOf(const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string host = ParameterOf(parameters, "host");
  if (host.empty()) host = ParameterOf(parameters, "hostaddr");
  if (host.empty() && std::getenv("PGHOST")) host = std::getenv("PGHOST");
  if (host.empty()) host = "the local socket";
  std::string port = ParameterOf(parameters, "port");
  if (port.empty() && std::getenv("PGPORT")) port = std::getenv("PGPORT");
  if (port.empty()) port = "5432";
  return host + ":" + port;
}

}  // namespace

std::unique_ptr<Connection> OpenPostgreSQL(const ConnectionUri& uri, const OpenOptions& openOptions,
                                           std::string& error) {
  std::vector<std::pair<std::string, std::string>> parameters;
  if (!ParseParameters(uri.postgresUri, parameters, error)) {
    error = "cannot connect to the PostgreSQL database: " + error;
    return nullptr;
  }
  const std::string endpoint = EndpointOf(parameters);

  // The session's settings go in the start-up packet: no round trip of their own. The URI's own
  // options come after them, so that a setting written there wins.
  std::string options = "-c lock_timeout=" + std::to_string(openOptions.busyTimeoutMilliseconds);
  if (uri.statementTimeoutSeconds > 0)
    options += " -c statement_timeout=" + std::to_string(uri.statementTimeoutSeconds * 1000);
  if (openOptions.readOnly) options += " -c default_transaction_read_only=on";
  const std::string given = ParameterOf(parameters, "options");
  if (!given.empty()) options += " " + given;
  std::vector<std::pair<std::string, std::string>> settings;
  for (auto& [key, value] : parameters) {
    if (key != "options" && key != "client_encoding") settings.emplace_back(key, value);
  }
  settings.emplace_back("options", options);
  settings.emplace_back("client_encoding", "UTF8");
  std::string connectTimeout = ParameterOf(parameters, "connect_timeout");
  if (connectTimeout.empty() && !std::getenv("PGCONNECT_TIMEOUT")) {
    connectTimeout = std::to_string(ConnectionUri::kDefaultConnectTimeoutSeconds);
    settings.emplace_back("connect_timeout", connectTimeout);
  } else if (connectTimeout.empty()) {
    connectTimeout = std::getenv("PGCONNECT_TIMEOUT");
  }
  std::vector<const char*> keywords, values;
  for (const auto& [key, value] : settings) {
    keywords.push_back(key.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 0);
  if (!connection || PQstatus(connection) != CONNECTION_OK) {
    std::string reason = Trimmed(connection ? PQerrorMessage(connection) : "out of memory");
    if (reason.find("timeout expired") != std::string::npos) {
      // libpq waits at least 2 s, whatever smaller value it is given.
      const int seconds = std::max(2, std::atoi(connectTimeout.c_str()));
      reason = "the server did not answer within " + std::to_string(seconds) + " s (connect_timeout)";
    }
    error = "cannot connect to the PostgreSQL database at " + endpoint + ": " + reason;
    PQfinish(connection);
    return nullptr;
  }
  // Notices (an identifier shortened, say) are not errors; they would only clutter the output.
  PQsetNoticeProcessor(connection, &IgnoreNotice, nullptr);
  if (std::string_view(pg_encoding_to_char(PQclientEncoding(connection))) != "UTF8") {
    error = "cannot use UTF-8 with the PostgreSQL database at " + endpoint;
    PQfinish(connection);
    return nullptr;
  }
  return std::make_unique<PostgreSQLConnection>(connection, endpoint, openOptions.busyTimeoutMilliseconds,
                                                uri.statementTimeoutSeconds);
}

}  // namespace Ostrel::detail
