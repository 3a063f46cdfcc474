#pragma once
// Countries: the data part CQVCountryData and the record CQVCountry (table
// GetCountryTableName(), columns Id and Name; the name is unique in the table).

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/Export.h"
#include "vurorozod/DBStruct.h"
#include "zovo/QVObject.h"

class VODIDUVOR_API CQVCountryData : public CQVObject {
 public:
  CQVCountryData();
  CQVCountryData(const CQVCountryData& other);
  CQVCountryData& operator=(const CQVCountryData& other);
  ~CQVCountryData() override;

  // Name empty, Reserved 0; the base is left alone.
  void Init() override;

  CString Name;
  int Reserved = 0;  // only copied
};

class VODIDUVOR_API CQVCountry : public tagDBSTRUCT, public CQVCountryData {
 public:
  CQVCountry();
  CQVCountry(const CQVCountry& other);
  CQVCountry& operator=(const CQVCountry& other);
  ~CQVCountry() override;

  void Init() override;
  CString GetTableName() const override;

  int MakeObjectFromRS(Ostrel::CADORecordset& rs);
  // Whether a country of this Name exists; DBS_EXIST loads the first such row into the record.
  Quelmor::DBStatusCode IsExist(Ostrel::CADODatabase* db);
  Quelmor::DBStatusCode AddIfNotExist(Ostrel::CADODatabase* db, int copyFound);
  Quelmor::DBStatusCode UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound);

  // Kept for the host; does nothing.
  static void UpdateCountryTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);

 protected:
  int GetDataFromRecordSet(Ostrel::CADORecordset& rs) override;
  int SetDataToRecordSet(Ostrel::CADORecordset& rs) override;
};
