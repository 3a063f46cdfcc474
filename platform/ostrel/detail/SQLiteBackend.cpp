// SQLite engine of the record store: prepared statements cached per connection, lazy cursors.

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "os/File.h"
#include "ostrel/StatementTrace.h"
#include "ostrel/detail/Backend.h"

namespace Ostrel::detail {
namespace {

// Idle prepared statements kept per connection; the least recently used one goes first.
constexpr std::size_t kStatementCacheSize = 64;
// Rows a cursor reads ahead to answer RowCount() without a second query.
constexpr int kRowCountReadAhead = 64;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The query without its closing ORDER BY clause, which cannot change how many rows there are;
// unchanged when a LIMIT or OFFSET (which can) follows at the top level.
std::string WithoutTopLevelOrderBy(const std::string& sql) {
  auto isWordChar = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
  std::size_t orderAt = std::string::npos;
  int depth = 0;
  for (std::size_t i = 0; i < sql.size();) {
    char ch = sql[i];
    if (OpensQuoted(ch)) {
      i = AfterQuoted(sql, i);
      continue;
    }
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if (depth == 0 && std::isalpha(static_cast<unsigned char>(ch)) && (i == 0 || !isWordChar(sql[i - 1]))) {
      std::size_t end = i;
      while (end < sql.size() && isWordChar(sql[end])) ++end;
      std::string word = Lower(std::string_view(sql).substr(i, end - i));
      if (word == "order") orderAt = i;
      if (word == "limit" || word == "offset") return sql;
      i = end;
      continue;
    }
    ++i;
  }
  return orderAt == std::string::npos ? sql : sql.substr(0, orderAt);
}

std::string WhyNotWritable(const std::string& path);
bool FileExists(const std::string& path);
// The file at path opened to read, with the busy time-out set: through its -wal file where one is
// there (a writer has it open), else as it stands (asItStands), making no file beside it. Null
// when it cannot be opened.
sqlite3* OpenToReadAgain(const std::string& path, int busyTimeoutMilliseconds, bool& asItStands);

bool OnlyBlanksAndSemicolons(const char* text) {
  for (; text && *text; ++text) {
    if (!std::isspace(static_cast<unsigned char>(*text)) && *text != ';') return false;
  }
  return true;
}

struct PreparedStatement {
  std::string sql;
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> names;
  std::vector<std::string> lowerNames;
  std::uint64_t lastUse = 0;

