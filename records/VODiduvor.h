#pragma once
// CVODiduvor: one city's weather row. Two tables hold the same columns: the design-code table
// (GetTableName()) and the handbook table (GetNewTableName()); a data-source selector of 0
// chooses the first, any other value the second.
//
// Units: the record keeps pressures in Pa and relative humidities as fractions (0 to 1); the
// tables store hectopascals and percent. Everything else is stored as it is.
//
// A city has at most one handbook row, found by its city id CId: a handbook write updates that
// row or, when there is none, inserts it; the row id given to UpdateData addresses only the
// design-code table.

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/Export.h"
#include "vurorozod/DBStruct.h"
#include "zovo/VODiduvorData.h"

class VODIDUVOR_API CVODiduvor : public CVODiduvorData, public tagDBSTRUCT {
 public:
  CVODiduvor();
  CVODiduvor(const CVODiduvor&) = default;
  CVODiduvor& operator=(const CVODiduvor&) = default;
  ~CVODiduvor() override;

  void Init() override;
  CString GetTableName() const override;   // design-code table
  virtual CString GetNewTableName() const;  // handbook table

  // Kept for the host; does nothing.
  static void UpdateWeatherTableData(Ostrel::CADODatabase* source, Ostrel::CADODatabase* target);

  int MakeObjectFromRS(Ostrel::CADORecordset& rs);

  // Whether the design-code table has a row for CId; exactly one row sets ID to its id.
  Quelmor::DBStatusCode IsExist(Ostrel::CADODatabase* db);

  using tagDBSTRUCT::InsertData;
  using tagDBSTRUCT::UpdateData;
  // source 0: the design-code row with that id. Otherwise the handbook row of CId, inserted
  // when the city has none (id is not used). 1 on success, 0 on failure; ID is left alone.
  int UpdateData(long id, Ostrel::CADODatabase* db, int source);
  // source 0: a new design-code row. Otherwise the handbook row of CId, updated when the city
  // has one already. 1 on success, ID then names the row written; 0 on failure.
  int InsertData(Ostrel::CADODatabase* db, int source);

 protected:
  int GetDataFromRecordSet(Ostrel::CADORecordset& rs) override;
  int SetDataToRecordSet(Ostrel::CADORecordset& rs) override;

 private:
  int WriteHandbookRow(Ostrel::CADODatabase* db, bool takeRowId);
};
