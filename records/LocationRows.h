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

// The parent-id column of a location table and the member that holds it; a country has none.
template <class Record>
struct ParentKey;
template <>
struct ParentKey<CQVCountry> {
  static constexpr const char* kColumn = nullptr;
  static constexpr int CQVCountry::*kMember = nullptr;
};
template <>
struct ParentKey<CQVProvince> {
  static constexpr const char* kColumn = "CId";
  static constexpr int CQVProvince::*kMember = &CQVProvince::CId;
};
template <>
struct ParentKey<CQVCity> {
  static constexpr const char* kColumn = "PId";
  static constexpr int CQVCity::*kMember = &CQVCity::PId;
};

template <class Record>
constexpr bool kHasParent = ParentKey<Record>::kColumn != nullptr;

// The row's Name, then its parent id, into the record; the results of the single reads are not
// tested.
template <class Record>
void ReadKey(Record& record, Ostrel::CADORecordset& rs) {
  rs.ReadField("Name", record.Name, CString());
  if constexpr (kHasParent<Record>) rs.ReadField(ParentKey<Record>::kColumn, record.*ParentKey<Record>::kMember);
}

template <class Record>
void WriteKey(const Record& record, Ostrel::CADORecordset& rs) {
  rs.WriteField("Name", record.Name);
  if constexpr (kHasParent<Record>) rs.WriteField(ParentKey<Record>::kColumn, record.*ParentKey<Record>::kMember);
}

template <class Record>
void CopyKey(const Record& from, Record& to) {
  to.Name = from.Name;
  if constexpr (kHasParent<Record>) to.*ParentKey<Record>::kMember = from.*ParentKey<Record>::kMember;
}

// Whether a row has the record's key; DBS_EXIST loads the first such row into the record. db is
// passed on as it is (null: the record's default database).
template <class Record>
Quelmor::DBStatusCode IsExist(Record& self, Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  int opened = 0;
  if constexpr (kHasParent<Record>) {
    opened = self.ExecSql("select * from " + self.GetTableName() + " where " + ParentKey<Record>::kColumn + "=? and Name=?",
                          Ostrel::Params{self.*ParentKey<Record>::kMember, self.Name}, &rs, db);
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

// Inserts the record unless a row has its key; copyFound: such a row is loaded into the record.
template <class Record>
Quelmor::DBStatusCode AddIfNotExist(Record& self, Ostrel::CADODatabase* db, int copyFound) {
  if (!db) db = self.GetUserDatabase();
  Record probe;
  CopyKey(self, probe);
  const Quelmor::DBStatusCode found = probe.IsExist(db);
  if (found == Quelmor::DBS_EXIST) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  if (found == Quelmor::DBS_NOT_EXIST) return self.InsertData(db) ? Quelmor::DBS_ADDED : Quelmor::DBS_ERROR;
  return found;
}

// Writes the record into its own row unless another row has its key; copyFound: that row is loaded
// into the record.
template <class Record>
Quelmor::DBStatusCode UpdateIfNoOther(Record& self, Ostrel::CADODatabase* db, int copyFound) {
  if (!db) db = self.GetUserDatabase();
  Record probe;
  CopyKey(self, probe);
  const Quelmor::DBStatusCode found = probe.IsExist(db);
  if (found == Quelmor::DBS_ERROR) return Quelmor::DBS_ERROR;
  if (found == Quelmor::DBS_EXIST && probe.ID != self.ID) {
    if (copyFound) self = probe;
    return Quelmor::DBS_EXIST;
  }
  return self.UpdateData(self.ID, db) ? Quelmor::DBS_UPDATED : Quelmor::DBS_ERROR;
}

}  // namespace records_detail

// IMPLEMENT_LOCATION_DATA(Data): the constructor and destructor DECLARE_LOCATION_DATA declares.
#define IMPLEMENT_LOCATION_DATA(Data)  \
  Data::Data() { Data::Init(); }       \
  Data::~Data() = default;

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
    records_detail::ReadKey(*this, rs);                                                                 \
    return 1;                                                                                           \
  }                                                                                                     \
  int Record::SetDataToRecordSet(Ostrel::CADORecordset& rs) {                                           \
    if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;                                                 \
    records_detail::WriteKey(*this, rs);                                                                \
    return 1;                                                                                           \
  }                                                                                                     \
  int Record::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }          \
  Quelmor::DBStatusCode Record::IsExist(Ostrel::CADODatabase* db) { return records_detail::IsExist(*this, db); } \
  Quelmor::DBStatusCode Record::AddIfNotExist(Ostrel::CADODatabase* db, int copyFound) {                \
    return records_detail::AddIfNotExist(*this, db, copyFound);                                         \
  }                                                                                                     \
  Quelmor::DBStatusCode Record::UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound) {              \
    return records_detail::UpdateIfNoOther(*this, db, copyFound);                                       \
  }
