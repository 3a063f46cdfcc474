#pragma once
// The seam between the wrappers and a database engine. Only the ostrel library uses it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/ConnectionUri.h"
#include "ostrel/Value.h"

namespace Ostrel::detail {

enum class CellKind { Null, Integer, Real, Text };

// One running query. Created prepared, not yet run: nothing is read before the first Step or
// RowCount.
class Cursor {
 public:
  virtual ~Cursor() = default;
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
  // INSERT INTO table (columns) VALUES (values); newId receives the id the store gave the row.
  virtual bool Insert(const std::string& table, const std::vector<std::string>& columns,
                      const Params& values, const std::string& idColumn, long long& newId,
                      std::string& error) = 0;
  virtual bool TableExists(const std::string& table, bool& exists, std::string& error) = 0;
  virtual void SetBusyTimeout(int milliseconds) = 0;
};

std::unique_ptr<Connection> OpenSQLite(const ConnectionUri& uri, int busyTimeoutMilliseconds,
                                       std::string& error);
std::unique_ptr<Connection> OpenPostgreSQL(const ConnectionUri& uri, int busyTimeoutMilliseconds,
                                           std::string& error);

// Builds the INSERT statement text shared by the engines ("?" placeholders).
std::string BuildInsertSql(const std::string& table, const std::vector<std::string>& columns);

}  // namespace Ostrel::detail
