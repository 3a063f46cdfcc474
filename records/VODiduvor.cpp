#include "records/VODiduvor.h"

#include "vurorozod/QVDBGlobalSetting.h"

namespace {

// Pa to hPa and fraction to percent when stored; the inverse when read.
constexpr double kHectopascalsPerPascal = 0.01;
constexpr double kPascalsPerHectopascal = 100.0;
constexpr double kPercentPerFraction = 100.0;
constexpr double kFractionPerPercent = 0.01;

}  // namespace

CVODiduvor::CVODiduvor() { CVODiduvor::Init(); }

CVODiduvor::CVODiduvor(const CVODiduvor& other) : CVODiduvorData(other), tagDBSTRUCT(other) {}

CVODiduvor& CVODiduvor::operator=(const CVODiduvor& other) {
  CVODiduvorData::operator=(other);
  tagDBSTRUCT::operator=(other);
  return *this;
}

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
  rs.ReadField("DistrictCode", DistrictCode);
  rs.ReadField("WD", WD);
  rs.ReadField("JD", JD);
  rs.ReadField("DjDqy", DjDqy);
  DjDqy *= kPascalsPerHectopascal;
  rs.ReadField("XjDqy", XjDqy);
  XjDqy *= kPascalsPerHectopascal;
  rs.ReadField("DjCnSwGqWd", DjCnSwGqWd);
  rs.ReadField("DjKtSwGqWd", DjKtSwGqWd);
  rs.ReadField("XjKtSwGqWd", XjKtSwGqWd);
  rs.ReadField("XjKtRPjWd", XjKtRPjWd);
  rs.ReadField("XjJsRJC", XjJsRJC);
  rs.ReadField("XjKtSwSqWd", XjKtSwSqWd);
  rs.ReadField("ZlYPjXdSd", ZlYPjXdSd);
  ZlYPjXdSd *= kFractionPerPercent;
  rs.ReadField("ZRYPjXdSd", ZRYPjXdSd);
  ZRYPjXdSd *= kFractionPerPercent;
  rs.ReadField("DjSwZdFxPjFs", DjSwZdFxPjFs);
  rs.ReadField("XjSwPjFs", XjSwPjFs);
  rs.ReadField("XjKtDqTmDDj", XjKtDqTmDDj);
  rs.ReadField("XjTfSwGqWd", XjTfSwGqWd);
  rs.ReadField("XjTfSwXdSd", XjTfSwXdSd);
  XjTfSwXdSd *= kFractionPerPercent;
  rs.ReadField("DjTfSwGqWd", DjTfSwGqWd);
  rs.ReadField("DjKtSwXdSd", DjKtSwXdSd);
  DjKtSwXdSd *= kFractionPerPercent;
  rs.ReadField("DjSwPjFs", DjSwPjFs);
  rs.ReadField("DjLfStCxXz_N", DjLfStCxXz_N);
  rs.ReadField("DjLfStCxXz_NE", DjLfStCxXz_NE);
  rs.ReadField("DjLfStCxXz_E", DjLfStCxXz_E);
  rs.ReadField("DjLfStCxXz_SE", DjLfStCxXz_SE);
  rs.ReadField("DjLfStCxXz_S", DjLfStCxXz_S);
  rs.ReadField("DjLfStCxXz_SW", DjLfStCxXz_SW);
  rs.ReadField("DjLfStCxXz_W", DjLfStCxXz_W);
  rs.ReadField("DjLfStCxXz_NW", DjLfStCxXz_NW);
  rs.ReadField("DBMNPJWD", DBMNPJWD);
  rs.ReadField("DBMZRYPJWD", DBMZRYPJWD);
  rs.ReadField("DBMZLYPJWD", DBMZLYPJWD);
  return 1;
}

int CVODiduvor::SetDataToRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;
  rs.WriteField("CId", CId);
  rs.WriteField("DistrictCode", DistrictCode);
  rs.WriteField("WD", WD);
  rs.WriteField("JD", JD);
  rs.WriteField("DjDqy", DjDqy * kHectopascalsPerPascal);
  rs.WriteField("XjDqy", XjDqy * kHectopascalsPerPascal);
  rs.WriteField("DjCnSwGqWd", DjCnSwGqWd);
  rs.WriteField("DjKtSwGqWd", DjKtSwGqWd);
  rs.WriteField("XjKtSwGqWd", XjKtSwGqWd);
  rs.WriteField("XjKtRPjWd", XjKtRPjWd);
  rs.WriteField("XjJsRJC", XjJsRJC);
  rs.WriteField("XjKtSwSqWd", XjKtSwSqWd);
  rs.WriteField("ZlYPjXdSd", ZlYPjXdSd * kPercentPerFraction);
  rs.WriteField("ZRYPjXdSd", ZRYPjXdSd * kPercentPerFraction);
  rs.WriteField("DjSwZdFxPjFs", DjSwZdFxPjFs);
  rs.WriteField("XjSwPjFs", XjSwPjFs);
  rs.WriteField("XjKtDqTmDDj", XjKtDqTmDDj);
  rs.WriteField("XjTfSwGqWd", XjTfSwGqWd);
  rs.WriteField("XjTfSwXdSd", XjTfSwXdSd * kPercentPerFraction);
  rs.WriteField("DjTfSwGqWd", DjTfSwGqWd);
  rs.WriteField("DjKtSwXdSd", DjKtSwXdSd * kPercentPerFraction);
  rs.WriteField("DjSwPjFs", DjSwPjFs);
  rs.WriteField("DjLfStCxXz_N", DjLfStCxXz_N);
  rs.WriteField("DjLfStCxXz_NE", DjLfStCxXz_NE);
  rs.WriteField("DjLfStCxXz_E", DjLfStCxXz_E);
  rs.WriteField("DjLfStCxXz_SE", DjLfStCxXz_SE);
  rs.WriteField("DjLfStCxXz_S", DjLfStCxXz_S);
  rs.WriteField("DjLfStCxXz_SW", DjLfStCxXz_SW);
  rs.WriteField("DjLfStCxXz_W", DjLfStCxXz_W);
  rs.WriteField("DjLfStCxXz_NW", DjLfStCxXz_NW);
  rs.WriteField("DBMNPJWD", DBMNPJWD);
  rs.WriteField("DBMZRYPJWD", DBMZRYPJWD);
  rs.WriteField("DBMZLYPJWD", DBMZLYPJWD);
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
