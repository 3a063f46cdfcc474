#pragma once
// The host's work on the catalogue through the module's records: the connection, CSV import and
// export, and the record a host receives for a city.

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/OutputFormat.h"
#include "host/WeatherCsv.h"
#include "records/CityRecord.h"
#include "records/CatalogueImport.h"
#include "ostrel/ADODatabase.h"
#include "zovo/VODiduvorData.h"

namespace host {

// Chooses the connection (uri, when given) and opens it, creating missing tables. Null, with
// error set to one line, when the connection cannot be used.
Ostrel::CADODatabase* OpenCatalogue(const std::string* uri, std::string& error);

// The import of checked rows is the records' own (records/CatalogueImport.h).
using ImportCounts = Quelmor::CatalogueImportCounts;
using Quelmor::ImportWeatherRows;

// Writes every city that has a row in the table of source, with the header of WeatherCsvHeader(),
// ordered by country, province and city id; a UTF-8 byte-order mark first when bom is set. A
// value the row does not hold is an empty cell. rowsWritten counts the lines after the header.
// A cell that does not read as its column's type is an error naming city, table and column.
// Rows are formatted as they are read and out receives them only once every row has read, so
// that a failed export writes nothing: they wait in memory up to 1 MB, beyond it in a temporary
// file (so memory stays flat whatever the table's size).
// format: csv as import reads it; json an array of one object a row with the header's names as
// keys (null where the row holds no value); text the csv's cells separated by tabs.
bool ExportWeatherRows(Ostrel::CADODatabase& db, int source, OutputFormat format, bool bom, std::ostream& out,
                       int& rowsWritten, std::string& error);

// The city's id by its names; 0 when there is no such city (error then says which level is
// missing), -1 when the look-up failed.
long FindCityId(const std::array<std::string, 3>& names, std::string& error);

// Which of a city's values its row in a table holds (records/CityRecord.h).
using Quelmor::StoredValues;

// What a host receives when the user confirms the city at once in the manager, showing the table
// of source: the city's id and names, JD and WD in radians, the parameters of its row (a reset
// row when it has none; the record's defaults where the row holds no value) and DataSource;
// stored, when given, says which values the row holds. False when no city has that id, or a cell
// of its row does not read as its column's type.
bool ConfirmedRecordOf(long cityId, int source, CVODiduvorData& record, std::string& error,
                       StoredValues* stored = nullptr);

}  // namespace host
