#pragma once
// Deletions that can be undone. Each deletion of the manager (a city, a province with its cities,
// a country) keeps what it took in the recycle tables, in its own transaction: the location rows,
// the cities' rows of both weather tables and their provenance. A restore puts every one of them
// back with its own id, in one transaction, or none of them.
//
//   std::vector<Quelmor::tagRecycledDeletion> deletions;
//   CString error;
//   if (!Quelmor::ListRecycledDeletions(deletions, error)) ... error ...
//   const Quelmor::tagRestoreOutcome restored = Quelmor::RestoreRecycledDeletion(deletions[0].ID);
//   if (restored.result != Quelmor::RestoreResult::Restored) ... restored.message ...
//
// A restore refuses, and changes nothing, when a name has been taken since (a country, a province
// of the country or a city of the province of the same name) or when what the deleted rows belong
// to is gone (the province of a deleted city, deleted since: restore that first).

#include <vector>

#include "afx/afxstr.h"
#include "records/Export.h"

namespace Quelmor {

struct VODIDUVOR_API tagRecycledDeletion {
  long ID = 0;
  CString DeletedAt;  // UTC, ISO 8601
  CString Kind;       // "city", "province", "country", or "cities" (of a province that was kept)
  CString Label;      // the deleted place's path of names: "中国/四川/成都"
  int Cities = 0;     // the cities it took
};

// The deletions that can be restored, the latest first. 0 with error when they cannot be read.
VODIDUVOR_API int ListRecycledDeletions(std::vector<tagRecycledDeletion>& deletions, CString& error);

enum class RestoreResult {
  Restored,
  NotFound,    // no deletion has that id (never, or restored already)
  NameTaken,   // a row of the same name is there now
  ParentGone,  // the country or province the rows belong to is gone
  Failed,      // the database failed; nothing was restored
};

struct VODIDUVOR_API tagRestoreOutcome {
  RestoreResult result = RestoreResult::Failed;
  tagRecycledDeletion deletion;  // what was (or would have been) restored
  CString message;      // one English line for the command
  CString userMessage;  // the same for the window
  // The place restored (its country, its province, the first city): ids of 1 or more, else 0.
  long countryId = 0;
  long provinceId = 0;
  long cityId = 0;
};

VODIDUVOR_API tagRestoreOutcome RestoreRecycledDeletion(long id);

}  // namespace Quelmor
