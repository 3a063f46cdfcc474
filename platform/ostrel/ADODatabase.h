#pragma once
// Ostrel::CADODatabase: one connection to the record store, SQLite or PostgreSQL, chosen by a
// connection URI (see ConnectionUri.h). Failures are results: 0 (or FALSE) and LastErrorText().
// Error texts never contain a password of the URI.

#include <memory>
#include <string>
#include <vector>

#include "afx/afxstr.h"
#include "afx/afxtypes.h"
#include "ostrel/Value.h"

namespace Ostrel {

class CADORecordset;
namespace detail {
class Connection;
}

class CADODatabase {
 public:
  enum class Engine { None, SQLite, PostgreSQL };

  static constexpr int kDefaultBusyTimeoutMilliseconds = 5000;

  CADODatabase();
  ~CADODatabase();
  CADODatabase(const CADODatabase&) = delete;
  CADODatabase& operator=(const CADODatabase&) = delete;

  // Opens the connection; an open one is closed first. SQLite databases get a WAL journal and
  // the busy timeout, so that a second process waits for a lock instead of failing.
  BOOL Open(const CString& uri);
  // Closes the connection; open recordsets on it are closed, an open transaction rolled back.
  void Close();
  BOOL IsOpen() const;
  Engine GetEngine() const;
  // The URI of the connection with any password replaced by "***".
  CString GetConnectionText() const;

  // Runs a statement that returns no rows. Non-zero on success.
  int RunStatement(const CString& sql);
  int RunStatement(const CString& sql, const Params& params);
  // Rows changed by the last successful RunStatement.
  long long GetAffectedRows() const { return m_nAffectedRows; }

  // One transaction at a time; non-zero on success.
  int BeginTrans();
  int CommitTrans();
  int RollbackTrans();
  BOOL IsInTransaction() const { return m_bInTransaction; }

  // How long a statement waits for a lock held by another connection, in milliseconds.
  void SetBusyTimeout(int milliseconds);

  // Whether a table of that name exists; FALSE also when the question could not be answered
  // (then LastErrorText() says why).
  BOOL TableExists(const CString& table);

  // The last failure on this connection, its recordsets' included.
  CString LastErrorText() const { return m_strLastError; }

 private:
  friend class CADORecordset;

  detail::Connection* GetConnection() const { return m_connection.get(); }
  void SetError(std::string text);
  void ClearError() { m_strLastError.Empty(); }
  void Register(CADORecordset* recordset);
  void Unregister(CADORecordset* recordset);
  int RunControl(const char* sql);
  std::string Scrub(std::string text) const;
  std::string NotOpenText() const;

  std::unique_ptr<detail::Connection> m_connection;
  std::vector<CADORecordset*> m_openRecordsets;  // not owned; each unregisters itself on close
  std::vector<std::string> m_secrets;            // the URI's password, scrubbed from errors
  CString m_strConnectionText;
  CString m_strLastError;
  CString m_strOpenError;  // why the last Open failed, repeated by operations on a closed database
  long long m_nAffectedRows = 0;
  int m_nBusyTimeoutMilliseconds = kDefaultBusyTimeoutMilliseconds;
  bool m_bInTransaction = false;
};

}  // namespace Ostrel
