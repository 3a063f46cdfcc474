#pragma once
// Ostrel::CADOTransaction: a write transaction for the length of a scope.
//
// The constructor begins a transaction on the database (which takes the store's writer lock,
// see CADODatabase::BeginTrans), or joins the one already open there. Commit() commits a
// transaction the scope began; a joined one is left to its owner. A transaction the scope began
// and did not commit is rolled back when the scope ends, so that no failure path leaves it open.

#include "afx/afxtypes.h"
#include "ostrel/ADODatabase.h"

namespace Ostrel {

class CADOTransaction {
 public:
  explicit CADOTransaction(CADODatabase* database);  // not owned; must outlive the scope
  ~CADOTransaction();
  CADOTransaction(const CADOTransaction&) = delete;
  CADOTransaction& operator=(const CADOTransaction&) = delete;

  // Begun or joined; FALSE when the transaction could not begin (the database's LastErrorText
  // says why).
  BOOL IsActive() const { return m_bActive; }
  // Whether this scope began the transaction.
  BOOL IsOwn() const { return m_bOwn; }
  // Non-zero on success (always for a joined transaction). After a failed commit the transaction
  // is rolled back.
  int Commit();
  // Rolls an own transaction back at once.
  void Rollback();

 private:
  CADODatabase* m_pDatabase;
  bool m_bActive = false;
  bool m_bOwn = false;
};

}  // namespace Ostrel