  ~PreparedStatement() { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<PreparedStatement>;

class SQLiteConnection;

class SQLiteCursor final : public Cursor {
 public:
  SQLiteCursor(SQLiteConnection* connection, StatementHandle statement, const Params& params)
      : m_connection(connection),
        m_statement(std::move(statement)),
        m_params(params),
        m_columnCount(sqlite3_column_count(m_statement->statement)) {}
  ~SQLiteCursor() override;

  bool Describe(std::string& /*error*/) override { return true; }  // known since the statement was prepared
  int ColumnCount() const override { return m_columnCount; }
  const std::string& Sql() const override { return m_statement->sql; }
  const std::vector<std::string>& ColumnNames() const override { return m_statement->names; }
  const std::vector<std::string>& LowerColumnNames() const override { return m_statement->lowerNames; }
  int Step(std::string& error) override;
  CellKind Read(int column, long long& integer, double& real, std::string_view& text) const override;
  int RowCount(std::string& error) override;
  int FetchedRows() const override { return m_fetched; }

 private:
  struct Cell {
    CellKind kind;
    long long integer;
    double real;
    std::uint32_t offset;  // into m_arena, for text
    std::uint32_t length;
  };

  bool InWindow() const { return m_position >= m_windowStart && m_position < m_windowStart + m_windowRows; }
  const Cell& WindowCell(int column) const {
    return m_cells[static_cast<std::size_t>((m_position - m_windowStart) * m_columnCount + column)];
  }
  int StepStatement(std::string& error);
  void CopyStatementRow();
  int CountByQuery(std::string& error);

  SQLiteConnection* m_connection;  // not owned; outlives the cursor
  StatementHandle m_statement;
  Params m_params;  // kept for the count query
  int m_columnCount;
  long m_position = -1;       // the current row of the result
  long m_statementRow = -1;   // the row the statement holds
  bool m_statementDone = false;
  long m_windowStart = 0;     // rows read ahead, kept as cells
  long m_windowRows = 0;
  std::vector<Cell> m_cells;
  std::string m_arena;
  int m_count = -1;
  int m_fetched = 0;
};

// The size and time of a file's last change, to tell whether another program wrote it.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file = VdvOs::PathFromUtf8(path);
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(file, ec);
  stamp.written = std::filesystem::last_write_time(file, ec);
  return stamp;
}

class SQLiteConnection final : public Connection {
 public:
  SQLiteConnection(sqlite3* db, int busyTimeoutMilliseconds)
      : m_db(db), m_busyTimeoutMilliseconds(busyTimeoutMilliseconds) {}
  // A file read without locks (immutable): every statement's end checks that nobody wrote it since
  // it was opened, so that a reader never hands on rows read half before and half after a writer
  // put its changes into the file.
  void ReadWithoutLocks(const std::string& path) {
    m_unlockedPath = path;
    m_openedStamp = StampOf(path);
  }
  // Before a statement of a connection that reads the file as it stands: where a writer has been
  // at the file since it was opened (its -wal file is there, or the file changed), the file is
  // opened again, through the writer's -wal file while there is one, so that a reader goes on
  // beside a writer as WAL readers do. Only while no statement is being read: one that is keeps
  // its handle, and its end tells whether the file changed under it.
  bool ReadAgainIfWritten(std::string& error) {
    if (m_unlockedPath.empty() || m_statementsOut > 0) return true;
    if (!FileExists(m_unlockedPath + "-wal") && StampOf(m_unlockedPath) == m_openedStamp) return true;
    bool asItStands = false;
    sqlite3* db = OpenToReadAgain(m_unlockedPath, m_busyTimeoutMilliseconds, asItStands);
    if (!db) {
      error = "cannot open the database \"" + m_unlockedPath + "\" again after another program wrote to it";
      return false;
    }
    m_idle.clear();
    m_idleCount = 0;
    sqlite3_close_v2(m_db);
    m_db = db;
    const std::string path = m_unlockedPath;
    m_unlockedPath.clear();
    if (asItStands) ReadWithoutLocks(path);
    return true;
  }
  // False, with the reason, when the file read without locks has changed since it was opened.
  bool StillAsOpened(std::string& error) const {
    if (m_unlockedPath.empty() || StampOf(m_unlockedPath) == m_openedStamp) return true;
    error = "the file changed while it was read: another program wrote to it; read it again";
    return false;
  }
  ~SQLiteConnection() override {
    m_idle.clear();
    sqlite3_close_v2(m_db);
  }

  EngineKind Kind() const override { return EngineKind::SQLite; }

  std::unique_ptr<Cursor> Prepare(const std::string& sql, const Params& params,
                                  std::string& error) override {
    StatementHandle statement = Acquire(sql, params, error);
    if (!statement) return nullptr;
    return std::make_unique<SQLiteCursor>(this, std::move(statement), params);
  }

  bool Execute(const std::string& sql, const Params& params, long long& affectedRows,
               std::string& error) override {
    StatementHandle statement = Acquire(sql, params, error);
    if (!statement) return false;
    int rc;
    while ((rc = sqlite3_step(statement->statement)) == SQLITE_ROW) {
    }
    bool ok = rc == SQLITE_DONE;
    if (ok) {
      affectedRows = sqlite3_changes64(m_db);
      ok = StillAsOpened(error);
    } else if (StillAsOpened(error)) {
      error = ErrorText(rc, sql);
    }
    Release(std::move(statement));
    return ok;
  }

  bool Insert(const std::string& table, const std::vector<std::string>& columns,
              const Params& values, const std::string& /*idColumn*/, long long& newId,
              std::string& error) override {
    std::string sql = BuildInsertSql(table, columns);
    long long affected = 0;
    if (!Execute(sql, values, affected, error)) return false;
    newId = sqlite3_last_insert_rowid(m_db);
    return true;
  }

