#pragma once
// Quelmor::ImportDesignDays: a station's design conditions from its .ddy or .epw file
// (records/DesignDayFile.h, records/DesignConditions.h) into the catalogue, as one city and its
// row of the weather table that the data source chooses.
//
// The country, province and city come from the file's location unless the options name them;
// missing ones are added, and the city's row is updated when it has one, else added, in one
// transaction through Quelmor::StoreCityWeather. Only the columns the file gives are written: the
// others hold no value in a new row and keep their values in an existing one. The values are
// checked as every way into the tables checks them (records/WeatherValueChecks.h). Any error (the
// file, its values, the database) leaves the catalogue as it was.
//
//   Quelmor::DesignDayImportOptions how;
//   how.source = 1;
//   how.choice.coolingPercentile = 1.0;
//   Quelmor::DesignDayImportResult result;
//   if (!Quelmor::ImportDesignDays("/data/USA_IL_Chicago.ddy", how, result)) ... result.errorText ...

#include <array>
#include <optional>
#include <string>
#include <vector>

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
  // One line, the place first: "FILE:LINE:COLUMN: design day "…": …" (a place in the file, then
  // errorLine is not 0), "FILE: …" (a value, the file as a whole, or the database). Empty on
  // success.
  std::string errorText;
  std::size_t errorLine = 0;
  // Values that contradict each other as they almost never do at a real station; stored all the
  // same.
  std::vector<std::string> warnings;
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

// Stores conditions that come from elsewhere (a station's hourly records,
// records/HourlyDesignConditions.h) as ImportDesignDays stores a file's: the same checks, the
// columns they give only, one transaction. options.names must name the country, province and
// city; label goes in front of an error ("LABEL: …"). result.file stays empty.
VODIDUVOR_API bool StoreDesignConditions(const DesignConditions& conditions, const std::string& label,
                                         const DesignDayImportOptions& options, DesignDayImportResult& result);

}  // namespace Quelmor
