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
//
// A column may hold no value (NULL) where a source gave none; it reads as the record's default
// (zovo/WeatherColumns.h), so that the dialogs and the host's record see what they always saw.
// MakeObjectFromRS with a WeatherRowState also says which columns held no value, and which cell
// did not read as its column's type.

#include <optional>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/Export.h"
#include "vurorozod/DBStruct.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// What a read of a weather row found besides its values.
struct VODIDUVOR_API WeatherRowState {
  WeatherColumnSet missing;  // columns without a value (NULL, or not in the table): read as defaults
  // The first column whose cell does not read as the column's type (a text such as "34,4" where a
  // number belongs), null when every cell read; its variable keeps the value it had.
  const WeatherColumn* unreadable = nullptr;
  CString unreadableText;  // that cell as text

  bool Readable() const { return unreadable == nullptr; }
  // "the column DjDqy holds \"34,4\", which is not a number"
  CString UnreadableMessage() const;
};

}  // namespace Quelmor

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
  // The same, and state says which columns held no value and which cell did not read.
  int MakeObjectFromRS(Ostrel::CADORecordset& rs, Quelmor::WeatherRowState& state);

  // Reads the city's first row (by ID) of the table of source into the record and state. found:
  // whether the city has a row there; without one the record is left as it was. 0 when the query
  // failed (the database's LastErrorText() says why).
  int ReadRowOfCity(long cityId, int source, Quelmor::WeatherRowState& state, bool& found,
                    Ostrel::CADODatabase* db = nullptr);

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
  // Writes CId and only the columns in columns, as UpdateData (update) or InsertData (otherwise)
  // write the record: the row's other columns keep what they hold, and those of a new row take
  // the table's defaults (no value in the tables this version creates, 0 in older ones). The
  // columns in cleared are written as no value (NULL), whatever the record holds there.
  int WriteColumns(const Quelmor::WeatherColumnSet& columns, bool update, Ostrel::CADODatabase* db, int source,
                   const Quelmor::WeatherColumnSet& cleared = {});

 protected:
  int GetDataFromRecordSet(Ostrel::CADORecordset& rs) override;
  int SetDataToRecordSet(Ostrel::CADORecordset& rs) override;

 private:
  // CId and every column, or only those of only; those of cleared (if any) as NULL.
  int WriteColumnsTo(Ostrel::CADORecordset& rs, const Quelmor::WeatherColumnSet* only,
                     const Quelmor::WeatherColumnSet* cleared = nullptr);
  int WriteHandbookRow(Ostrel::CADODatabase* db, bool takeRowId, const Quelmor::WeatherColumnSet* only,
                       const Quelmor::WeatherColumnSet* cleared = nullptr);
};
