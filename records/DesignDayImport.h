#pragma once
// Quelmor::ImportDesignDays: a station's design conditions from its .ddy or .epw file
// (records/DesignDayFile.h, records/DesignConditions.h) into the catalogue, as one city and its
// row of the weather table that the data source chooses.
//
// The country, province and city come from the file's location unless the options name them;
// missing ones are added, and the city's row is updated when it has one, else added, in one
// transaction through Quelmor::StoreCityWeather. A new row gets only the columns the file gives
// (the others keep the record's defaults); an existing row keeps its values in the columns the
// file does not give. Any error (the file, its values, the database) leaves the catalogue as it
// was.
//
//   Quelmor::DesignDayImportOptions how;
//   how.source = 1;
//   how.choice.coolingPercentile = 1.0;
//   Quelmor::DesignDayImportResult result;
//   if (!Quelmor::ImportDesignDays("/data/USA_IL_Chicago.ddy", how, result)) ... result.errorText ...

#include <array>
#include <optional>
#include <string>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "records/DesignConditions.h"
#include "records/DesignDayFile.h"
#include "records/Export.h"

namespace Quelmor {

struct DesignDayImportOptions {
  int source = 0;  // data-source selector: 0 the design-code table, any other value the handbook table
  std::optional<std::array<CString, 3>> names;  // country, province, city; none: the file's location
  DesignDayChoice choice;
  Ostrel::CADODatabase* db = nullptr;  // null: the records' default database
};

struct DesignDayImportResult {
  // One line, the place first: "FILE:LINE: design day "…": …" (a file's error), "FILE: …" (a value
  // or the database). Empty on success.
  std::string errorText;
  DesignDayFile file;
  DesignConditions conditions;
  CString countryName;
  CString provinceName;
  CString cityName;
  long cityId = 0;
  bool cityAdded = false;   // the city's row is new
  bool rowUpdated = false;  // the city had a row in the table, which was updated
  bool namesMissing = false;  // failed: the file's location does not give all three names
};

VODIDUVOR_API bool ImportDesignDays(const std::string& path, const DesignDayImportOptions& options,
                                    DesignDayImportResult& result);

}  // namespace Quelmor
