#include "records/VODiduvor.h"

#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

CVODiduvor::CVODiduvor() { CVODiduvor::Init(); }

CVODiduvor::~CVODiduvor() = default;

void CVODiduvor::Init() {
  CVODiduvorData::Init();
  tagDBSTRUCT::Init();
}

CString CVODiduvor::GetTableName() const { return CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherTableName(); }

CString CVODiduvor::GetNewTableName() const {
  return CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherNewTableName();
}

void CVODiduvor::UpdateWeatherTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}

int CVODiduvor::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }

int CVODiduvor::GetDataFromRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;
  rs.ReadField("CId", CId);
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    if (column.IsInteger()) {
      rs.ReadField(column.name, this->*column.integer);
    } else {
      double& value = this->*column.real;
      rs.ReadField(column.name, value);
      value *= column.Units().tableToRecord;
    }
  }
  return 1;
}

int CVODiduvor::SetDataToRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;
  rs.WriteField("CId", CId);
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    if (column.IsInteger()) rs.WriteField(column.name, this->*column.integer);
    else rs.WriteField(column.name, this->*column.real * column.Units().recordToTable);
  }
  return 1;
}

Quelmor::DBStatusCode CVODiduvor::IsExist(Ostrel::CADODatabase* db) {
  CString sql;
  sql.Format("select ID from %s where CId=%ld", GetTableName(), CId);
  Ostrel::CADORecordset rs;
  if (!ReadRecords(sql, rs, db)) return Quelmor::DBS_ERROR;
  const int rows = rs.RowCount();
  if (rows < 0) return Quelmor::DBS_ERROR;  // the query failed while running
  if (rows < 1) return Quelmor::DBS_NOT_EXIST;
  if (rows == 1) {
    long id = 0;
    if (rs.ReadField("ID", id)) ID = static_cast<int>(id);
  }
  return Quelmor::DBS_EXIST;
}

int CVODiduvor::UpdateData(long id, Ostrel::CADODatabase* db, int source) {
  if (source == 0) return tagDBSTRUCT::UpdateData(id, db);
  return WriteHandbookRow(db, false);
}

int CVODiduvor::InsertData(Ostrel::CADODatabase* db, int source) {
  if (source == 0) return tagDBSTRUCT::InsertData(db);
  return WriteHandbookRow(db, true);
}

int CVODiduvor::WriteHandbookRow(Ostrel::CADODatabase* db, bool takeRowId) {
  // Without a city id the handbook row cannot be told from another city's.
  if (CId < 1) return 0;
  if (!db) db = GetUserDatabase();
  CString sql;
  sql.Format("select * from %s where CId=%ld order by ID", GetNewTableName(), CId);
  Ostrel::CADORecordset rs;
  if (!ReadRecords(sql, rs, db)) return 0;
  const int rows = rs.RowCount();
  if (rows < 0) return 0;
  // The city's first handbook row is updated; a city without one gets it now.
  if (rows == 0 && !rs.AddRow()) return 0;
  AsUserVerData();
  if (!SetDataToRecordSet(rs)) return 0;
  if (!rs.CommitRow()) {
    ErrorText = rs.LastErrorText();
    return 0;
  }
  if (takeRowId) {
    long rowId = 0;
    if (!rs.ReadField("ID", rowId)) return 0;
    ID = static_cast<int>(rowId);
  }
  return 1;
}
