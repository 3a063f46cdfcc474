#pragma once
// The host's work on the catalogue through the module's records: the connection, CSV import and
// export, and the record a host receives for a city.

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/WeatherCsv.h"
#include "ostrel/ADODatabase.h"
#include "zovo/VODiduvorData.h"

namespace host {

// Chooses the connection (uri, when given) and opens it, creating missing tables. Null, with
// error set to one line, when the connection cannot be used.
Ostrel::CADODatabase* OpenCatalogue(const std::string* uri, std::string& error);

struct ImportCounts {
  int rowsAdded = 0;    // weather rows inserted
  int rowsUpdated = 0;  // weather rows that existed and were updated
  int citiesAdded = 0;  // cities that were not in the catalogue
};

// Adds missing countries, provinces and cities and adds or updates each city's row of the table
// that source chooses, all in one transaction: on any failure nothing is stored and error names
// the file's line. A cell without a value leaves a new row's column at the record's default and an
// existing row's column as it was.
bool ImportWeatherRows(Ostrel::CADODatabase& db, const std::vector<WeatherCsvRow>& rows, int source,
                       ImportCounts& counts, std::string& error);

// Writes every city that has a row in the table of source, with the header of WeatherCsvHeader(),
// ordered by country, province and city id. rowsWritten counts the lines after the header.
bool ExportWeatherRows(Ostrel::CADODatabase& db, int source, std::ostream& out, int& rowsWritten,
                       std::string& error);

// The city's id by its names; 0 when there is no such city (error then says which level is
// missing), -1 when the look-up failed.
long FindCityId(const std::array<std::string, 3>& names, std::string& error);

// What a host receives when the user confirms the city at once in the manager, showing the table
// of source: the city's id and names, JD and WD in radians, the parameters of its row (a reset
// row when it has none) and DataSource. False when no city has that id.
bool ConfirmedRecordOf(long cityId, int source, CVODiduvorData& record, std::string& error);

}  // namespace host