  // Every statement runs at once: there is no exchange to share.
  bool ExecuteLater(const std::string& sql, const Params& params, long long& affectedRows, bool& deferred,
                    std::string& error) override {
    deferred = false;
    return Execute(sql, params, affectedRows, error);
  }
  bool DeferredAffectedRows(long long& affectedRows, std::string& /*error*/) override {
    affectedRows = 0;
    return true;
  }
  // Each query steps when read: there is no exchange to share.
  bool RunTogether(const std::vector<Cursor*>& /*cursors*/, std::string& /*error*/) override { return true; }

  bool ListSchema(std::vector<SchemaObject>& objects, std::string& error) override {
    // SQLite's own tables (sqlite_sequence, sqlite_stat1, …) are not the database's.
    const std::string sql =
        "select type, lower(name), lower(tbl_name) from sqlite_master "
        "where type in ('table','index') and name not like 'sqlite\\_%' escape '\\'";
    StatementHandle statement = Acquire(sql, Params{}, error);
    if (!statement) return false;
    objects.clear();
    int rc;
    while ((rc = sqlite3_step(statement->statement)) == SQLITE_ROW) {
      SchemaObject object;
      const auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(statement->statement, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
      };
      object.kind = text(0) == "index" ? SchemaObject::Kind::Index : SchemaObject::Kind::Table;
      object.name = text(1);
      object.table = text(2);
      objects.push_back(std::move(object));
    }
    const bool ok = rc == SQLITE_DONE && StillAsOpened(error);
    if (rc != SQLITE_DONE && StillAsOpened(error)) error = ErrorText(rc, sql);
    Release(std::move(statement));
    return ok;
  }

  bool BeginWrite(std::string& error) override {
    // Takes the write lock at once, so that a busy database makes the start wait (busy timeout)
    // rather than a later write fail, and no other writer comes between a look-up and a write.
    long long affected = 0;
    return Execute("begin immediate", Params{}, affected, error);
  }

  bool QuickCheck(std::string& problem, std::string& error) override {
    const std::string sql = "pragma quick_check(1)";
    StatementHandle statement = Acquire(sql, Params{}, error);
    if (!statement) {
      // A file damaged where the check starts fails to prepare the pragma: that is the finding.
      problem = error;
      error.clear();
      return true;
    }
    problem.clear();
    int rc = sqlite3_step(statement->statement);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement->statement, 0);
      const std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
      if (verdict != "ok") problem = verdict.empty() ? std::string("the check gave no verdict") : verdict;
      while ((rc = sqlite3_step(statement->statement)) == SQLITE_ROW) {
      }
    }
    if (rc != SQLITE_DONE) {
      const int primary = rc & 0xff;
      if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        error = ErrorText(rc, sql);
        Release(std::move(statement));
        return false;
      }
      if (problem.empty()) problem = ErrorText(rc, std::string());
    }
    Release(std::move(statement));
    return true;
  }

  long long RoundTrips() const override { return 0; }
  bool IsLost() const override { return false; }
  bool UseWriteAheadLog(std::string& error) override;

  void SetBusyTimeout(int milliseconds) override {
    m_busyTimeoutMilliseconds = milliseconds;
    sqlite3_busy_timeout(m_db, milliseconds);
  }

  // A prepared statement for sql with params bound: from the cache, or newly prepared.
  StatementHandle Acquire(const std::string& sql, const Params& params, std::string& error) {
    NotifyStatement(sql, params.size());
    if (!ReadAgainIfWritten(error)) return nullptr;
    StatementHandle statement;
    auto found = m_idle.find(sql);
    if (found != m_idle.end() && !found->second.empty()) {
      statement = std::move(found->second.back());
      found->second.pop_back();
      --m_idleCount;
    } else {
      statement = PrepareNew(sql, error);
      if (!statement) return nullptr;
    }
    ++m_statementsOut;
    if (!Bind(*statement, params, error)) {
      Release(std::move(statement));
      return nullptr;
    }
    return statement;
  }

