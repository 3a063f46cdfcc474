#pragma once
// The insert-unless-present and update-unless-another-has-the-name steps shared by the three
// location records. Internal to the module.
//
// Other processes may write the same catalogue at the same time (a shared PostgreSQL catalogue,
// one SQLite file used by several programs). A look-up followed by a write is only sound while
// no other writer comes between the two, so the write runs in a transaction, which holds the
// store's writer lock (Ostrel::CADODatabase::BeginTrans): the caller's, when one is open, else
// one of its own, in which the name is looked up again before it is written. A name that is
// found needs no lock: it is the answer whatever else happens.

#include "ostrel/ADODatabase.h"
#include "ostrel/ADOTransaction.h"
#include "records/DBStatusCode.h"

namespace records_detail {

// copyKey(from, to) copies the record's key (name and parent id) into a fresh probe.
template <class Record, class CopyKey>
Quelmor::DBStatusCode AddIfNotExist(Record& self, Ostrel::CADODatabase* db, int copyFound, CopyKey copyKey) {
  if (!db) db = self.GetUserDatabase();
  Record probe;
  copyKey(self, probe);
  Quelmor::DBStatusCode found = probe.IsExist(db);
  if (found == Quelmor::DBS_NOT_EXIST && !db->IsInTransaction()) {
    Ostrel::CADOTransaction transaction(*db);
    if (!transaction.IsActive()) return Quelmor::DBS_ERROR;
    found = probe.IsExist(db);  // another writer may have stored it since
    if (found == Quelmor::DBS_NOT_EXIST) {
      const int previousId = self.ID;
      if (!self.InsertData(db) || !transaction.Commit()) {
        self.ID = previousId;  // the row is not there: rolled back
        return Quelmor::DBS_ERROR;
      }
      return Quelmor::DBS_ADDED;
    }
  }
  if (found == Quelmor::DBS_EXIST) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  if (found == Quelmor::DBS_NOT_EXIST) return self.InsertData(db) ? Quelmor::DBS_ADDED : Quelmor::DBS_ERROR;
  return found;
}

template <class Record, class CopyKey>
Quelmor::DBStatusCode UpdateIfNoOther(Record& self, Ostrel::CADODatabase* db, int copyFound, CopyKey copyKey) {
  if (!db) db = self.GetUserDatabase();
  Record probe;
  copyKey(self, probe);
  Quelmor::DBStatusCode found = probe.IsExist(db);
  if (found == Quelmor::DBS_ERROR) return Quelmor::DBS_ERROR;
  const bool other = found == Quelmor::DBS_EXIST && probe.ID != self.ID;
  if (!other && !db->IsInTransaction()) {
    // The name is free (or the record's own): taken under the lock, if it still is.
    Ostrel::CADOTransaction transaction(*db);
    if (!transaction.IsActive()) return Quelmor::DBS_ERROR;
    Record again;
    copyKey(self, again);
    found = again.IsExist(db);
    if (found == Quelmor::DBS_ERROR) return Quelmor::DBS_ERROR;
    if (found == Quelmor::DBS_EXIST && again.ID != self.ID) {
      if (copyFound) self = again;
      return Quelmor::DBS_EXIST;
    }
    if (!self.UpdateData(self.ID, db) || !transaction.Commit()) return Quelmor::DBS_ERROR;
    return Quelmor::DBS_UPDATED;
  }
  if (other) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  return self.UpdateData(self.ID, db) ? Quelmor::DBS_UPDATED : Quelmor::DBS_ERROR;
}

}  // namespace records_detail
