#pragma once
// What the three location records share: the key of a row (its Name and, for a province or a city,
// the id of its parent), the mapping of the key to and from a row, the existence test by key and
// the two name-keyed writes. Internal to the module.

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"

namespace records_detail {

// The parent-id column of a location table and the data part's member that holds it; a country
// has none.
template <class Data>
struct ParentKey;
template <>
struct ParentKey<CQVCountryData> {
  static constexpr const char* kColumn = nullptr;
  static constexpr int CQVCountryData::*kMember = nullptr;
};
template <>
struct ParentKey<CQVProvinceData> {
  static constexpr const char* kColumn = "CId";
  static constexpr int CQVProvinceData::*kMember = &CQVProvinceData::CId;
};
template <>
struct ParentKey<CQVCityData> {
  static constexpr const char* kColumn = "PId";
  static constexpr int CQVCityData::*kMember = &CQVCityData::PId;
};

template <class Data>
constexpr bool kHasParent = ParentKey<Data>::kColumn != nullptr;

// A data part's Init: Name empty, Reserved 0, a parent id 0; the base is left alone.
template <class Data>
void ResetData(Data& data) {
  if constexpr (kHasParent<Data>) data.*ParentKey<Data>::kMember = 0;
  data.Name.Empty();
  data.Reserved = 0;
}

// The row's Name, then its parent id, into the record; the results of the single reads are not
// tested.
template <class Data>
void ReadKey(Data& record, Ostrel::CADORecordset& rs) {
  rs.ReadField("Name", record.Name, CString());
  if constexpr (kHasParent<Data>) rs.ReadField(ParentKey<Data>::kColumn, record.*ParentKey<Data>::kMember);
}

template <class Data>
void WriteKey(const Data& record, Ostrel::CADORecordset& rs) {
  rs.WriteField("Name", record.Name);
  if constexpr (kHasParent<Data>) rs.WriteField(ParentKey<Data>::kColumn, record.*ParentKey<Data>::kMember);
}

template <class Data>
void CopyKey(const Data& from, Data& to) {
  to.Name = from.Name;
  if constexpr (kHasParent<Data>) to.*ParentKey<Data>::kMember = from.*ParentKey<Data>::kMember;
}

// Whether a row has the record's key; DBS_EXIST loads the first such row into the record. db is
// passed on as it is (null: the record's default database).
template <class Data, class Record>
Quelmor::DBStatusCode IsExist(Record& self, Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  int opened = 0;
  if constexpr (kHasParent<Data>) {
    opened = self.ExecSql("select * from " + self.GetTableName() + " where " + ParentKey<Data>::kColumn + "=? and Name=?",
                          Ostrel::Params{self.*ParentKey<Data>::kMember, self.Name}, &rs, db);
  } else {
    opened = self.ExecSql("select * from " + self.GetTableName() + " where Name=?", Ostrel::Params{self.Name}, &rs, db);
  }
  if (!opened) return Quelmor::DBS_ERROR;
  const int rows = rs.RowCount();
  if (rows < 0) return Quelmor::DBS_ERROR;  // the query failed while running
  if (rows < 1) return Quelmor::DBS_NOT_EXIST;
  self.MakeObjectFromRS(rs);
  return Quelmor::DBS_EXIST;
}

// The record's key looked up through a probe, a fresh record of the same class that receives the
// row found. A null db becomes the record's default database.
template <class Data, class Record>
Quelmor::DBStatusCode FindKey(const Record& self, Ostrel::CADODatabase*& db, Record& probe) {
  if (!db) db = self.GetUserDatabase();
  CopyKey<Data>(self, probe);
  return probe.IsExist(db);
}

// Inserts the record unless a row has its key; copyFound: such a row is loaded into the record.
template <class Data, class Record>
Quelmor::DBStatusCode AddIfNotExist(Record& self, Ostrel::CADODatabase* db, int copyFound) {
  Record probe;
  const Quelmor::DBStatusCode found = FindKey<Data>(self, db, probe);
  if (found == Quelmor::DBS_EXIST) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  if (found == Quelmor::DBS_NOT_EXIST) return self.InsertData(db) ? Quelmor::DBS_ADDED : Quelmor::DBS_ERROR;
  return found;
}

// Writes the record into its own row unless another row has its key; copyFound: that row is loaded
// into the record.
template <class Data, class Record>
Quelmor::DBStatusCode UpdateIfNoOther(Record& self, Ostrel::CADODatabase* db, int copyFound) {
  Record probe;
  const Quelmor::DBStatusCode found = FindKey<Data>(self, db, probe);
  if (found == Quelmor::DBS_ERROR) return Quelmor::DBS_ERROR;
  if (found == Quelmor::DBS_EXIST && probe.ID != self.ID) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  return self.UpdateData(self.ID, db) ? Quelmor::DBS_UPDATED : Quelmor::DBS_ERROR;
}

}  // namespace records_detail

// IMPLEMENT_LOCATION_DATA(Data): defines what DECLARE_LOCATION_DATA declares.
#define IMPLEMENT_LOCATION_DATA(Data)                      \
  Data::Data() { Data::Init(); }                           \
  Data::~Data() = default;                                 \
  void Data::Init() { records_detail::ResetData(*this); }

// IMPLEMENT_LOCATION_RECORD(Record, Data, TableNameGetter): defines what DECLARE_LOCATION_RECORD
// declares (records/LocationRecord.h), TableNameGetter naming the table's getter of
// CQVDBGlobalSetting.
#define IMPLEMENT_LOCATION_RECORD(Record, Data, TableNameGetter)                                        \
  Record::Record() { Record::Init(); }                                                                  \
  Record::~Record() = default;                                                                          \
  void Record::Init() {                                                                                 \
    Data::Init();                                                                                       \
    tagDBSTRUCT::Init();                                                                                \
  }                                                                                                     \
  CString Record::GetTableName() const { return CQVDBGlobalSetting::GetGlobalSetting()->TableNameGetter(); } \
  int Record::GetDataFromRecordSet(Ostrel::CADORecordset& rs) {                                         \
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;                                               \
    records_detail::ReadKey<Data>(*this, rs);                                                                 \
    return 1;                                                                                           \
  }                                                                                                     \
  int Record::SetDataToRecordSet(Ostrel::CADORecordset& rs) {                                           \
    if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;                                                 \
    records_detail::WriteKey<Data>(*this, rs);                                                                \
    return 1;                                                                                           \
  }                                                                                                     \
  int Record::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }          \
  Quelmor::DBStatusCode Record::IsExist(Ostrel::CADODatabase* db) { return records_detail::IsExist<Data>(*this, db); } \
  Quelmor::DBStatusCode Record::AddIfNotExist(Ostrel::CADODatabase* db, int copyFound) {                \
    return records_detail::AddIfNotExist<Data>(*this, db, copyFound);                                         \
  }                                                                                                     \
  Quelmor::DBStatusCode Record::UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound) {              \
    return records_detail::UpdateIfNoOther<Data>(*this, db, copyFound);                                       \
  }