  StatementHandle PrepareNew(const std::string& sql, std::string& error) {
    auto statement = std::make_unique<PreparedStatement>();
    statement->sql = sql;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()) + 1,
                                SQLITE_PREPARE_PERSISTENT, &statement->statement, &tail);
    if (rc != SQLITE_OK) {
      error = ErrorText(rc, sql);
      return nullptr;
    }
    if (!statement->statement) {
      error = "the statement is empty";
      return nullptr;
    }
    if (!OnlyBlanksAndSemicolons(tail)) {
      error = "only one statement can run at a time (statement: " + sql + ")";
      return nullptr;
    }
    int columns = sqlite3_column_count(statement->statement);
    statement->names.reserve(static_cast<std::size_t>(columns));
    statement->lowerNames.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(statement->statement, i);
      statement->names.emplace_back(name ? name : "");
      statement->lowerNames.push_back(Lower(statement->names.back()));
    }
    return statement;
  }

  void Release(StatementHandle statement) {
    --m_statementsOut;
    sqlite3_reset(statement->statement);
    sqlite3_clear_bindings(statement->statement);
    statement->lastUse = ++m_useCounter;
    m_idle[statement->sql].push_back(std::move(statement));
    if (++m_idleCount > kStatementCacheSize) EvictLeastRecentlyUsed();
  }

  std::string ErrorText(int rc, const std::string& sql) const {
    std::string text;
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
      text = LockHeldText(m_busyTimeoutMilliseconds, LockHolder());
    } else {
      const char* message = sqlite3_errmsg(m_db);
      text = message && *message ? message : sqlite3_errstr(rc);
      const char* file = sqlite3_db_filename(m_db, "main");
      if (primary == SQLITE_READONLY && file && *file) {
        // Which file is in the way, and whose, where that can be told.
        if (const std::string reason = WhyNotWritable(file); !reason.empty()) text += ": " + reason;
      }
    }
    if (!sql.empty()) text += " (statement: " + sql + ")";
    return text;
  }

  sqlite3* Handle() const { return m_db; }

  // Who holds the writer lock of the file: in WAL mode the write lock of its shared-memory index
  // (byte 120 of the -shm file), else the reserved byte of the database file (0x40000001), as
  // SQLite's Unix locks place them.
  std::string LockHolder() const {
    const char* file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file) return {};
    const std::string path = file;
    if (FileExists(path + "-shm")) {
      if (std::string holder = VdvOs::FileLockHolder(path + "-shm", 120); !holder.empty()) return holder;
    }
    return VdvOs::FileLockHolder(path, 0x40000001LL);
  }

 private:
  bool Bind(PreparedStatement& statement, const Params& params, std::string& error) {
    sqlite3_stmt* s = statement.statement;
    int expected = sqlite3_bind_parameter_count(s);
    if (expected != static_cast<int>(params.size())) {
      error = "the statement has " + std::to_string(expected) + " placeholder(s) but " +
              std::to_string(params.size()) + " value(s) were given (statement: " +
              statement.sql + ")";
      return false;
    }
    for (int i = 0; i < expected; ++i) {
      const Value& value = params[static_cast<std::size_t>(i)];
      int rc = SQLITE_OK;
      switch (value.GetKind()) {
        case Value::Kind::Null: rc = sqlite3_bind_null(s, i + 1); break;
        case Value::Kind::Integer: rc = sqlite3_bind_int64(s, i + 1, value.AsInteger()); break;
        case Value::Kind::Real: rc = sqlite3_bind_double(s, i + 1, value.AsReal()); break;
        case Value::Kind::Text:
          rc = sqlite3_bind_text64(s, i + 1, value.AsText().data(), value.AsText().size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
      }
      if (rc != SQLITE_OK) {
        error = ErrorText(rc, statement.sql);
        return false;
      }
    }
    return true;
  }

  void EvictLeastRecentlyUsed() {
    auto oldestList = m_idle.end();
    std::size_t oldestIndex = 0;
    std::uint64_t oldestUse = UINT64_MAX;
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
      for (std::size_t i = 0; i < it->second.size(); ++i) {
        if (it->second[i]->lastUse < oldestUse) {
          oldestUse = it->second[i]->lastUse;
          oldestList = it;
          oldestIndex = i;
        }
      }
    }
    if (oldestList == m_idle.end()) return;
    oldestList->second.erase(oldestList->second.begin() + static_cast<std::ptrdiff_t>(oldestIndex));
    if (oldestList->second.empty()) m_idle.erase(oldestList);
    --m_idleCount;
  }

  sqlite3* m_db;
  int m_busyTimeoutMilliseconds;
  std::string m_unlockedPath;  // the file when it is read without locks, else empty
  FileStamp m_openedStamp;
  std::unordered_map<std::string, std::vector<StatementHandle>> m_idle;
  std::size_t m_idleCount = 0;
  int m_statementsOut = 0;  // acquired and not yet released
  std::uint64_t m_useCounter = 0;
};

