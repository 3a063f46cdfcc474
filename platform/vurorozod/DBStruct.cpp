/*
 * Moves a record between memory and its table row. ReadData, UpdateData and InsertData open a
 * recordset through ReadRecords and leave the fields to virtual hooks, while RemoveData and
 * UpdateID send a statement straight to the database. The base returns an empty table name, so the
 * row operations need a derived type that overrides GetTableName.
 */
#include "vurorozod/DBStruct.h"

#include "vurorozod/QVDBGlobalSetting.h"

tagDBSTRUCT::tagDBSTRUCT() = default;

tagDBSTRUCT::tagDBSTRUCT(const tagDBSTRUCT& other)
    : ID(other.ID), RecordFlag(other.RecordFlag), ErrorText(other.ErrorText) {}

tagDBSTRUCT& tagDBSTRUCT::operator=(const tagDBSTRUCT& other) {
  ID = other.ID;
  RecordFlag = other.RecordFlag;
  ErrorText = other.ErrorText;
  return *this;
}

tagDBSTRUCT::~tagDBSTRUCT() = default;

Ostrel::CADODatabase* tagDBSTRUCT::GetUserDatabase() const {
  return CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
}

CString tagDBSTRUCT::GetTableName() const { return CString(); }

BOOL tagDBSTRUCT::IsIDSort() const { return TRUE; }

BOOL tagDBSTRUCT::IsDefaultData() const { return ID < 1; }

// Resets only the id; RecordFlag and ErrorText keep their values.
void tagDBSTRUCT::Init() { ID = 0; }

void tagDBSTRUCT::AsUserVerData() {}

int tagDBSTRUCT::GetDataFromRecordSet(Ostrel::CADORecordset& rs) { return rs.ReadField("ID", ID); }

// Writes no field and only reports whether rs is open, which lets the writers go on to CommitRow.
int tagDBSTRUCT::SetDataToRecordSet(Ostrel::CADORecordset& rs) { return rs.IsOpen() ? 1 : 0; }

int tagDBSTRUCT::ReadRecords(const CString& sql, const Ostrel::Params& params, Ostrel::CADORecordset& rs,
                             Ostrel::CADODatabase* db) {
  if (!db) db = rs.GetDatabase();
  if (!db) db = GetUserDatabase();
  return rs.Open(db, sql, params) ? 1 : 0;
}

int tagDBSTRUCT::ReadRecords(const CString& sql, Ostrel::CADORecordset& rs, Ostrel::CADODatabase* db) {
  return ReadRecords(sql, Ostrel::Params{}, rs, db);
}

int tagDBSTRUCT::ReadRecords(const CString& sql, Ostrel::CADORecordset* rs, Ostrel::CADODatabase* db) {
  if (!rs) return 0;
  return ReadRecords(sql, Ostrel::Params{}, *rs, db);
}

// Public way to the protected ReadRecords; a null recordset gives 0 without running the statement.
int tagDBSTRUCT::ExecSql(const CString& sql, Ostrel::CADORecordset* rs, Ostrel::CADODatabase* db) {
  if (!rs) return 0;
  return ReadRecords(sql, Ostrel::Params{}, *rs, db);
}

int tagDBSTRUCT::ExecSql(const CString& sql, const Ostrel::Params& params, Ostrel::CADORecordset* rs,
                         Ostrel::CADODatabase* db) {
  if (!rs) return 0;
  return ReadRecords(sql, params, *rs, db);
}

int tagDBSTRUCT::ReadData(long id, Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  if (!ReadRecords("select * from " + GetTableName() + " where ID=?", Ostrel::Params{id}, rs, db)) return 0;
  // A query that ran but matched no row also counts as failure.
  if (rs.IsEOF()) return 0;
  return GetDataFromRecordSet(rs);
}

int tagDBSTRUCT::UpdateData(long id, Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  if (!ReadRecords("select * from " + GetTableName() + " where ID=?", Ostrel::Params{id}, rs, db)) return 0;
  if (rs.IsEOF()) return 0;
  // Runs before the fields are copied, so what it changes in the record is what gets written.
  AsUserVerData();
  if (!SetDataToRecordSet(rs)) return 0;
  if (!rs.CommitRow()) {
    // Copied now because rs is local and its text goes with it.
    ErrorText = rs.LastErrorText();
    return 0;
  }
  return 1;
}

int tagDBSTRUCT::InsertData(Ostrel::CADODatabase* db) {
  Ostrel::CADORecordset rs;
  // Opening does not read the table: the new row is added to the unread result.
  if (!ReadRecords("select * from " + GetTableName(), rs, db)) return 0;
  if (!rs.AddRow()) return 0;
  AsUserVerData();
  if (!SetDataToRecordSet(rs)) return 0;
  if (!rs.CommitRow()) {
    ErrorText = rs.LastErrorText();
    return 0;
  }
  int newId = 0;
  // The store assigns the id, so it is read after CommitRow, and through a local so that ID stays
  // as it was if the read fails.
  if (!rs.ReadField("ID", newId)) return 0;
  ID = newId;
  return 1;
}

int tagDBSTRUCT::RemoveData(long id, Ostrel::CADODatabase* db) {
  if (!db) db = GetUserDatabase();
  // Returns RunStatement's own result without looking at the affected rows; the record's ID is not
  // touched.
  return db->RunStatement("delete from " + GetTableName() + " where ID=?", Ostrel::Params{id});
}

int tagDBSTRUCT::UpdateID(long oldId, long newId, Ostrel::CADODatabase* db) {
  if (!db) db = GetUserDatabase();
  if (!db->RunStatement("update " + GetTableName() + " set ID=? where ID=?", Ostrel::Params{newId, oldId}))
    return 0;
  // An update that matches no row still runs without error, so the count decides. UpdateID(5, 9)
  // returns 0 if there is no row 5; otherwise a record whose ID is 5 becomes 9, and one with ID 7
  // keeps it.
  if (db->GetAffectedRows() < 1) return 0;
  if (ID == oldId) ID = static_cast<int>(newId);
  return 1;
}
