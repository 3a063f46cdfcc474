#include "records/QVProvince.h"

#include "records/NameKeyedWrites.h"
#include "vurorozod/QVDBGlobalSetting.h"

CQVProvinceData::CQVProvinceData() { CQVProvinceData::Init(); }

CQVProvinceData::CQVProvinceData(const CQVProvinceData& other)
    : CQVDBObject(other), CId(other.CId), Name(other.Name), Reserved(other.Reserved) {}

CQVProvinceData& CQVProvinceData::operator=(const CQVProvinceData& other) {
  CQVDBObject::operator=(other);
  CId = other.CId;
  Name = other.Name;
  Reserved = other.Reserved;
  return *this;
}

CQVProvinceData::~CQVProvinceData() = default;

void CQVProvinceData::Init() {
  CId = 0;
  Name.Empty();
  Reserved = 0;
}

CQVProvince::CQVProvince() { CQVProvince::Init(); }

CQVProvince::CQVProvince(const CQVProvince& other) : tagDBSTRUCT(other), CQVProvinceData(other) {}

CQVProvince& CQVProvince::operator=(const CQVProvince& other) {
  tagDBSTRUCT::operator=(other);
  CQVProvinceData::operator=(other);
  return *this;
}

CQVProvince::~CQVProvince() = default;

void CQVProvince::Init() {
  CQVProvinceData::Init();
  tagDBSTRUCT::Init();
}

CString CQVProvince::GetTableName() const { return CQVDBGlobalSetting::GetGlobalSetting()->GetProvinceTableName(); }

int CQVProvince::GetDataFromRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;
  rs.ReadField("Name", Name, CString());
  rs.ReadField("CId", CId);
  return 1;
}

int CQVProvince::SetDataToRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;
  rs.WriteField("Name", Name);
  rs.WriteField("CId", CId);
  return 1;
}

int CQVProvince::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }

Quelmor::DBStatusCode CQVProvince::IsExist(Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  if (!ReadRecords("select * from " + GetTableName() + " where CId=? and Name=?", Ostrel::Params{CId, Name}, rs, db))
    return Quelmor::DBS_ERROR;
  const int rows = rs.RowCount();
  if (rows < 0) return Quelmor::DBS_ERROR;  // the query failed while running
  if (rows < 1) return Quelmor::DBS_NOT_EXIST;
  GetDataFromRecordSet(rs);
  return Quelmor::DBS_EXIST;
}

Quelmor::DBStatusCode CQVProvince::AddIfNotExist(Ostrel::CADODatabase* db, int copyFound) {
  return records_detail::AddIfNotExist(*this, db, copyFound,
                                       [](const CQVProvince& from, CQVProvince& to) {
                                         to.Name = from.Name;
                                         to.CId = from.CId;
                                       });
}

Quelmor::DBStatusCode CQVProvince::UpdateIfNoOther(Ostrel::CADODatabase* db, int copyFound) {
  return records_detail::UpdateIfNoOther(*this, db, copyFound,
                                         [](const CQVProvince& from, CQVProvince& to) {
                                         to.Name = from.Name;
                                         to.CId = from.CId;
                                       });
}

void CQVProvince::UpdateProvinceTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}
