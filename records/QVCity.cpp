#include "records/QVCity.h"

#include "records/NameKeyedWrites.h"
#include "vurorozod/QVDBGlobalSetting.h"

CQVCityData::CQVCityData() { CQVCityData::Init(); }

CQVCityData::CQVCityData(const CQVCityData& other)
    : CQVObject(other), PId(other.PId), Name(other.Name), Reserved(other.Reserved) {}

CQVCityData& CQVCityData::operator=(const CQVCityData& other) {
  CQVObject::operator=(other);
  PId = other.PId;
  Name = other.Name;
  Reserved = other.Reserved;
  return *this;
}

CQVCityData::~CQVCityData() = default;

void CQVCityData::Init() {
  PId = 0;
  Name.Empty();
  Reserved = 0;
}

CQVCity::CQVCity() { CQVCity::Init(); }

CQVCity::CQVCity(const CQVCity& other) : CQVCityData(other), tagDBSTRUCT(other) {}

CQVCity& CQVCity::operator=(const CQVCity& other) {
  CQVCityData::operator=(other);
  tagDBSTRUCT::operator=(other);
  return *this;
}

CQVCity::~CQVCity() = default;

void CQVCity::Init() {
  CQVCityData::Init();
  tagDBSTRUCT::Init();
}

CString CQVCity::GetTableName() const { return CQVDBGlobalSetting::GetGlobalSetting()->GetCityTableName(); }

int CQVCity::GetDataFromRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;
  rs.ReadField("Name", Name, CString());
  rs.ReadField("PId", PId);
  return 1;
}

int CQVCity::SetDataToRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;
  rs.WriteField("Name", Name);
  rs.WriteField("PId", PId);
  return 1;
}

int CQVCity::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }

Quelmor::DBStatusCode CQVCity::IsExist(Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  if (!ReadRecords("select * from " + GetTableName() + " where PId=? and Name=?", Ostrel::Params{PId, Name}, rs, db))
    return Quelmor::DBS_ERROR;
  const int rows = rs.RowCount();
  if (rows < 0) return Quelmor::DBS_ERROR;  // the query failed while running
  if (rows < 1) return Quelmor::DBS_NOT_EXIST;
  GetDataFromRecordSet(rs);
  return Quelmor::DBS_EXIST;
}

Quelmor::DBStatusCode CQVCity::AddIfNotExist(Ostrel::CADODatabase* db, int copyFound) {
  return records_detail::AddIfNotExist(*this, db, copyFound,
                                       [](const CQVCity& from, CQVCity& to) {
                                         to.Name = from.Name;
                                         to.PId = from.PId;
                                       });
}

Quelmor::DBStatusCode CQVCity::UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound) {
  return records_detail::UpdateIfNoOther(*this, db, copyFound,
                                         [](const CQVCity& from, CQVCity& to) {
                                         to.Name = from.Name;
                                         to.PId = from.PId;
                                       });
}

void CQVCity::UpdateCityTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}
