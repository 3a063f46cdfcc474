#include "records/QVCountry.h"

#include "records/NameKeyedWrites.h"
#include "vurorozod/QVDBGlobalSetting.h"

CQVCountryData::CQVCountryData() { CQVCountryData::Init(); }

CQVCountryData::CQVCountryData(const CQVCountryData& other)
    : CQVObject(other), Name(other.Name), Reserved(other.Reserved) {}

CQVCountryData& CQVCountryData::operator=(const CQVCountryData& other) {
  CQVObject::operator=(other);
  Name = other.Name;
  Reserved = other.Reserved;
  return *this;
}

CQVCountryData::~CQVCountryData() = default;

void CQVCountryData::Init() {
  Name.Empty();
  Reserved = 0;
}

CQVCountry::CQVCountry() { CQVCountry::Init(); }

CQVCountry::CQVCountry(const CQVCountry& other) : tagDBSTRUCT(other), CQVCountryData(other) {}

CQVCountry& CQVCountry::operator=(const CQVCountry& other) {
  tagDBSTRUCT::operator=(other);
  CQVCountryData::operator=(other);
  return *this;
}

CQVCountry::~CQVCountry() = default;

void CQVCountry::Init() {
  CQVCountryData::Init();
  tagDBSTRUCT::Init();
}

CString CQVCountry::GetTableName() const { return CQVDBGlobalSetting::GetGlobalSetting()->GetCountryTableName(); }

int CQVCountry::GetDataFromRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;
  rs.ReadField("Name", Name, CString());
  return 1;
}

int CQVCountry::SetDataToRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;
  rs.WriteField("Name", Name);
  return 1;
}

int CQVCountry::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }

Quelmor::DBStatusCode CQVCountry::IsExist(Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  if (!ReadRecords("select * from " + GetTableName() + " where Name=?", Ostrel::Params{Name}, rs, db))
    return Quelmor::DBS_ERROR;
  const int rows = rs.RowCount();
  if (rows < 0) return Quelmor::DBS_ERROR;  // the query failed while running
  if (rows < 1) return Quelmor::DBS_NOT_EXIST;
  GetDataFromRecordSet(rs);
  return Quelmor::DBS_EXIST;
}

Quelmor::DBStatusCode CQVCountry::AddIfNotExist(Ostrel::CADODatabase* db, int copyFound) {
  return records_detail::AddIfNotExist(*this, db, copyFound,
                                       [](const CQVCountry& from, CQVCountry& to) { to.Name = from.Name; });
}

Quelmor::DBStatusCode CQVCountry::UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound) {
  return records_detail::UpdateIfNoOther(*this, db, copyFound,
                                         [](const CQVCountry& from, CQVCountry& to) { to.Name = from.Name; });
}

void CQVCountry::UpdateCountryTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}
