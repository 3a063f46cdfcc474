#pragma once
// Ostrel::CADORecordset: an updatable, forward-only cursor over one query.
//
// Rows are fetched lazily: opening prepares the query and reads nothing, so "select * from T"
// followed by AddRow does not read T. Column names are matched without regard to case. AddRow /
// WriteField / CommitRow turn into an INSERT into the query's base table (the single table after
// FROM), or an UPDATE of the current row by its ID column; after an insert the new row's ID is
// readable. Values are bound as parameters, never spliced into statement text.
//
// Failures are results: 0 and LastErrorText(). A failed read leaves the variable unchanged.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "afx/afxstr.h"
#include "afx/afxtypes.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/Value.h"

namespace Ostrel {

namespace detail {
class Cursor;
}

class CADORecordset {
 public:
  CADORecordset();
  explicit CADORecordset(CADODatabase* database);  // not owned; must outlive the open result
  ~CADORecordset();
  CADORecordset(const CADORecordset&) = delete;
  CADORecordset& operator=(const CADORecordset&) = delete;

  // Opens the query on the given database, or on the one the recordset is bound to.
  BOOL Open(CADODatabase* database, const CString& sql, const Params& params = {});
  BOOL Open(const CString& sql, const Params& params = {});
  BOOL IsOpen() const { return m_cursor != nullptr; }
  CADODatabase* GetDatabase() const { return m_pDatabase; }
  // Runs the open queries of recordsets that have not run yet at once: one round trip on
  // PostgreSQL however many there are (SQLite reads each when it is read, as before). Each keeps
  // its rows, to be read as usual. The recordsets must be open on one database. FALSE (with the
  // first failure in LastErrorText() of the database and of every recordset given) when one
  // failed; a query that did not run runs on its own when it is read.
  static BOOL RunTogether(std::initializer_list<CADORecordset*> recordsets);

  // Rows of the open result; the current row is not moved. -1 when it cannot be told.
  int RowCount();
  // No current row: the result is exhausted (or not open).
  BOOL IsEOF();
  int MoveToNext();

  int GetFieldCount() const;
  CString GetFieldName(int index) const;  // lower case

  // Reads by column name (any case). NULL reads as 0, or as defaultText for text.
  int ReadField(const char* name, int& value);
  int ReadField(const char* name, long& value);
  int ReadField(const char* name, double& value);
  int ReadField(const char* name, CString& value, const CString& defaultText = CString());
  // The same, with NULL read as no value (an empty optional).
  int ReadField(const char* name, std::optional<int>& value);
  int ReadField(const char* name, std::optional<double>& value);
  // Reads by 0-based position in the query's column list.
  int ReadFieldAt(int index, int& value);
  int ReadFieldAt(int index, long& value);
  int ReadFieldAt(int index, double& value);
  int ReadFieldAt(int index, CString& value, const CString& defaultText = CString());
  // The cell as the engine holds it: NULL, a whole number, a real or a text.
  int ReadValueAt(int index, Value& value);

  // Sets a column of the current (or added) row; stored by CommitRow.
  int WriteField(const char* name, int value);
  int WriteField(const char* name, long value);
  int WriteField(const char* name, double value);
  int WriteField(const char* name, const CString& value);
  // No value (NULL).
  int WriteNull(const char* name);

  int AddRow();
  int CommitRow();

  CString LastErrorText() const { return m_strLastError; }
  void CloseRecordset();

  // Rows taken from the database so far (the laziness is observable through it).
  int FetchedRowCount() const;

 private:
  friend class CADODatabase;

  enum class RowState { None, Fetched, Adding, Inserted };

  // One value of the current row, from the engine or from a write.
  struct Cell;

  bool EnsureColumns();
  // The column's index, -1 when the query has none of that name, kColumnsUnknown when its columns
  // could not be learnt (the reason is then the recordset's error).
  static constexpr int kColumnsUnknown = -2;
  int FindColumn(const char* name);
  // ReadField's one body: finds the column by name, then reads it as ReadFieldAt does (NULL as
  // no value for an optional). Defined in ADORecordset.cpp, its only user.
  template <typename T, typename... Default>
  int ReadNamedField(const char* name, T& value, const Default&... defaultText);
  // ReadFieldAt's one body for int and long.
  template <typename T>
  int ReadWholeNumberAt(int index, T& value);
  bool EnsureRow();
  bool ReadCell(int index, Cell& cell);
  bool GetCell(int index, Cell& cell);
  int Write(const char* name, Value value);
  bool EnsureBaseTable();
  int FindIdColumn() const;
  void ClearWrites();
  void Detach(const std::string& reason);
  void SetError(std::string text);

  CADODatabase* m_pDatabase = nullptr;    // bound database, not owned
  CADODatabase* m_pOpenedOn = nullptr;    // database of the open result, not owned
  std::unique_ptr<detail::Cursor> m_cursor;
  std::string m_baseTable;
  std::vector<std::optional<Value>> m_written;  // per column: values known from writes
  std::vector<char> m_dirty;                    // per column: written since the last commit
  RowState m_rowState = RowState::None;
  bool m_bCursorStarted = false;
  bool m_bEOF = false;
  bool m_bStepFailed = false;  // the engine failed while fetching; LastErrorText says why
  bool m_bAnyWritten = false;
  int m_nColumnCount = 0;  // valid once m_bDescribed
  bool m_bDescribed = false;
  int m_nNameHint = 0;   // column after the last one found by name: reads usually go in order
  CString m_strLastError;
};

}  // namespace Ostrel
