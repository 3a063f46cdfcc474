#pragma once
// The seam between the wrappers and a database engine. Only the ostrel library uses it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/ConnectionUri.h"
#include "ostrel/Schema.h"
#include "ostrel/Value.h"

namespace Ostrel::detail {

enum class CellKind { Null, Integer, Real, Text };

// One running query. Created prepared, not yet run: nothing is read before the first Step or
// RowCount. Every statement an engine is given, its own included, goes to NotifyStatement.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Makes the column names known (an engine may ask its server for them, or run the query).
  // ColumnCount, ColumnNames and LowerColumnNames are valid once it has returned true.
  virtual bool Describe(std::string& error) = 0;
  virtual int ColumnCount() const = 0;
  // The statement text, as given.
  virtual const std::string& Sql() const = 0;
  // Column names as the engine reports them, and folded to lower case.
  virtual const std::vector<std::string>& ColumnNames() const = 0;
  virtual const std::vector<std::string>& LowerColumnNames() const = 0;
  // Moves to the next row: 1 a row is current, 0 the end, -1 an error (text in error).
  virtual int Step(std::string& error) = 0;
  // One value of the current row in a single call: its kind, and the member that holds it
  // (integer, real, or text valid until the cursor moves).
  virtual CellKind Read(int column, long long& integer, double& real, std::string_view& text) const = 0;
  // Rows of the whole result, the current row unchanged; -1 (text in error) on failure.
  virtual int RowCount(std::string& error) = 0;
  // Rows taken from the engine so far.
  virtual int FetchedRows() const = 0;
};

enum class EngineKind { SQLite, PostgreSQL };

class Connection {
 public:
  virtual ~Connection() = default;
  virtual EngineKind Kind() const = 0;
  virtual std::unique_ptr<Cursor> Prepare(const std::string& sql, const Params& params,
                                          std::string& error) = 0;
  virtual bool Execute(const std::string& sql, const Params& params, long long& affectedRows,
                       std::string& error) = 0;
  // As Execute, for a caller that may learn the result later: inside a transaction an engine with
  // a server may send an INSERT, UPDATE or DELETE with the next exchange instead of waiting for it.
  // deferred says it did; a failure then fails that exchange, and DeferredAffectedRows sends it
  // at once and tells its changed rows.
  virtual bool ExecuteLater(const std::string& sql, const Params& params, long long& affectedRows, bool& deferred,
                            std::string& error) = 0;
  virtual bool DeferredAffectedRows(long long& affectedRows, std::string& error) = 0;
  // INSERT INTO table (columns) VALUES (values); newId receives the id the store gave the row.
  virtual bool Insert(const std::string& table, const std::vector<std::string>& columns,
                      const Params& values, const std::string& idColumn, long long& newId,
                      std::string& error) = 0;
  // Runs the queries of cursors (made by this connection) that have not run yet, at once: an
  // engine with a server sends them in one exchange. False with error when one failed; the others
  // keep their rows.
  virtual bool RunTogether(const std::vector<Cursor*>& cursors, std::string& error) = 0;
  // The tables and indexes the connection sees, names folded to lower case, in one query.
  virtual bool ListSchema(std::vector<SchemaObject>& objects, std::string& error) = 0;
  virtual void SetBusyTimeout(int milliseconds) = 0;
  // Starts a transaction that holds the store's writer lock from its first statement, so that
  // a look-up followed by a write inside it cannot race another writer.
  virtual bool BeginWrite(std::string& error) = 0;
  // Empty problem: the store's own consistency check passed (engines without one always pass).
  virtual bool QuickCheck(std::string& problem, std::string& error) = 0;
  // Times the connection waited for the server (PostgreSQL); 0 for an embedded engine.
  virtual long long RoundTrips() const = 0;
  // The server stopped answering (or the link broke): every further call fails at once.
  virtual bool IsLost() const = 0;
  // SQLite: switches the file to a WAL journal where it can (see OpenSQLite); others: nothing.
  virtual bool UseWriteAheadLog(std::string& error) = 0;
};

struct OpenOptions {
  int busyTimeoutMilliseconds = 0;
  bool readOnly = false;       // never write: SQLite opens read-only, PostgreSQL read-only sessions
  bool keepJournalMode = false;  // SQLite: do not switch the file to WAL
};

std::unique_ptr<Connection> OpenSQLite(const ConnectionUri& uri, const OpenOptions& options, std::string& error);
std::unique_ptr<Connection> OpenPostgreSQL(const ConnectionUri& uri, const OpenOptions& options, std::string& error);

// The failure of a statement that waited milliseconds for a lock another connection holds, in
// the words both engines give it (CADODatabase::IsLockHeldByAnother recognises it).
// The end of a commit's failure text when the connection was lost under the commit itself.
extern const char* const kCommitOutcomeUnknown;
// "database is locked: HOLDER holds it (waited N ms)"; holder says who, where the engine can tell
// ("process 1234 (vodiduvor) of the user daemon"), else "another connection".
std::string LockHeldText(int milliseconds, const std::string& holder = std::string());

// The shortest text that reads back as the same double, as both engines write a real as text.
std::string RealToText(double value);

// Whether ch opens a quoted literal or name in statement text (' " ` or [), and the position
// after the one that opens at sql[at], a doubled quote inside it included; sql.size() when it is
// not closed. The statement readers skip quoted text with them.
bool OpensQuoted(char ch);
std::size_t AfterQuoted(std::string_view sql, std::size_t at);

// Builds the INSERT statement text shared by the engines ("?" placeholders).
std::string BuildInsertSql(const std::string& table, const std::vector<std::string>& columns);

}  // namespace Ostrel::detail
