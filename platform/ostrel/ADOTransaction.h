#pragma once
// Ostrel::CADOTransaction: a transaction scope on one connection. Made, it begins a transaction;
// destroyed, it rolls the transaction back unless Commit() succeeded. Every early return and every
// failure between the two therefore leaves the database as it was.
//
// Inside a transaction that is already open on the connection the scope joins it: it neither
// begins, commits nor rolls back, and the transaction's owner decides.
//
//   Ostrel::CADOTransaction transaction(db);
//   if (!transaction.IsActive()) return Fail(db.LastErrorText());
//   ... writes, returning on the first failure ...
//   if (!transaction.Commit()) return Fail(db.LastErrorText());

#include "ostrel/ADODatabase.h"

namespace Ostrel {

class CADOTransaction {
 public:
  explicit CADOTransaction(CADODatabase& db) : m_db(db), m_bOwner(!db.IsInTransaction()) {
    m_bActive = !m_bOwner || m_db.BeginTrans() != 0;
  }
  ~CADOTransaction() {
    if (m_bOwner && m_bActive && !m_bCommitted) m_db.RollbackTrans();
  }
  CADOTransaction(const CADOTransaction&) = delete;
  CADOTransaction& operator=(const CADOTransaction&) = delete;

  // False when the transaction could not be begun (LastErrorText() of the database says why).
  bool IsActive() const { return m_bActive; }
  // Whether this scope began the transaction, rather than joining one.
  bool IsOwner() const { return m_bOwner; }

  // Commits a transaction this scope began; true for a joined one, which its owner commits. After a
  // failed commit the destructor still rolls back.
  bool Commit() {
    if (!m_bActive) return false;
    if (!m_bOwner) return true;
    if (!m_bCommitted) m_bCommitted = m_db.CommitTrans() != 0;
    return m_bCommitted;
  }
  // Rolls a transaction this scope began back now rather than at the scope's end; false when that
  // failed. A joined transaction is left to its owner.
  bool Rollback() {
    if (!m_bOwner || !m_bActive || m_bCommitted) return true;
    m_bActive = false;
    return m_db.RollbackTrans() != 0;
  }

 private:
  CADODatabase& m_db;  // not owned; outlives the scope
  bool m_bOwner;
  bool m_bActive = false;
  bool m_bCommitted = false;
};

}  // namespace Ostrel
