#include "ostrel/ADOTransaction.h"

namespace Ostrel {

CADOTransaction::CADOTransaction(CADODatabase* database) : m_pDatabase(database) {
  if (!m_pDatabase) return;
  if (m_pDatabase->IsInTransaction()) {
    m_bActive = true;
    return;
  }
  m_bOwn = m_bActive = m_pDatabase->BeginTrans() != 0;
}

CADOTransaction::~CADOTransaction() { Rollback(); }

int CADOTransaction::Commit() {
  if (!m_bActive) return 0;
  if (!m_bOwn) return 1;
  m_bActive = false;
  m_bOwn = false;
  if (m_pDatabase->CommitTrans()) return 1;
  m_pDatabase->RollbackTrans();
  return 0;
}

void CADOTransaction::Rollback() {
  if (m_bOwn && m_bActive && m_pDatabase->IsInTransaction()) {
    // Keeps the failure that made the caller give up as the database's last error.
    const CString reason = m_pDatabase->LastErrorText();
    m_pDatabase->RollbackTrans();
    if (!reason.IsEmpty()) m_pDatabase->RestoreError(reason);
  }
  m_bActive = false;
  m_bOwn = false;
}

}  // namespace Ostrel
