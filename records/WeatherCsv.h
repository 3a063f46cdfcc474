#pragma once
// The catalogue as CSV: a header of Country, Province, City, then any weather columns by their
// table column names (DistrictCode as the climate-zone text), values in the table's units
// (pressures hPa, relative humidities percent). Reading checks the whole text before anything is
// stored: the names by the city editor's rule (blanks around a name are dropped, a name of
// blanks only is refused), the numbers strictly, and the values as every way into the tables
// checks them (records/WeatherValueChecks.h). An empty cell means the file gives no value for
// that column; a line whose cells are all empty (a spreadsheet's trailing ",,,") is passed over.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Csv.h"
#include "records/Export.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// How a file writes a column's value: a number, a whole number, or a climate zone's text.
enum class CsvValueKind { Real, Integer, ClimateZoneText };
VODIDUVOR_API CsvValueKind CsvKindOf(const WeatherColumn& column);

struct WeatherCsvValue {
  const WeatherColumn* column = nullptr;
  double tableValue = 0.0;  // in the table's units; a climate zone as its code
  std::size_t fileColumn = 0;  // 1-based column of the file that gave it
};

struct VODIDUVOR_API WeatherCsvRow {
  std::size_t line = 0;  // 1-based line of the file
  std::string country;   // names without blanks around them
  std::string province;
  std::string city;
  std::vector<WeatherCsvValue> values;  // only the cells that hold a value

  // The columns of values.
  WeatherColumnSet Given() const;
  // A record with values over the record's defaults (record units).
  void ApplyTo(CVODiduvorData& record) const;
};

// A message about a place in a file.
struct VODIDUVOR_API WeatherCsvMessage {
  std::size_t line = 0;
  std::size_t column = 0;  // 1-based; 0 when the message is about the whole line
  std::string columnName;  // the header's name of that column, when known
  std::string message;
  // Where in the text the message points, in characters; set by records/WeatherCsvReader.h.
  TextPlace place;

  // "line 5, column 9 (XjDqy): …", or "line 5: …"
  std::string Text() const;
};
using WeatherCsvError = WeatherCsvMessage;

// The values of a record from a file, checked as every way into the tables checks them: given
// holds the columns the file gave, line is the record's line, fileColumnOf the file's column of a
// weather column (0 when unknown). Refusals come back in refused (at the value's column), warnings
// in warnings (at the first of the two columns, which the message names).
VODIDUVOR_API void CheckWeatherValuesAt(const CVODiduvorData& record, const WeatherColumnSet& given, std::size_t line,
                                        const std::function<std::size_t(const WeatherColumn&)>& fileColumnOf,
                                        std::vector<WeatherCsvMessage>& refused,
                                        std::vector<WeatherCsvMessage>& warnings);

// Reads UTF-8 CSV text held whole (records/WeatherCsvReader.h reads a row at a time). False with the first error when the text is not such a file, or one of
// its values is refused; warnings (may be null) receives the contradictions found, in file order.
VODIDUVOR_API bool ReadWeatherCsv(std::string_view text, std::vector<WeatherCsvRow>& rows, WeatherCsvError& error,
                                  std::vector<WeatherCsvMessage>* warnings = nullptr);

// The header export writes: Country, Province, City, DistrictCode, then the other weather columns.
VODIDUVOR_API std::vector<std::string> WeatherCsvHeader();

}  // namespace Quelmor
