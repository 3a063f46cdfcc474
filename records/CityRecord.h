#pragma once
// A city's record as a host receives it, read straight from the catalogue: the city by its names,
// and the record the manager hands out when the user confirms that city at once, with which of
// its values the stored row holds. The host command's show and compare and the C interface read
// records through these.

#include <array>
#include <string>

#include "records/Export.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// The city's id by its three names (byte-wise, as the tree compares them); 0 when there is no
// such city (error then says which level is missing), -1 when a look-up failed (error says why).
VODIDUVOR_API long FindCityIdByNames(const std::array<std::string, 3>& names, std::string& error);

// Which of a city's values its row in a table holds.
struct StoredValues {
  bool hasRow = false;        // the city has a row in the table
  WeatherColumnSet missing;   // columns without a value (every column without a row)
};

// How ReadConfirmedRecord ended.
enum class CityRecordRead { Read, NoSuchCity, Failed };

// What a host receives when the user confirms the city at once in the manager, showing the table
// of source (0 design code, else handbook): the city's id and names, JD and WD in signed radians,
// the parameters of its row in the record's units (a reset row when it has none; the record's
// defaults where the row holds no value) and DataSource; stored, when given, says which values
// the row holds. NoSuchCity when no city has that id; Failed when a query failed or a cell of the
// row does not read as its column's type. error is one line either way.
VODIDUVOR_API CityRecordRead ReadConfirmedRecord(long cityId, int source, CVODiduvorData& record,
                                                 std::string& error, StoredValues* stored = nullptr);

}  // namespace Quelmor
