#pragma once
// What compare shows of each weather column: the column and its unit in the table, from the one
// table of the weather columns (zovo/WeatherColumns.h).

#include <span>

#include "host/WeatherColumns.h"

namespace host {

struct ComparedColumn {
  const WeatherColumn* column;
  const char* unit;  // the table's unit ("hPa", "percent", "°C", …); "" for the climate zone
};

// Every weather column, in the order of the record's fields.
std::span<const ComparedColumn> ComparedColumns();

}  // namespace host
