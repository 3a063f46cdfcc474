#pragma once
// The weather parameter columns: one line each in WeatherColumns.cpp says a column's name (the
// table column and the CVODiduvorData member of the same name), its member and type, its unit in
// the record and in the table, its default, its row in the parameter grid (or none), the range
// the city editor accepts where it checks one, a plausible physical range and its meaning.
//
// Everything that lists the columns is derived from that table: the weather record's row mapping,
// the tables' schema, CVODiduvorData::Init, the parameter grid, the copy into a host's record and
// the host's CSV and JSON. CId, the key of a weather row, is not a parameter and not listed.

#include <optional>
#include <span>
#include <string_view>

#include "zovo/VODiduvorData.h"

namespace Quelmor {

// A value's unit in the record. Two units are stored in other units: Pa as hPa, fractions as
// percent; the others are stored as they are.
enum class WeatherUnit {
  Pascal,
  Fraction,  // 0 to 1
  Celsius,
  MetresPerSecond,
  Degrees,   // signed: east and north positive
  Grade,     // the atmospheric clearness grade
  ZoneCode,  // a building climate zone, CVODiduvorData::DistrictCodeToStr gives its text
  Factor,    // 0 to 1
};

struct WeatherUnitInfo {
  const char* recordUnit;
  const char* tableUnit;
  double recordToTable;  // table value = record value × recordToTable
  double tableToRecord;  // record value = table value × tableToRecord
};
WeatherUnitInfo UnitInfo(WeatherUnit unit);

// The categories of the parameter grid, in display order.
enum class WeatherGridCategory { None, Location, Coordinates, Summer, Winter, Ground, Infiltration };

struct WeatherGridPlace {
  WeatherGridCategory category = WeatherGridCategory::None;
  int row = 0;                // position within the category, from 0
  const char* caption = nullptr;
};

// A closed range: low ≤ value ≤ high.
struct WeatherRange {
  double low;
  double high;
  bool Contains(double value) const { return value >= low && value <= high; }  // false for NaN
};

struct WeatherColumn {
  const char* name = "";
  double CVODiduvorData::*real = nullptr;  // the member of a real column
  int CVODiduvorData::*integer = nullptr;  // the member of an integer column (a code or a grade)
  WeatherUnit unit = WeatherUnit::Celsius;  // in the record
  double defaultValue = 0.0;               // what Init sets, in the record's unit
  WeatherGridPlace grid;                   // category None: the column is in neither grid
  // What the city editor accepts, in the record's unit, and what it says otherwise.
  std::optional<WeatherRange> editorRange;
  const char* editorMessage = nullptr;
  // The range a real value lies in, in the table's unit; not checked yet.
  std::optional<WeatherRange> plausibleRange;
  const char* meaning = "";  // one line, for the docs

  bool IsInteger() const { return integer != nullptr; }
  bool InGrid() const { return grid.category != WeatherGridCategory::None; }
  WeatherUnitInfo Units() const { return UnitInfo(unit); }

  constexpr WeatherColumn CheckedByEditor(WeatherRange range, const char* message) const {
    WeatherColumn checked = *this;
    checked.editorRange = range;
    checked.editorMessage = message;
    return checked;
  }
};

// The columns in the order of the row mapping, which is the order of the tables' columns after
// ID and CId.
std::span<const WeatherColumn> WeatherColumns();
// The same columns in the order of their members in CVODiduvorData.
std::span<const WeatherColumn* const> WeatherColumnsInFieldOrder();
// The column of that name, ignoring case as the record store does; null when there is none.
const WeatherColumn* FindWeatherColumn(std::string_view name);

// A column's value in the record's unit, and in the table's.
double RecordValue(const CVODiduvorData& record, const WeatherColumn& column);
double TableValue(const CVODiduvorData& record, const WeatherColumn& column);
// Integer columns take the value's whole part.
void SetRecordValue(CVODiduvorData& record, const WeatherColumn& column, double value);
void SetFromTableValue(CVODiduvorData& record, const WeatherColumn& column, double tableValue);

// Every column to its default; CId, the names, DataSource and DjLfStCxXz are left alone.
void ResetWeatherColumns(CVODiduvorData& record);
// Every column of from into to; nothing else.
void CopyWeatherColumns(const CVODiduvorData& from, CVODiduvorData& to);

}  // namespace Quelmor
