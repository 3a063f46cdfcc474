#pragma once
// Provinces: the data part CQVProvinceData and the record CQVProvince (table
// GetProvinceTableName(), columns Id, CId and Name; the name is unique within its country CId).

#include "afx/afxstr.h"
#include "records/Export.h"
#include "records/LocationRecord.h"
#include "vurorozod/DBStruct.h"
#include "zovo/QVObject.h"

class VODIDUVOR_API CQVProvinceData : public CQVDBObject {
  DECLARE_LOCATION_DATA(CQVProvinceData)

  int CId = 0;  // ID of the province's country
  CString Name;
  int Reserved = 0;  // only copied
};

class VODIDUVOR_API CQVProvince : public tagDBSTRUCT, public CQVProvinceData {
  DECLARE_LOCATION_RECORD(CQVProvince)

  // Kept for the host; does nothing.
  static void UpdateProvinceTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);
};
