#pragma once
// The insert-unless-present and update-unless-another-has-the-name steps shared by the three
// location records. Internal to the module.

#include "ostrel/ADODatabase.h"
#include "records/DBStatusCode.h"

namespace records_detail {

// copyKey(from, to) copies the record's key (name and parent id) into a fresh probe.
template <class Record, class CopyKey>
Quelmor::DBStatusCode AddIfNotExist(Record& self, Ostrel::CADODatabase* db, int copyFound, CopyKey copyKey) {
  if (!db) db = self.GetUserDatabase();
  Record probe;
  copyKey(self, probe);
  const Quelmor::DBStatusCode found = probe.IsExist(db);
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
  const Quelmor::DBStatusCode found = probe.IsExist(db);
  if (found == Quelmor::DBS_ERROR) return Quelmor::DBS_ERROR;
  if (found == Quelmor::DBS_EXIST && probe.ID != self.ID) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  return self.UpdateData(self.ID, db) ? Quelmor::DBS_UPDATED : Quelmor::DBS_ERROR;
}

}  // namespace records_detail
