#pragma once
// The catalogue as CSV: a header of Country, Province, City, then any weather columns by their
// table column names (DistrictCode as the climate-zone text), values in the table's units
// (pressures hPa, relative humidities percent). Reading checks the whole text before anything is
// stored; an empty cell means the file gives no value for that column.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/WeatherColumns.h"

namespace host {

struct WeatherCsvValue {
  const WeatherColumn* column = nullptr;
  double tableValue = 0.0;  // in the table's units; a climate zone as its code
};

struct WeatherCsvRow {
  std::size_t line = 0;  // 1-based line of the file
  std::string country;
  std::string province;
  std::string city;
  std::vector<WeatherCsvValue> values;  // only the cells that hold a value
};

struct WeatherCsvError {
  std::size_t line = 0;
  std::size_t column = 0;  // 1-based; 0 when the error is about the whole line
  std::string columnName;  // the header's name of that column, when known
  std::string message;

  // "line 5, column 9 (XjDqy): …"
  std::string Text() const;
};

// Reads UTF-8 CSV text. False with the first error when the text is not such a file.
bool ReadWeatherCsv(std::string_view text, std::vector<WeatherCsvRow>& rows, WeatherCsvError& error);

// The header export writes: Country, Province, City, DistrictCode, then the other weather columns.
std::vector<std::string> WeatherCsvHeader();

}  // namespace host
