#pragma once
// Quelmor::RestoreCodeValues: a city of the national catalogue gets its station's values of the
// design code back in the design-code table, from the shipped catalogue, after a user changed them.
//
//   const Quelmor::tagCodeValuesOutcome restored = Quelmor::RestoreCodeValues(cityId);
//   if (!restored.restored) ... restored.message ...
//
// The station is the one the row's provenance names, else the city of the shipped catalogue with
// the same three names. The row becomes the shipped row: the code's values, checked as every way
// in checks them and stored as the editor stores them, and no value where the code gives none; its
// provenance says the code's, unchanged. One transaction: all of it or nothing.

#include "afx/afxstr.h"
#include "records/Export.h"
#include "records/WeatherProvenance.h"

namespace Quelmor {

struct VODIDUVOR_API tagCodeValuesOutcome {
  bool restored = false;
  bool writerLockBusy = false;  // another program held the writer lock: a later try may work
  const tagStationDetails* station = nullptr;  // the station whose values these are; null when none
  CString message;      // one English line for the command
  CString userMessage;  // the same for the window
  CString failure;      // a failure of the store: its reason (the store's LastErrorText()), else empty
};

VODIDUVOR_API tagCodeValuesOutcome RestoreCodeValues(long cityId);

}  // namespace Quelmor
