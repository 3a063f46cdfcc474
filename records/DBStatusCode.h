#pragma once
// Outcome of the name-keyed record operations and of the weather record's existence test.

namespace Quelmor {

enum DBStatusCode : int {
  DBS_ERROR = 1,      // a query or a write failed
  DBS_EXIST = 2,      // a row with the record's key exists (UpdateIfNoOther: another row)
  DBS_UPDATED = 3,    // the record's own row was updated
  DBS_ADDED = 4,      // the record was inserted as a new row
  DBS_NOT_EXIST = 6,  // no row has the record's key
};

}  // namespace Quelmor