SQLiteCursor::~SQLiteCursor() { m_connection->Release(std::move(m_statement)); }

int SQLiteCursor::StepStatement(std::string& error) {
  if (m_statementDone) return 0;
  int rc = sqlite3_step(m_statement->statement);
  if (rc == SQLITE_ROW) {
    ++m_statementRow;
    ++m_fetched;
    return 1;
  }
  if (rc == SQLITE_DONE) {
    m_statementDone = true;
    return m_connection->StillAsOpened(error) ? 0 : -1;
  }
  if (m_connection->StillAsOpened(error)) error = m_connection->ErrorText(rc, m_statement->sql);
  return -1;
}

int SQLiteCursor::Step(std::string& error) {
  if (m_statementDone && m_position > m_statementRow) return 0;  // already past the end
  ++m_position;
  if (InWindow()) return 1;
  // Past the read-ahead rows: the statement holds the row before this one.
  int rc = StepStatement(error);
  if (rc == 0) m_position = m_statementRow + 1;
  return rc;
}

CellKind SQLiteCursor::Read(int column, long long& integer, double& real, std::string_view& text) const {
  if (m_windowRows != 0 && InWindow()) {
    const Cell& cell = WindowCell(column);
    integer = cell.integer;
    real = cell.real;
    if (cell.kind == CellKind::Text) text = std::string_view(m_arena).substr(cell.offset, cell.length);
    return cell.kind;
  }
  // One column call per value: the sqlite3_value_* calls that follow skip the statement's
  // per-call checks. The connection is used by one thread at a time (it is opened NOMUTEX).
  sqlite3_value* value = sqlite3_column_value(m_statement->statement, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      integer = sqlite3_value_int64(value);
      return CellKind::Integer;
    case SQLITE_FLOAT:
      real = sqlite3_value_double(value);
      return CellKind::Real;
    case SQLITE_NULL:
      return CellKind::Null;
    default: {
      const unsigned char* bytes = sqlite3_value_text(value);
      const int length = sqlite3_value_bytes(value);
      text = bytes ? std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length))
                   : std::string_view();
      return CellKind::Text;
    }
  }
}

void SQLiteCursor::CopyStatementRow() {
  sqlite3_stmt* s = m_statement->statement;
  for (int c = 0; c < m_columnCount; ++c) {
    Cell cell{CellKind::Null, 0, 0.0, 0, 0};
    sqlite3_value* value = sqlite3_column_value(s, c);  // as in Read: one column call per value
    switch (sqlite3_value_type(value)) {
      case SQLITE_INTEGER:
        cell.kind = CellKind::Integer;
        cell.integer = sqlite3_value_int64(value);
        break;
      case SQLITE_FLOAT:
        cell.kind = CellKind::Real;
        cell.real = sqlite3_value_double(value);
        break;
      case SQLITE_NULL: break;
      default: {
        cell.kind = CellKind::Text;
        const unsigned char* text = sqlite3_value_text(value);
        int bytes = sqlite3_value_bytes(value);
        cell.offset = static_cast<std::uint32_t>(m_arena.size());
        cell.length = static_cast<std::uint32_t>(bytes);
        if (text) m_arena.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
        break;
      }
    }
    m_cells.push_back(cell);
  }
}

