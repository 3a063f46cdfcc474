#pragma once
// What compare shows of each weather column: the column and its unit in the table. The one place
// where compare learns about the columns.

#include <span>

#include "host/WeatherColumns.h"

namespace host {

struct ComparedColumn {
  const WeatherColumn* column;
  const char* unit;  // the table's unit ("hPa", "%", "°C", "m/s", "°"); "" for grades, factors, codes
};

// Every weather column, in the order of the record's fields.
std::span<const ComparedColumn> ComparedColumns();

}  // namespace host
