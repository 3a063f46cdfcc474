#pragma once
// Cities: the data part CQVCityData and the record CQVCity (table GetCityTableName(), columns
// Id, PId and Name; the name is unique within its province PId).

#include "afx/afxstr.h"
#include "records/Export.h"
#include "records/LocationRecord.h"
#include "vurorozod/DBStruct.h"
#include "zovo/QVObject.h"

class VODIDUVOR_API CQVCityData : public CQVObject {
  DECLARE_LOCATION_DATA(CQVCityData)

  int PId = 0;  // ID of the city's province
  CString Name;
  int Reserved = 0;  // only copied
};

// The data part comes first here, the record base first in the country and the province: the host
// expects the bases in these orders.
class VODIDUVOR_API CQVCity : public CQVCityData, public tagDBSTRUCT {
  DECLARE_LOCATION_RECORD(CQVCity)

  // Kept for the host; does nothing.
  static void UpdateCityTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);
};