int SQLiteCursor::RowCount(std::string& error) {
  if (m_count >= 0) return m_count;
  if (m_statementDone) {
    m_count = static_cast<int>(m_statementRow + 1);
    return m_count;
  }
  // Read ahead from the current row when it is the statement's own (or before the first row):
  // a short result is then counted without running the query twice.
  if (m_windowRows == 0 && m_position == m_statementRow) {
    m_cells.clear();
    m_cells.reserve(static_cast<std::size_t>(m_columnCount) * 2);
    m_arena.clear();
    m_windowStart = m_position < 0 ? 0 : m_position;
    if (m_position >= 0) {
      CopyStatementRow();
      ++m_windowRows;
    }
    while (m_windowRows < kRowCountReadAhead) {
      int rc = StepStatement(error);
      if (rc < 0) return -1;
      if (rc == 0) {
        m_count = static_cast<int>(m_windowStart + m_windowRows);
        return m_count;
      }
      CopyStatementRow();
      ++m_windowRows;
    }
  }
  return CountByQuery(error);
}

int SQLiteCursor::CountByQuery(std::string& error) {
  std::string sql = m_statement->sql;
  while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back()))))
    sql.pop_back();
  std::string countSql = "select count(*) from (" + WithoutTopLevelOrderBy(sql) + ")";
  StatementHandle count = m_connection->Acquire(countSql, m_params, error);
  if (!count) {
    // Not a plain query (a PRAGMA, say): count with a second run of the statement itself, but
    // only when running it again cannot change anything.
    if (!sqlite3_stmt_readonly(m_statement->statement)) {
      error = "cannot count the rows of a statement that writes (statement: " + m_statement->sql + ")";
      return -1;
    }
    error.clear();
    count = m_connection->Acquire(m_statement->sql, m_params, error);
    if (!count) return -1;
    int rows = 0, rc;
    while ((rc = sqlite3_step(count->statement)) == SQLITE_ROW) ++rows;
    if (rc != SQLITE_DONE) {
      error = m_connection->ErrorText(rc, m_statement->sql);
      m_connection->Release(std::move(count));
      return -1;
    }
    m_connection->Release(std::move(count));
    m_count = rows;
    return m_count;
  }
  int rc = sqlite3_step(count->statement);
  if (rc != SQLITE_ROW) {
    error = m_connection->ErrorText(rc, countSql);
    m_connection->Release(std::move(count));
    return -1;
  }
  m_count = static_cast<int>(sqlite3_column_int64(count->statement, 0));
  m_connection->Release(std::move(count));
  if (!m_connection->StillAsOpened(error)) m_count = -1;
  return m_count;
}

}  // namespace

std::string BuildInsertSql(const std::string& table, const std::vector<std::string>& columns) {
  if (columns.empty()) return "insert into " + table + " default values";
  std::string sql = "insert into " + table + " (";
  std::string values = ") values (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      sql += ',';
      values += ',';
    }
    sql += columns[i];
    values += '?';
  }
  return sql + values + ")";
}

namespace {

// Runs a statement of the opening, through the trace like every other.
int ExecOpening(sqlite3* db, const char* sql) {
  NotifyStatement(sql, 0);
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// SQLITE_OK when the file now has a WAL journal, or keeps its own for a reason that is no fault.
int SwitchToWriteAheadLog(sqlite3* db) {
  if (sqlite3_db_readonly(db, "main") || std::string_view(sqlite3_db_filename(db, "main")).empty()) return SQLITE_OK;
  const int rc = ExecOpening(db, "pragma journal_mode=WAL");
  // A file in another journal mode that another connection is writing cannot switch now; it is
  // used as it is (its readers and writers wait on its locks) and switches on a later opening.
  if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_BUSY) return SQLITE_OK;
  return rc;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(VdvOs::PathFromUtf8(path), ec);
}

// The URI that opens the file at path as it stands, without locks and without files beside it.
std::string ImmutableUri(const std::string& path) {
  std::string name = "file:";
  for (const char* c = path.c_str(); *c; ++c) {
    // The URI form: "?", "#" and "%" would end or escape the path.
    if (*c == '?' || *c == '#' || *c == '%') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(*c));
      name += escaped;
    } else {
      name += *c;
    }
  }
  return name + "?immutable=1";
}

