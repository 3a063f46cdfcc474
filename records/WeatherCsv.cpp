#include "records/WeatherCsv.h"

#include <algorithm>
#include <optional>

#include "afx/afxstr.h"
#include "records/Csv.h"
#include "records/MessageText.h"
#include "records/StrictNumber.h"
#include "records/WeatherValueChecks.h"

namespace Quelmor {
namespace {

enum class NameField { Country, Province, City };
constexpr const char* kNameColumns[] = {"Country", "Province", "City"};

// What one header column holds.
struct HeaderColumn {
  std::string name;
  std::optional<NameField> nameField;
  const WeatherColumn* weather = nullptr;
};

std::string ClimateZoneList() {
  std::string list;
  for (int code = CVODiduvorData::kDistrictSevereColdA; code <= CVODiduvorData::kDistrictHotSummerWarmWinter; ++code) {
    if (!list.empty()) list += ", ";
    list += CVODiduvorData::DistrictCodeToStr(code).str();
  }
  return list;
}

bool AllEmpty(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(), [](const std::string& f) { return f.empty(); });
}

}  // namespace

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
      refused.push_back({line, column, column > 0 ? finding.column->name : "", finding.text});
    } else {
      // At the first of the two columns; the message names both.
      warnings.push_back({line, fileColumnOf ? fileColumnOf(*finding.column) : 0, "", finding.text});
    }
  }
}

bool ReadWeatherCsv(std::string_view text, std::vector<WeatherCsvRow>& rows, WeatherCsvError& error,
                    std::vector<WeatherCsvMessage>* warnings) {
  rows.clear();
  if (warnings) warnings->clear();
  std::vector<CsvRecord> records;
  CsvError csvError;
  if (!ParseCsv(text, records, csvError)) {
    error = {csvError.line, csvError.column, "", csvError.message};
    return false;
  }
  records.erase(std::remove_if(records.begin(), records.end(), AllEmpty), records.end());
  if (records.empty()) {
    error = {1, 0, "", "the file is empty; it needs a header line with Country, Province and City"};
    return false;
  }

  const CsvRecord& header = records.front();
  std::vector<HeaderColumn> columns;
  int nameColumnIndex[3] = {-1, -1, -1};
  std::size_t fileColumnOf[kWeatherColumnCount] = {};
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    HeaderColumn column;
    column.name = header.fields[k];
    for (int f = 0; f < 3; ++f)
      if (AfxEqualNoCase(column.name, kNameColumns[f])) column.nameField = static_cast<NameField>(f);
    if (!column.nameField) column.weather = FindWeatherColumn(column.name);
    if (!column.nameField && !column.weather) {
      error = {header.line, k + 1, "",
               column.name.empty() ? "the header has an empty column name"
                                   : QuotedForMessage(column.name) + " is not a column of the weather tables"};
      return false;
    }
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const bool same = (column.nameField && columns[j].nameField == column.nameField) ||
                        (column.weather && columns[j].weather == column.weather);
      if (same) {
        error = {header.line, k + 1, column.name, "the column is already column " + std::to_string(j + 1)};
        return false;
      }
    }
    if (column.nameField) nameColumnIndex[static_cast<int>(*column.nameField)] = static_cast<int>(k);
    if (column.weather) fileColumnOf[WeatherColumnIndex(*column.weather)] = k + 1;
    columns.push_back(std::move(column));
  }
  for (int f = 0; f < 3; ++f) {
    if (nameColumnIndex[f] < 0) {
      error = {header.line, 0, "", std::string("the header has no ") + kNameColumns[f] + " column"};
      return false;
    }
  }
  const auto columnOf = [&fileColumnOf](const WeatherColumn& column) { return fileColumnOf[WeatherColumnIndex(column)]; };

  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.fields.size() != columns.size()) {
      const std::size_t column = std::min(record.fields.size(), columns.size()) + 1;
      error = {record.line, column, "",
               "the line has " + std::to_string(record.fields.size()) + " fields, the header " +
                   std::to_string(columns.size())};
      return false;
    }
    WeatherCsvRow row;
    row.line = record.line;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const HeaderColumn& column = columns[k];
      const std::string& field = record.fields[k];
      if (column.nameField) {
        // The city editor's rule: the name as stored has no blanks around it, and is not empty.
        CString name(field);
        name.Trim();
        if (name.IsEmpty()) {
          error = {record.line, k + 1, column.name, field.empty() ? "the name is empty" : "the name is only blanks"};
          return false;
        }
        switch (*column.nameField) {
          case NameField::Country: row.country = name.str(); break;
          case NameField::Province: row.province = name.str(); break;
          case NameField::City: row.city = name.str(); break;
        }
        continue;
      }
      if (field.empty()) continue;  // no value in the source
      WeatherCsvValue value;
      value.column = column.weather;
      value.fileColumn = k + 1;
      switch (CsvKindOf(*column.weather)) {
        case CsvValueKind::Real:
          if (!ParseStrictDouble(field, value.tableValue)) {
            error = {record.line, k + 1, column.name, QuotedForMessage(field) + " is not a number"};
            return false;
          }
          break;
        case CsvValueKind::Integer: {
          int number = 0;
          if (!ParseStrictInt(field, number)) {
            error = {record.line, k + 1, column.name, QuotedForMessage(field) + " is not a whole number"};
            return false;
          }
          value.tableValue = number;
          break;
        }
        case CsvValueKind::ClimateZoneText: {
          const int code = CVODiduvorData::StrToDistrictCode(field.c_str());
          if (code == 0) {
            error = {record.line, k + 1, column.name,
                     QuotedForMessage(field) + " is not a climate zone (" + ClimateZoneList() + ")"};
            return false;
          }
          value.tableValue = code;
          break;
        }
      }
      row.values.push_back(value);
    }

    CVODiduvorData checked;
    row.ApplyTo(checked);
    std::vector<WeatherCsvMessage> refused, found;
    CheckWeatherValuesAt(checked, row.Given(), row.line, columnOf, refused, found);
    if (!refused.empty()) {
      error = refused.front();
      return false;
    }
    if (warnings) warnings->insert(warnings->end(), found.begin(), found.end());
    rows.push_back(std::move(row));
  }
  return true;
}

std::vector<std::string> WeatherCsvHeader() {
  std::vector<std::string> header = {"Country", "Province", "City", "DistrictCode"};
  for (const WeatherColumn* column : WeatherColumnsInFieldOrder())
    if (CsvKindOf(*column) != CsvValueKind::ClimateZoneText) header.emplace_back(column->name);
  return header;
}

}  // namespace Quelmor
