#pragma once
// Ostrel::CADODatabase: one connection to the record store, SQLite or PostgreSQL, chosen by a
// connection URI (see ConnectionUri.h). Failures are results: 0 (or FALSE) and LastErrorText().
// Error texts never contain a password of the URI.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "afx/afxstr.h"
#include "afx/afxtypes.h"
#include "ostrel/Schema.h"
#include "ostrel/Value.h"

namespace Ostrel {

class CADORecordset;
namespace detail {
class Connection;
}

class CADODatabase {
 public:
  enum class Engine { None, SQLite, PostgreSQL };
  // ReadOnly: the connection never writes: a SQLite file is opened read-only (never created,
  // its journal mode left as it is), a PostgreSQL session runs read-only transactions.
  // ReadWriteAsItIs: as ReadWrite, but a SQLite file keeps its journal mode until
  // UseWriteAheadLog() (for a caller that first looks at what the file is).
  enum class Access { ReadWrite, ReadOnly, ReadWriteAsItIs };

  static constexpr int kDefaultBusyTimeoutMilliseconds = 5000;

  CADODatabase();
  ~CADODatabase();
  CADODatabase(const CADODatabase&) = delete;
  CADODatabase& operator=(const CADODatabase&) = delete;

  // Opens the connection; an open one is closed first. SQLite databases opened for writing get a
  // WAL journal, and every connection the busy timeout, so that a second process waits for a
  // lock instead of failing. PostgreSQL connections wait for the server at most the connect and
  // statement time-outs (ConnectionUri.h).
  BOOL Open(const CString& uri, Access access = Access::ReadWrite);
  // Closes the connection; open recordsets on it are closed, an open transaction rolled back.
  void Close();
  // Closes it as Close does; later operations fail with "the database is not open: " + reason.
  void CloseBecause(const CString& reason);
  BOOL IsOpen() const;
  Engine GetEngine() const;
  // The URI of the connection with any password replaced by "***".
  CString GetConnectionText() const;

  // Runs a statement that returns no rows. Non-zero on success.
  int RunStatement(const CString& sql);
  int RunStatement(const CString& sql, const Params& params);
  // Rows changed by the last successful RunStatement. Inside a transaction a PostgreSQL
  // connection sends an INSERT, UPDATE or DELETE of RunStatement with its next exchange rather
  // than waiting for it (its failure then fails that exchange, or the commit); asking for its
  // changed rows sends it at once. -1 when that failed (LastErrorText() says why).
  long long GetAffectedRows();

  // One transaction at a time; non-zero on success. A rollback that succeeds leaves LastErrorText()
  // as it was: the failure that led to it. A transaction holds the store's writer lock
  // from its start (SQLite "begin immediate", PostgreSQL a transaction-level advisory lock), so
  // writers that look up a name and then write it never come between each other.
  int BeginTrans();
  int CommitTrans();
  int RollbackTrans();
  BOOL IsInTransaction() const { return m_bInTransaction; }

  // How long a statement waits for a lock held by another connection, in milliseconds.
  void SetBusyTimeout(int milliseconds);

  // Whether a table of that name exists; FALSE also when the question could not be answered
  // (then LastErrorText() says why).
  BOOL TableExists(const CString& table);
  // Every table and index the connection sees, in one query. FALSE when it failed.
  BOOL GetSchema(std::vector<SchemaObject>& objects);

  // SQLite's quick check of the whole file ("pragma quick_check"): FALSE, with the damage in
  // LastErrorText(), when the file is damaged or the check could not run. PostgreSQL keeps its
  // own consistency: always TRUE there.
  BOOL QuickCheck();

  // Switches a SQLite file opened ReadWriteAsItIs to its WAL journal (as ReadWrite does at
  // once). TRUE also where nothing is to be done (PostgreSQL, memory, read-only, or a file in
  // use that switches on a later opening).
  BOOL UseWriteAheadLog();

  // Times this connection has waited for an answer from its server since it was opened
  // (PostgreSQL; 0 for SQLite): the statement trace counts statements, this counts trips.
  long long GetRoundTripCount() const;

  // The last failure on this connection, its recordsets' included.
  CString LastErrorText() const { return m_strLastError; }
  // Makes text the last failure again, after clean-up statements (which succeeded) ran over it.
  void RestoreLastErrorText(const CString& text) { m_strLastError = text; }
  // Whether a failure's text (LastErrorText()) says that another connection held a lock past the
  // busy time-out: nothing was done, and a later try may succeed.
  static bool IsLockHeldByAnother(const CString& text);

  // What a failure's text (LastErrorText()) tells of its cause, for a message to the user: the
  // connection to the server lost, a server that did not answer within the time-out (the
  // connection is then lost too), a server that cannot be reached, a full disk, a store this
  // connection may not write, a lock another connection held past the busy time-out, a damaged
  // file, or another failure (a statement refused, say). CommitUnknown: the connection was lost
  // under the commit's own exchange, so whether the transaction was stored is not known. DiskError:
  // the system failed to read or write the file (SQLite's "disk I/O error").
  enum class Failure {
    None, ConnectionLost, CommitUnknown, TimedOut, CannotConnect, DiskFull, ReadOnly, Locked, Damaged, DiskError, Other
  };
  static Failure KindOfFailure(const CString& text);
  // A failure every later statement would meet too, so that going on is pointless: the store is
  // gone, full, read-only or held by another.
  static bool FailsEveryStatement(Failure failure);

  // When the connection was closed because it was lost (its server stopped answering or went
  // away); the epoch when it was not.
  std::chrono::steady_clock::time_point LostAt() const { return m_lostAt; }

 private:
  friend class CADORecordset;

  detail::Connection* GetConnection() const { return m_connection.get(); }
  void SetError(std::string text);
  void CloseIfLost();
  void ClearError() { m_strLastError.Empty(); }
  // Whether a transaction is open; when none is, says so as the last error.
  bool InTransactionOrError();
  void Register(CADORecordset* recordset);
  void Unregister(CADORecordset* recordset);
  std::string Scrub(std::string text) const;
  std::string NotOpenText() const;

  std::unique_ptr<detail::Connection> m_connection;
  std::vector<CADORecordset*> m_openRecordsets;  // not owned; each unregisters itself on close
  std::vector<std::string> m_secrets;            // the URI's password, scrubbed from errors
  CString m_strConnectionText;
  CString m_strLastError;
  CString m_strOpenError;  // why the last Open failed, repeated by operations on a closed database
  long long m_nAffectedRows = 0;
  bool m_bAffectedRowsDeferred = false;  // the last RunStatement has not been sent yet
  int m_nBusyTimeoutMilliseconds = kDefaultBusyTimeoutMilliseconds;
  bool m_bInTransaction = false;
  std::chrono::steady_clock::time_point m_lostAt{};
};

}  // namespace Ostrel
