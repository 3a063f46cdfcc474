#pragma once
// tagDBSTRUCT: the record base of the record store. A record has a row id, a flag and the text
// of its last failed write, and finds its table through GetTableName(). The host's own platform
// splits this class across two libraries (construction, copying and some virtual operations in
// one, the row operations in the other); here it is kept whole in this library.
//
// Results of type int are non-zero for success. A null database stands for GetUserDatabase().
// Why an operation failed is the LastErrorText() of the database it ran on; ErrorText receives it
// only when storing a row (CommitRow) fails.

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/Value.h"

struct tagDBSTRUCT {
  tagDBSTRUCT();
  tagDBSTRUCT(const tagDBSTRUCT& other);
  tagDBSTRUCT& operator=(const tagDBSTRUCT& other);
  virtual ~tagDBSTRUCT();

  // The default database: the settings' shared connection; never null.
  virtual Ostrel::CADODatabase* GetUserDatabase() const;
  virtual CString GetTableName() const;
  virtual BOOL IsIDSort() const;
  // Loads the row with that ID. Non-zero when a row was read.
  virtual int ReadData(long id, Ostrel::CADODatabase* db = nullptr);
  // Writes the record into the row with that ID. Zero when no such row exists.
  virtual int UpdateData(long id, Ostrel::CADODatabase* db = nullptr);
  // Appends the record as a new row; on success ID holds the new row's id.
  virtual int InsertData(Ostrel::CADODatabase* db = nullptr);
  // Deletes the row with that ID.
  virtual int RemoveData(long id, Ostrel::CADODatabase* db = nullptr);
  // Gives the row with ID oldId the id newId; the record's ID follows.
  virtual int UpdateID(long oldId, long newId, Ostrel::CADODatabase* db = nullptr);
  virtual BOOL IsDefaultData() const;
  // ID := 0 (no row).
  virtual void Init();

 protected:
  // Called by writers right before SetDataToRecordSet.
  virtual void AsUserVerData();
  // Reads the current row's ID. Zero when the recordset has no current row or no ID column.
  virtual int GetDataFromRecordSet(Ostrel::CADORecordset& rs);
  // The base's share of filling the current row (nothing: ids are given by the store).
  virtual int SetDataToRecordSet(Ostrel::CADORecordset& rs);

  // Runs a query. Non-zero: rs is open on the result, at its first row. The database is db,
  // else the one rs is bound to, else GetUserDatabase(). Values for "?" go in params.
  int ReadRecords(const CString& sql, Ostrel::CADORecordset* rs, Ostrel::CADODatabase* db = nullptr);
  int ReadRecords(const CString& sql, Ostrel::CADORecordset& rs, Ostrel::CADODatabase* db = nullptr);
  int ReadRecords(const CString& sql, const Ostrel::Params& params, Ostrel::CADORecordset& rs,
                  Ostrel::CADODatabase* db = nullptr);

 public:
  int ExecSql(const CString& sql, Ostrel::CADORecordset* rs, Ostrel::CADODatabase* db = nullptr);
  int ExecSql(const CString& sql, const Ostrel::Params& params, Ostrel::CADORecordset* rs,
              Ostrel::CADODatabase* db = nullptr);

  int ID = 0;          // row id; below 1: no row
  int RecordFlag = 0;  // only copied
  CString ErrorText;   // provider text of the last failed write
};