sqlite3* OpenToReadAgain(const std::string& path, int busyTimeoutMilliseconds, bool& asItStands) {
  sqlite3* db = nullptr;
  auto open = [&](const std::string& name, int flags) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) return false;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    return ExecOpening(db, "select count(*) from sqlite_master") == SQLITE_OK;
  };
  asItStands = !FileExists(path + "-wal");
  // The -wal file can go (its writer closed) between the look and the opening: then the file is
  // read as it stands, as where it was not there.
  if (!asItStands && !open(path, SQLITE_OPEN_READONLY)) asItStands = true;
  if (asItStands && !open(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
    if (db) sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// Whether the file is a SQLite database in WAL mode: its header's read and write versions are 2.
bool InWalMode(const std::string& path) {
  std::FILE* file = VdvOs::OpenFile(path, "rb");
  if (!file) return false;
  unsigned char header[20] = {};
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  return read && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 && header[19] == 2;
}

// What keeps this user from writing the existing SQLite file at path: the file itself, or a -wal
// or -shm file beside it that this user may not write (a reader of another user made it); empty
// when none of them is in the way.
std::string WhyNotWritable(const std::string& path) {
  if (FileExists(path) && !VdvOs::IsWritable(path))
    return "the file is read-only for this user (sqlite:" + path + "?mode=ro reads it)";
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string companion = path + suffix;
    if (!FileExists(companion) || VdvOs::IsWritable(companion)) continue;
    const std::string owner = VdvOs::FileOwnerName(companion);
    std::string text = "its file " + companion;
    if (!owner.empty()) text += " belongs to the user " + owner + " and";
    text += " is read-only for this user";
    std::error_code ec;
    const bool walWithChanges =
        std::string_view(suffix) == "-wal" && std::filesystem::file_size(VdvOs::PathFromUtf8(companion), ec) > 0;
    if (walWithChanges) {
      text += " (the write-ahead log, holding changes not yet in the database file: do not remove it; a program"
              " that may write both files finishes them)";
    } else {
      text += std::string(" (") + (std::string_view(suffix) == "-wal" ? "an empty write-ahead log" : "the shared-memory index") +
              " that SQLite keeps beside a database while a program has it open, left by a program of" +
              (owner.empty() ? std::string(" another user") : " that user") +
              "; once no program uses the database, the file's owner, or the folder's, can remove it)";
    }
    return text;
  }
  return {};
}

}  // namespace

bool SQLiteConnection::UseWriteAheadLog(std::string& error) {
  const int rc = SwitchToWriteAheadLog(m_db);
  if (rc == SQLITE_OK) return true;
  error = ErrorText(rc, "pragma journal_mode=WAL");
  return false;
}

