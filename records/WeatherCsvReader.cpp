#include "records/WeatherCsvReader.h"

#include <algorithm>

#include "afx/afxstr.h"
#include "records/MessageText.h"
#include "records/NameText.h"
#include "records/StrictNumber.h"

namespace Quelmor {
namespace {

enum class NameField { Country, Province, City };
constexpr const char* kNameColumns[] = {"Country", "Province", "City"};

// Text read after a CSV error to find the place it names (a quoted field may run on).
constexpr std::size_t kTextAfterCsvError = 1 << 20;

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

// What one header column holds.
struct WeatherCsvReader::HeaderColumn {
  std::string name;
  std::optional<NameField> nameField;
  const WeatherColumn* weather = nullptr;
};

WeatherCsvReader::WeatherCsvReader(CsvReader& csv, ValueChecks checks) : m_csv(csv), m_checks(checks) {}

WeatherCsvReader::~WeatherCsvReader() = default;

TextPlace WeatherCsvReader::PlaceInRecord(std::size_t line, std::size_t column) const {
  return CsvFieldPlace(m_csv.RecordText(), line, column);
}

int WeatherCsvReader::Fail(WeatherCsvError error) {
  CsvError csvError;
  int read = 0;
  while ((read = m_csv.Next(m_record, csvError)) == 1) {
  }
  if (read < 0) {
    error = {csvError.line, csvError.column, "", csvError.message, {}};
    error.place = CsvFieldPlace(m_csv.TextFromLine(csvError.line, kTextAfterCsvError), csvError.line, csvError.column);
  }
  m_failure = std::move(error);
  return -1;
}

int WeatherCsvReader::Next(WeatherCsvRow& row, WeatherCsvError& error, std::vector<WeatherCsvMessage>* warnings) {
  if (m_failure) {
    error = *m_failure;
    return -1;
  }
  CsvRecord& record = m_record;
  CsvError csvError;
  for (;;) {
    const int read = m_csv.Next(record, csvError);
    if (read < 0) {
      WeatherCsvError failure{csvError.line, csvError.column, "", csvError.message, {}};
      failure.place = CsvFieldPlace(m_csv.TextFromLine(csvError.line, kTextAfterCsvError), csvError.line, csvError.column);
      m_failure = failure;
      error = failure;
      return -1;
    }
    if (read == 0) {
      if (m_bHeaderRead) return 0;
      WeatherCsvError failure{1, 0, "", "the file is empty; it needs a header line with Country, Province and City", {}};
      m_failure = failure;
      error = failure;
      return -1;
    }
    if (AllEmpty(record)) continue;
    if (!m_bHeaderRead) {
      m_bHeaderRead = true;
      WeatherCsvError failure;
      if (!ReadHeader(record, failure)) {
        const int failed = Fail(std::move(failure));
        error = *m_failure;
        return failed;
      }
      continue;
    }
    WeatherCsvError failure;
    if (!ReadRow(record, row, failure, warnings)) {
      const int failed = Fail(std::move(failure));
      error = *m_failure;
      return failed;
    }
    return 1;
  }
}

bool WeatherCsvReader::ReadHeader(const CsvRecord& header, WeatherCsvError& error) {
  int nameColumnIndex[3] = {-1, -1, -1};
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    HeaderColumn column;
    column.name = header.fields[k];
    for (int f = 0; f < 3; ++f)
      if (AfxEqualNoCase(column.name, kNameColumns[f])) column.nameField = static_cast<NameField>(f);
    if (!column.nameField) column.weather = FindWeatherColumn(column.name);
    if (!column.nameField && !column.weather) {
      std::string message = column.name.empty() ? "the header has an empty column name"
                                                : QuotedForMessage(column.name) + " is not a column of the weather tables";
      // A spreadsheet saved with semicolons (as where the decimal point is a comma) has one long column.
      for (const char separator : {';', '\t'}) {
        if (column.name.find(separator) == std::string::npos) continue;
        message += std::string("; the fields seem to be separated by ") + (separator == ';' ? "\";\"" : "tabs") +
                   ", where the file needs commas (save it as CSV, comma-separated, with . as the decimal point)";
        break;
      }
      error = {header.line, k + 1, "", std::move(message), {}};
      error.place = PlaceInRecord(header.line, k + 1);
      return false;
    }
    for (std::size_t j = 0; j < m_columns.size(); ++j) {
      const bool same = (column.nameField && m_columns[j].nameField == column.nameField) ||
                        (column.weather && m_columns[j].weather == column.weather);
      if (same) {
        error = {header.line, k + 1, column.name, "the column is already column " + std::to_string(j + 1), {}};
        error.place = PlaceInRecord(header.line, k + 1);
        return false;
      }
    }
    if (column.nameField) nameColumnIndex[static_cast<int>(*column.nameField)] = static_cast<int>(k);
    if (column.weather) m_fileColumnOf[WeatherColumnIndex(*column.weather)] = k + 1;
    m_columns.push_back(std::move(column));
  }
  for (int f = 0; f < 3; ++f) {
    if (nameColumnIndex[f] < 0) {
      error = {header.line, 0, "", std::string("the header has no ") + kNameColumns[f] + " column", {}};
      error.place = PlaceInRecord(header.line, 0);
      return false;
    }
  }
  return true;
}

bool WeatherCsvReader::ReadRow(const CsvRecord& record, WeatherCsvRow& row, WeatherCsvError& error,
                               std::vector<WeatherCsvMessage>* warnings) {
  const auto fail = [&](std::size_t column, std::string columnName, std::string message) {
    error = {record.line, column, std::move(columnName), std::move(message), {}};
    error.place = PlaceInRecord(record.line, column);
    return false;
  };
  if (record.fields.size() != m_columns.size()) {
    const std::size_t column = std::min(record.fields.size(), m_columns.size()) + 1;
    return fail(column, "",
                "the line has " + std::to_string(record.fields.size()) + " fields, the header " +
                    std::to_string(m_columns.size()));
  }
  row = {};
  row.line = record.line;
  for (std::size_t k = 0; k < m_columns.size(); ++k) {
    const HeaderColumn& column = m_columns[k];
    const std::string& field = record.fields[k];
    if (column.nameField) {
      // The city editor's rule: the name as stored has no blanks around it, and is not empty.
      const std::string_view name = TrimmedName(field);
      if (name.empty()) return fail(k + 1, column.name, field.empty() ? "the name is empty" : "the name is only blanks");
      // A name is one line of text: its place is that of the character.
      if (const std::optional<NameFault> fault = FindNameFault(name)) {
        fail(k + 1, column.name,
             "the name holds " + NameFaultCharacter(*fault) + " at character " + std::to_string(fault->character) +
                 "; a name is one line of text without control characters");
        const std::size_t offset = static_cast<std::size_t>(name.data() - field.data()) + fault->offset;
        error.place = CsvValuePlace(m_csv.RecordText(), record.line, k + 1, offset);
        return false;
      }
      switch (*column.nameField) {
        case NameField::Country: row.country = name; break;
        case NameField::Province: row.province = name; break;
        case NameField::City: row.city = name; break;
      }
      continue;
    }
    if (field.empty()) continue;  // no value in the source
    WeatherCsvValue value;
    value.column = column.weather;
    value.fileColumn = k + 1;
    switch (CsvKindOf(*column.weather)) {
      case CsvValueKind::Real:
        if (!ParseStrictDouble(field, value.tableValue))
          return fail(k + 1, column.name, QuotedForMessage(field) + " is not a number");
        break;
      case CsvValueKind::Integer: {
        int number = 0;
        if (!ParseStrictInt(field, number))
          return fail(k + 1, column.name, QuotedForMessage(field) + " is not a whole number");
        value.tableValue = number;
        break;
      }
      case CsvValueKind::ClimateZoneText: {
        const int code = CVODiduvorData::StrToDistrictCode(field.c_str());
        if (code == 0)
          return fail(k + 1, column.name, QuotedForMessage(field) + " is not a climate zone (" + ClimateZoneList() + ")");
        value.tableValue = code;
        break;
      }
    }
    row.values.push_back(value);
  }

  if (m_checks == ValueChecks::AlreadyDone) return true;
  CVODiduvorData checked;
  row.ApplyTo(checked);
  std::vector<WeatherCsvMessage> refused, found;
  const auto columnOf = [this](const WeatherColumn& column) { return m_fileColumnOf[WeatherColumnIndex(column)]; };
  CheckWeatherValuesAt(checked, row.Given(), row.line, columnOf, refused, found);
  if (!refused.empty()) {
    error = refused.front();
    error.place = PlaceInRecord(error.line, error.column);
    return false;
  }
  if (warnings) {
    for (WeatherCsvMessage& warning : found) {
      warning.place = PlaceInRecord(warning.line, warning.column);
      warnings->push_back(std::move(warning));
    }
  }
  return true;
}

}  // namespace Quelmor
