#include "records/WeatherCsv.h"

#include "records/CsvReader.h"
#include "records/WeatherCsvReader.h"
#include "records/WeatherValueChecks.h"

namespace Quelmor {

CsvValueKind CsvKindOf(const WeatherColumn& column) {
  if (column.unit == WeatherUnit::ZoneCode) return CsvValueKind::ClimateZoneText;
  return column.IsInteger() ? CsvValueKind::Integer : CsvValueKind::Real;
}

WeatherColumnSet WeatherCsvRow::Given() const {
  WeatherColumnSet given;
  for (const WeatherCsvValue& value : values) given.set(WeatherColumnIndex(*value.column));
  return given;
}

void WeatherCsvRow::ApplyTo(CVODiduvorData& record) const {
  for (const WeatherCsvValue& value : values) SetFromTableValue(record, *value.column, value.tableValue);
}

std::string WeatherCsvMessage::Text() const {
  std::string text = "line " + std::to_string(line);
  if (column > 0) {
    text += ", column " + std::to_string(column);
    if (!columnName.empty()) text += " (" + columnName + ")";
  }
  return text + ": " + message;
}

void CheckWeatherValuesAt(const CVODiduvorData& record, const WeatherColumnSet& given, std::size_t line,
                          const std::function<std::size_t(const WeatherColumn&)>& fileColumnOf,
                          std::vector<WeatherCsvMessage>& refused, std::vector<WeatherCsvMessage>& warnings) {
  for (const WeatherValueFinding& finding : CheckWeatherValues(record, given)) {
    if (finding.Refused()) {
      const std::size_t column = fileColumnOf ? fileColumnOf(*finding.column) : 0;
      refused.push_back({line, column, column > 0 ? finding.column->name : "", finding.text, {}});
    } else {
      // At the first of the two columns; the message names both.
      warnings.push_back({line, fileColumnOf ? fileColumnOf(*finding.column) : 0, "", finding.text, {}});
    }
  }
}

bool ReadWeatherCsv(std::string_view text, std::vector<WeatherCsvRow>& rows, WeatherCsvError& error,
                    std::vector<WeatherCsvMessage>* warnings) {
  rows.clear();
  if (warnings) warnings->clear();
  CsvReader csv(text);
  WeatherCsvReader reader(csv);
  WeatherCsvRow row;
  int read = 0;
  while ((read = reader.Next(row, error, warnings)) == 1) rows.push_back(std::move(row));
  return read == 0;
}

std::vector<std::string> WeatherCsvHeader() {
  std::vector<std::string> header = {"Country", "Province", "City", "DistrictCode"};
  for (const WeatherColumn* column : WeatherColumnsInFieldOrder())
    if (CsvKindOf(*column) != CsvValueKind::ClimateZoneText) header.emplace_back(column->name);
  return header;
}

}  // namespace Quelmor
