#pragma once
// Countries: the data part CQVCountryData and the record CQVCountry (table
// GetCountryTableName(), columns Id and Name; the name is unique in the table).

#include "afx/afxstr.h"
#include "records/Export.h"
#include "records/LocationRecord.h"
#include "vurorozod/DBStruct.h"
#include "zovo/QVObject.h"

class VODIDUVOR_API CQVCountryData : public CQVObject {
  DECLARE_LOCATION_DATA(CQVCountryData)

  CString Name;
  int Reserved = 0;  // only copied
};

class VODIDUVOR_API CQVCountry : public tagDBSTRUCT, public CQVCountryData {
  DECLARE_LOCATION_RECORD(CQVCountry)

  // Kept for the host; does nothing.
  static void UpdateCountryTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);
};
