#include "records/VODiduvor.h"

#include "records/MessageText.h"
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

namespace {

bool HasColumn(const Ostrel::CADORecordset& rs, const char* name) {
  for (int k = 0; k < rs.GetFieldCount(); ++k)
    if (AfxEqualNoCase(rs.GetFieldName(k).view(), name)) return true;
  return false;
}

// Reads the parameter columns of the current row into record: NULL as the column's default.
void ReadWeatherColumns(Ostrel::CADORecordset& rs, CVODiduvorData& record, Quelmor::WeatherRowState* state) {
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    bool read = false;
    bool missing = false;
    if (column.IsInteger()) {
      std::optional<int> value;
      read = rs.ReadField(column.name, value) != 0;
      if (read) {
        missing = !value;
        record.*column.integer = value ? *value : static_cast<int>(column.defaultValue);
      }
    } else {
      std::optional<double> value;
      read = rs.ReadField(column.name, value) != 0;
      if (read) {
        missing = !value;
        record.*column.real = value ? *value * column.Units().tableToRecord : column.defaultValue;
      }
    }
    if (state == nullptr) continue;
    if (!read && !HasColumn(rs, column.name)) missing = true;  // an older table without the column
    else if (!read && state->unreadable == nullptr) {
      state->unreadable = &column;
      rs.ReadField(column.name, state->unreadableText);
    }
    if (missing) state->missing.set(Quelmor::WeatherColumnIndex(column));
  }
}

}  // namespace

CString Quelmor::WeatherRowState::UnreadableMessage() const {
  if (unreadable == nullptr) return CString();
  // The cell as a message quotes outside text: one line, control bytes escaped, long text cut.
  CString message;
  message.Format("the column %s holds %s, which is not %s", unreadable->name,
                 CString(Quelmor::QuotedForMessage(unreadableText.view())),
                 unreadable->IsInteger() ? "a whole number" : "a number");
  return message;
}

int CVODiduvor::MakeObjectFromRS(Ostrel::CADORecordset& rs) { return GetDataFromRecordSet(rs); }

int CVODiduvor::MakeObjectFromRS(Ostrel::CADORecordset& rs, Quelmor::WeatherRowState& state) {
  state = {};
  if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;
  rs.ReadField("CId", CId);
  ReadWeatherColumns(rs, *this, &state);
  return 1;
}

int CVODiduvor::GetDataFromRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::GetDataFromRecordSet(rs)) return 0;
  rs.ReadField("CId", CId);
  ReadWeatherColumns(rs, *this, nullptr);
  return 1;
}

int CVODiduvor::ReadRowOfCity(long cityId, int source, Quelmor::WeatherRowState& state, bool& found,
                              Ostrel::CADODatabase* db) {
  state = {};
  found = false;
  CString sql;
  sql.Format("select * from %s where CId=? order by ID", source == 0 ? GetTableName() : GetNewTableName());
  Ostrel::CADORecordset rs;
  if (!ReadRecords(sql, Ostrel::Params{cityId}, rs, db)) return 0;
  if (rs.IsEOF()) return rs.LastErrorText().IsEmpty() ? 1 : 0;
  if (!MakeObjectFromRS(rs, state)) return 0;
  found = true;
  return 1;
}

int CVODiduvor::SetDataToRecordSet(Ostrel::CADORecordset& rs) {
  if (!tagDBSTRUCT::SetDataToRecordSet(rs)) return 0;
  return WriteColumnsTo(rs, nullptr);
}

int CVODiduvor::WriteColumnsTo(Ostrel::CADORecordset& rs, const Quelmor::WeatherColumnSet* only,
                               const Quelmor::WeatherColumnSet* cleared) {
  rs.WriteField("CId", CId);
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    const std::size_t index = Quelmor::WeatherColumnIndex(column);
    if (cleared != nullptr && cleared->test(index)) {
      rs.WriteNull(column.name);
      continue;
    }
    if (only != nullptr && !only->test(index)) continue;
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
  return WriteHandbookRow(db, false, nullptr);
}

int CVODiduvor::InsertData(Ostrel::CADODatabase* db, int source) {
  if (source == 0) return tagDBSTRUCT::InsertData(db);
  return WriteHandbookRow(db, true, nullptr);
}

int CVODiduvor::WriteColumns(const Quelmor::WeatherColumnSet& columns, bool update, Ostrel::CADODatabase* db,
                             int source, const Quelmor::WeatherColumnSet& cleared) {
  if (source != 0) return WriteHandbookRow(db, !update, &columns, &cleared);
  Ostrel::CADORecordset rs;
  if (update) {
    if (!ReadRecords("select * from " + GetTableName() + " where ID=?", Ostrel::Params{ID}, rs, db)) return 0;
    if (rs.IsEOF()) return 0;
  } else {
    // Opening does not read the table: the new row is added to the unread result.
    if (!ReadRecords("select * from " + GetTableName(), rs, db)) return 0;
    if (!rs.AddRow()) return 0;
  }
  AsUserVerData();
  WriteColumnsTo(rs, &columns, &cleared);
  if (!rs.CommitRow()) {
    ErrorText = rs.LastErrorText();
    return 0;
  }
  if (!update) {
    long rowId = 0;
    if (!rs.ReadField("ID", rowId)) return 0;
    ID = static_cast<int>(rowId);
  }
  return 1;
}

int CVODiduvor::WriteHandbookRow(Ostrel::CADODatabase* db, bool takeRowId, const Quelmor::WeatherColumnSet* only,
                                 const Quelmor::WeatherColumnSet* cleared) {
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
  if (only != nullptr) WriteColumnsTo(rs, only, cleared);
  else if (!SetDataToRecordSet(rs)) return 0;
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