std::unique_ptr<Connection> OpenSQLite(const ConnectionUri& uri, const OpenOptions& options, std::string& error) {
  const bool memory = uri.scheme == ConnectionUri::Scheme::SQLiteMemory;
  const std::string path = memory ? std::string(":memory:") : uri.path;
  const bool readOnly = !memory && (uri.readOnly || options.readOnly);
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // A connection is used by one thread at a time (the user-interface thread): no mutex per call.
  flags |= SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  auto fail = [&](int code, const char* step) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    error = "cannot open the database \"" + path + "\": " + (message ? message : "unknown error");
    if (step) error += std::string(" (") + step + ")";
    std::error_code ec;
    const std::filesystem::path file = VdvOs::PathFromUtf8(path);
    if (!memory && std::filesystem::is_directory(file, ec)) {
      // SQLite calls it a file it cannot open, or (read-only) a disk I/O error.
      error += ": it is a folder, not a database file";
    } else if ((code & 0xff) == SQLITE_READONLY && !memory && !readOnly) {
      // The file (or the folder its journal files go into) is this user's to read only: the
      // store opens it for writing whatever the command, the URI's mode says otherwise.
      const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
      if (!VdvOs::IsWritable(path)) {
        error += ": the file is read-only for this user (sqlite:" + path + "?mode=ro reads it)";
      } else if (!VdvOs::IsWritable(VdvOs::Utf8FromPath(folder))) {
        error += ": its folder is read-only for this user (sqlite:" + path + "?mode=ro reads it)";
      }
    } else if ((code & 0xff) == SQLITE_CANTOPEN && !memory) {
      // SQLite says the same for each of these; the user needs to know which.
      if (!std::filesystem::is_directory(file.parent_path().empty() ? "." : file.parent_path(), ec))
        error += ": its folder does not exist";
      else if (!std::filesystem::exists(file, ec)) error += ": the file does not exist";
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    return nullptr;
  };
  const char* failedStep = nullptr;
  auto open = [&](const std::string& name, int openFlags) {
    failedStep = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, openFlags, nullptr);
    if (rc != SQLITE_OK) return rc;
    failedStep = "reading its schema";
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMilliseconds);
    // Reading the schema proves that the file is a database.
    return ExecOpening(db, "select count(*) from sqlite_master");
  };
  if (!memory && !readOnly) {
    // A file this user may not write, or a -wal or -shm file beside it that another user's
    // program left: SQLite would open it read-only, or fail its first write, with a reason that
    // names neither file nor user.
    if (const std::string reason = WhyNotWritable(path); !reason.empty()) {
      error = "cannot open the database \"" + path + "\": " + reason;
      return nullptr;
    }
  }
  // A reader of a WAL file makes its -wal and -shm files where none are, owned by the reader and
  // left behind: another user then cannot write the database. When there is no -wal file (and no
  // rollback journal), nobody has the database open and every committed row is in the main file,
  // so it is read as it stands, without locks and without making a file; a writer that starts
  // meanwhile is not seen, and one that puts its changes into the main file while it is read
  // makes the read fail (StillAsOpened) rather than give rows of two states.
  const bool readAsItStands = !memory && readOnly && FileExists(path) && !FileExists(path + "-wal") &&
                              !FileExists(path + "-journal") && InWalMode(path);
  int rc = readAsItStands ? SQLITE_OK : open(path, flags);
  // Also a WAL file in a folder this process cannot write to: SQLite cannot make the
  // shared-memory file it reads through. (The choice above is not tested again: a writer that
  // made its -wal file since is one the read as it stands does not see.)
  const int primary = rc & 0xff;
  const bool cannotReadThroughWal = rc != SQLITE_OK && readOnly && !FileExists(path + "-wal") &&
                                    FileExists(path) &&
                                    (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN);
  if (readAsItStands || cannotReadThroughWal) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    rc = open(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI);
  }
  if (rc != SQLITE_OK) return fail(rc, failedStep);
  if (!memory && !readOnly && sqlite3_db_readonly(db, "main") == 1) {
    // SQLite opens a file it cannot write read-only without a word; the first write would fail.
    std::string reason = WhyNotWritable(path);
    if (reason.empty()) reason = "the file cannot be written (a read-only file system?)";
    sqlite3_close_v2(db);
    error = "cannot open the database \"" + path + "\": " + reason;
    return nullptr;
  }
  if (!memory && !readOnly && !options.keepJournalMode) {
    rc = SwitchToWriteAheadLog(db);
    if (rc != SQLITE_OK) return fail(rc, "switching to WAL");
  }
  auto connection = std::make_unique<SQLiteConnection>(db, options.busyTimeoutMilliseconds);
  if (sqlite3_uri_boolean(sqlite3_db_filename(db, "main"), "immutable", 0)) connection->ReadWithoutLocks(path);
  return connection;
}

}  // namespace Ostrel::detail
