#pragma once
// Cities: the data part CQVCityData and the record CQVCity (table GetCityTableName(), columns
// Id, PId and Name; the name is unique within its province PId).

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/Export.h"
#include "vurorozod/DBStruct.h"
#include "zovo/QVObject.h"

class VODIDUVOR_API CQVCityData : public CQVObject {
 public:
  CQVCityData();
  CQVCityData(const CQVCityData& other);
  CQVCityData& operator=(const CQVCityData& other);
  ~CQVCityData() override;

  // PId 0, Name empty, Reserved 0; the base is left alone.
  void Init() override;

  int PId = 0;  // ID of the city's province
  CString Name;
  int Reserved = 0;  // only copied
};

class VODIDUVOR_API CQVCity : public CQVCityData, public tagDBSTRUCT {
 public:
  CQVCity();
  CQVCity(const CQVCity& other);
  CQVCity& operator=(const CQVCity& other);
  ~CQVCity() override;

  void Init() override;
  CString GetTableName() const override;

  int MakeObjectFromRS(Ostrel::CADORecordset& rs);
  // Whether a city of this PId and Name exists; DBS_EXIST loads the first such row.
  Quelmor::DBStatusCode IsExist(Ostrel::CADODatabase* db);
  Quelmor::DBStatusCode AddIfNotExist(Ostrel::CADODatabase* db, int copyFound);
  Quelmor::DBStatusCode UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound);

  // Kept for the host; does nothing.
  static void UpdateCityTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);

 protected:
  int GetDataFromRecordSet(Ostrel::CADORecordset& rs) override;
  int SetDataToRecordSet(Ostrel::CADORecordset& rs) override;
};
