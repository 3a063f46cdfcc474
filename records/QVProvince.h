#pragma once
// Provinces: the data part CQVProvinceData and the record CQVProvince (table
// GetProvinceTableName(), columns Id, CId and Name; the name is unique within its country CId).

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/Export.h"
#include "vurorozod/DBStruct.h"
#include "zovo/QVObject.h"

class VODIDUVOR_API CQVProvinceData : public CQVDBObject {
 public:
  CQVProvinceData();
  CQVProvinceData(const CQVProvinceData& other);
  CQVProvinceData& operator=(const CQVProvinceData& other);
  ~CQVProvinceData() override;

  // CId 0, Name empty, Reserved 0; the base is left alone.
  void Init() override;

  int CId = 0;  // ID of the province's country
  CString Name;
  int Reserved = 0;  // only copied
};

class VODIDUVOR_API CQVProvince : public tagDBSTRUCT, public CQVProvinceData {
 public:
  CQVProvince();
  CQVProvince(const CQVProvince& other);
  CQVProvince& operator=(const CQVProvince& other);
  ~CQVProvince() override;

  void Init() override;
  CString GetTableName() const override;

  int MakeObjectFromRS(Ostrel::CADORecordset& rs);
  // Whether a province of this CId and Name exists; DBS_EXIST loads the first such row.
  Quelmor::DBStatusCode IsExist(Ostrel::CADODatabase* db);
  Quelmor::DBStatusCode AddIfNotExist(Ostrel::CADODatabase* db, int copyFound);
  Quelmor::DBStatusCode UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound);

  // Kept for the host; does nothing.
  static void UpdateProvinceTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);

 protected:
  int GetDataFromRecordSet(Ostrel::CADORecordset& rs) override;
  int SetDataToRecordSet(Ostrel::CADORecordset& rs) override;
};
