#include "ostrel/ADODatabase.h"

#include <algorithm>
#include <string>

#include "ostrel/ADORecordset.h"
#include "ostrel/ConnectionUri.h"
#include "ostrel/detail/Backend.h"

namespace Ostrel {

namespace detail {

namespace {
// What every such failure's text starts with, also where the engine's own words are kept.
constexpr const char* kLockHeld = "database is locked";
}  // namespace

const char* const kCommitOutcomeUnknown =
    "the commit was on its way: whether the server stored the transaction is not known";

std::string LockHeldText(int milliseconds, const std::string& holder) {
  return std::string(kLockHeld) + ": " + (holder.empty() ? std::string("another connection") : holder) +
         " holds it (waited " + std::to_string(milliseconds) + " ms)";
}

}  // namespace detail

bool CADODatabase::IsLockHeldByAnother(const CString& text) { return text.Find(detail::kLockHeld) >= 0; }

CADODatabase::Failure CADODatabase::KindOfFailure(const CString& text) {
  if (text.IsEmpty()) return Failure::None;
  const auto has = [&](const char* part) { return text.Find(part) >= 0; };
  // The engines' own texts (SQLite's, the server's), and those the engines here make.
  if (has(detail::kCommitOutcomeUnknown)) return Failure::CommitUnknown;
  if (has("(statement_timeout)") || has("(connect_timeout)")) return Failure::TimedOut;
  if (has("the connection to the PostgreSQL server at")) return Failure::ConnectionLost;
  if (has("cannot connect to the PostgreSQL database")) return Failure::CannotConnect;
  if (has("database or disk is full") || has("No space left on device") || has("could not extend file") ||
      has("disk quota exceeded") || has("Disk quota exceeded"))
    return Failure::DiskFull;
  if (has("readonly database") || has("read-only for this user") || has("in a read-only transaction"))
    return Failure::ReadOnly;
  if (IsLockHeldByAnother(text)) return Failure::Locked;
  if (has("database disk image is malformed") || has("file is not a database") || has("the database file is damaged"))
    return Failure::Damaged;
  if (has("disk I/O error")) return Failure::DiskError;
  return Failure::Other;
}

bool CADODatabase::FailsEveryStatement(Failure failure) {
  switch (failure) {
    case Failure::ConnectionLost:
    case Failure::CommitUnknown:
    case Failure::TimedOut:
    case Failure::CannotConnect:
    case Failure::DiskFull:
    case Failure::ReadOnly:
    case Failure::Locked:
    case Failure::Damaged:
    case Failure::DiskError: return true;
    case Failure::None:
    case Failure::Other: return false;
  }
  return false;
}

CADODatabase::CADODatabase() = default;

CADODatabase::~CADODatabase() { Close(); }

BOOL CADODatabase::Open(const CString& uri, Access access) {
  Close();
  ClearError();
  m_strOpenError.Empty();
  m_secrets = SecretsOfUri(uri.view());
  m_strConnectionText = CString(RedactUri(uri.view()));
  ConnectionUri parsed = ParseConnectionUri(uri.view());
  std::string error;
  detail::OpenOptions options;
  options.busyTimeoutMilliseconds = m_nBusyTimeoutMilliseconds;
  options.readOnly = access == Access::ReadOnly;
  options.keepJournalMode = access != Access::ReadWrite;
  switch (parsed.scheme) {
    case ConnectionUri::Scheme::Invalid:
      error = parsed.error;
      break;
    case ConnectionUri::Scheme::SQLiteFile:
    case ConnectionUri::Scheme::SQLiteMemory:
      m_connection = detail::OpenSQLite(parsed, options, error);
      break;
    case ConnectionUri::Scheme::PostgreSQL:
      m_connection = detail::OpenPostgreSQL(parsed, options, error);
      break;
  }
  if (!m_connection) {
    SetError(error.empty() ? std::string("cannot open the database") : error);
    m_strOpenError = m_strLastError;
    return FALSE;
  }
  m_lostAt = {};
  return TRUE;
}

void CADODatabase::Close() {
  // Recordsets unregister themselves while being detached.
  while (!m_openRecordsets.empty()) {
    m_openRecordsets.back()->Detach("the database connection was closed");
  }
  if (m_connection && m_bInTransaction) {
    std::string error;
    long long affected = 0;
    m_connection->Execute("rollback", {}, affected, error);
  }
  m_bInTransaction = false;
  m_connection.reset();
}

void CADODatabase::CloseBecause(const CString& reason) {
  Close();
  m_strOpenError = CString(Scrub(reason.str()));
  m_strLastError = m_strOpenError;
}

BOOL CADODatabase::IsOpen() const { return m_connection != nullptr; }

CADODatabase::Engine CADODatabase::GetEngine() const {
  if (!m_connection) return Engine::None;
  return m_connection->Kind() == detail::EngineKind::SQLite ? Engine::SQLite : Engine::PostgreSQL;
}

CString CADODatabase::GetConnectionText() const { return m_strConnectionText; }

int CADODatabase::RunStatement(const CString& sql) { return RunStatement(sql, Params{}); }

int CADODatabase::RunStatement(const CString& sql, const Params& params) {
  if (!m_connection) {
    SetError(NotOpenText());
    return 0;
  }
  std::string error;
  long long affected = 0;
  bool deferred = false;
  m_bAffectedRowsDeferred = false;
  if (!m_connection->ExecuteLater(sql.str(), params, affected, deferred, error)) {
    SetError(error);
    CloseIfLost();
    return 0;
  }
  m_nAffectedRows = affected;
  m_bAffectedRowsDeferred = deferred;
  ClearError();
  return 1;
}

long long CADODatabase::GetAffectedRows() {
  if (!m_bAffectedRowsDeferred) return m_nAffectedRows;
  m_bAffectedRowsDeferred = false;
  std::string error;
  if (!m_connection || !m_connection->DeferredAffectedRows(m_nAffectedRows, error)) {
    SetError(m_connection ? error : NotOpenText());
    CloseIfLost();
    m_nAffectedRows = -1;
  }
  return m_nAffectedRows;
}

int CADODatabase::BeginTrans() {
  if (m_bInTransaction) {
    SetError("a transaction is already open on this connection");
    return 0;
  }
  if (!m_connection) {
    SetError(NotOpenText());
    return 0;
  }
  std::string error;
  if (!m_connection->BeginWrite(error)) {
    SetError(error);
    CloseIfLost();
    return 0;
  }
  ClearError();
  m_bInTransaction = true;
  return 1;
}

bool CADODatabase::InTransactionOrError() {
  // A connection lost on the way took its transaction with it: that is the reason.
  if (!m_bInTransaction)
    SetError(!m_connection && !m_strOpenError.IsEmpty() ? NotOpenText()
                                                         : std::string("no transaction is open on this connection"));
  return m_bInTransaction;
}

int CADODatabase::CommitTrans() {
  if (!InTransactionOrError()) return 0;
  if (!RunStatement("commit")) {
    // Lost under the commit's own exchange: the commit may have reached the server and been
    // stored before the answer was lost. The caller must not say that nothing was stored.
    if (!m_connection && m_lostAt != std::chrono::steady_clock::time_point{})
      m_strLastError += "; " + CString(detail::kCommitOutcomeUnknown);
    return 0;  // else still open: the caller may roll back
  }
  m_bInTransaction = false;
  return 1;
}

int CADODatabase::RollbackTrans() {
  if (!InTransactionOrError()) return 0;
  m_bInTransaction = false;
  // A clean-up: the failure that made the caller roll back stays the last error.
  const CString reason = m_strLastError;
  if (!RunStatement("rollback")) return 0;
  m_strLastError = reason;
  return 1;
}

void CADODatabase::SetBusyTimeout(int milliseconds) {
  m_nBusyTimeoutMilliseconds = std::max(0, milliseconds);
  if (m_connection) m_connection->SetBusyTimeout(m_nBusyTimeoutMilliseconds);
}

BOOL CADODatabase::GetSchema(std::vector<SchemaObject>& objects) {
  if (!m_connection) {
    SetError(NotOpenText());
    return FALSE;
  }
  std::string error;
  if (!m_connection->ListSchema(objects, error)) {
    SetError(error);
    CloseIfLost();
    return FALSE;
  }
  ClearError();
  return TRUE;
}

BOOL CADODatabase::TableExists(const CString& table) {
  std::vector<SchemaObject> objects;
  if (!GetSchema(objects)) return FALSE;
  std::string lower = table.str();
  for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  for (const SchemaObject& object : objects) {
    if (object.kind == SchemaObject::Kind::Table && object.name == lower) return TRUE;
  }
  return FALSE;
}

BOOL CADODatabase::QuickCheck() {
  if (!m_connection) {
    SetError(NotOpenText());
    return FALSE;
  }
  std::string problem, error;
  if (!m_connection->QuickCheck(problem, error)) {
    SetError("cannot check the database file: " + error);
    return FALSE;
  }
  if (!problem.empty()) {
    SetError("the database file is damaged: " + problem);
    return FALSE;
  }
  ClearError();
  return TRUE;
}

BOOL CADODatabase::UseWriteAheadLog() {
  if (!m_connection) {
    SetError(NotOpenText());
    return FALSE;
  }
  std::string error;
  if (!m_connection->UseWriteAheadLog(error)) {
    SetError(error);
    return FALSE;
  }
  return TRUE;
}

long long CADODatabase::GetRoundTripCount() const { return m_connection ? m_connection->RoundTrips() : 0; }

void CADODatabase::SetError(std::string text) { m_strLastError = CString(Scrub(std::move(text))); }

void CADODatabase::CloseIfLost() {
  // A server that stopped answering: closed, so that IsOpen() tells and every operation says why.
  if (m_connection && m_connection->IsLost()) {
    CloseBecause(m_strLastError);
    m_lostAt = std::chrono::steady_clock::now();
  }
}

std::string CADODatabase::Scrub(std::string text) const {
  return ScrubSecrets(std::move(text), m_secrets);
}

std::string CADODatabase::NotOpenText() const {
  return m_strOpenError.IsEmpty() ? std::string("the database is not open")
                                  : "the database is not open: " + m_strOpenError.str();
}

void CADODatabase::Register(CADORecordset* recordset) {
  if (std::find(m_openRecordsets.begin(), m_openRecordsets.end(), recordset) == m_openRecordsets.end())
    m_openRecordsets.push_back(recordset);
}

void CADODatabase::Unregister(CADORecordset* recordset) {
  auto it = std::find(m_openRecordsets.begin(), m_openRecordsets.end(), recordset);
  if (it != m_openRecordsets.end()) m_openRecordsets.erase(it);
}

}  // namespace Ostrel
