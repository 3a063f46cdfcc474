#pragma once
// DECLARE_LOCATION_DATA(Data) and DECLARE_LOCATION_RECORD(Record): the members that every data
// part (CQVCountryData, CQVProvinceData, CQVCityData) and every location record (CQVCountry,
// CQVProvince, CQVCity) declares, in the manner of the framework's DECLARE_ macros. Put one first
// in the class; it leaves the class in a public section. IMPLEMENT_LOCATION_DATA and
// IMPLEMENT_LOCATION_RECORD (records/LocationRows.h) define them.
//
// Data parts:
//   Data(), which calls its own Init; copies and assignment member-wise; a virtual destructor;
//   Init()                   Name empty, Reserved 0, a parent id 0; the base is left alone.
// Records:
//   Record(), copies and assignment member-wise in base order, a virtual destructor;
//   Init()                   the data part's Init, then tagDBSTRUCT::Init();
//   GetTableName()           the table's name from CQVDBGlobalSetting;
//   MakeObjectFromRS(rs)     the current row into the record: ID, Name and the parent id;
//   IsExist(db)              whether a row has the record's key (Name, and the parent id of a
//                            province or a city); DBS_EXIST loads the first such row;
//   AddIfNotExist(db, copyFound)    inserts the record unless a row has its key (DBS_ADDED, or
//                                   DBS_EXIST: with copyFound that row is loaded);
//   UpdateIfNoOther(db, copyFound)  writes the record into its own row unless another row has its
//                                   key (DBS_UPDATED, or DBS_EXIST: with copyFound that row is loaded).
// A null db is the record's default database.

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"

#define DECLARE_LOCATION_DATA(Data)        \
 public:                                   \
  Data();                                  \
  Data(const Data&) = default;             \
  Data& operator=(const Data&) = default;  \
  ~Data() override;                        \
  void Init() override;

#define DECLARE_LOCATION_RECORD(Record)                                            \
  DECLARE_LOCATION_DATA(Record)                                                    \
  CString GetTableName() const override;                                           \
  int MakeObjectFromRS(Ostrel::CADORecordset& rs);                                 \
  Quelmor::DBStatusCode IsExist(Ostrel::CADODatabase* db);                         \
  Quelmor::DBStatusCode AddIfNotExist(Ostrel::CADODatabase* db, int copyFound);    \
  Quelmor::DBStatusCode UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound);  \
                                                                                   \
 protected:                                                                        \
  int GetDataFromRecordSet(Ostrel::CADORecordset& rs) override;                    \
  int SetDataToRecordSet(Ostrel::CADORecordset& rs) override;                      \
                                                                                   \
 public:
