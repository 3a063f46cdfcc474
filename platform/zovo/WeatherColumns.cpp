/*
 * Holds one compile-time table that ties a weather parameter's name to its member of the record,
 * its unit, default, grid place and ranges. Real, Integer and Correction build the rows; the
 * functions below reach a record's value through the row's member pointer, so reset, copy and
 * conversion are plain loops or lookups with no code per parameter. UnitInfo supplies the factors
 * between record and table units. A column is identified by its address inside the table, so
 * callers should pass on references or pointers to the rows, not copies.
 */
#include "zovo/WeatherColumns.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "afx/afxstr.h"

namespace Quelmor {

// Returns a changed copy, so it can be chained onto a row while the table is being built as a
// constant. Only the message pointer is kept, so the text must outlive the column, as a literal
// does.
constexpr WeatherColumn WeatherColumn::CheckedByEditor(WeatherRange range, const char* message) const {
  WeatherColumn checked = *this;
  checked.editorRange = range;
  checked.editorMessage = message;
  return checked;
}

namespace {

using D = CVODiduvorData;
using U = WeatherUnit;
using G = WeatherGridCategory;

// Plausible ranges, in the table's units (hPa, percent).
constexpr WeatherRange kLongitude{-180.0, 180.0};
constexpr WeatherRange kLatitude{-90.0, 90.0};
// In hPa, although the record holds Pa: a record value of 101325 is tested as 1013.25.
constexpr WeatherRange kPressure{300.0, 1100.0};
constexpr WeatherRange kTemperature{-70.0, 60.0};
// In percent, although the record holds fractions: 0.65 in the record is tested as 65.
constexpr WeatherRange kHumidity{0.0, 100.0};
constexpr WeatherRange kFactor{0.0, 1.0};
constexpr WeatherRange kWindSpeed{0.0, 60.0};       // a mean wind speed, m/s
// A difference between temperatures, so it starts at 0 and cannot share kTemperature.
constexpr WeatherRange kDailyRange{0.0, 50.0};      // °C
// The default category is None, which makes InGrid() false; such a column is still reset, copied
// and found by name.
constexpr WeatherGridPlace kNoRow{};

// Leaves integer null and defaultValue 0. The accessors choose the type by testing real, so a row
// must set exactly one of the two member pointers.
constexpr WeatherColumn Real(const char* name, double D::*member, U unit, WeatherGridPlace grid,
                             std::optional<WeatherRange> plausible, const char* meaning) {
  WeatherColumn column{};
  column.name = name;
  column.real = member;
  column.unit = unit;
  column.grid = grid;
  column.plausibleRange = plausible;
  column.meaning = meaning;
  return column;
}

// Leaves real null, which sends the accessors to the int member, and sets no plausible range. The
// default travels as a double and is cast back to int on reset.
constexpr WeatherColumn Integer(const char* name, int D::*member, U unit, double defaultValue,
                                WeatherGridPlace grid, const char* meaning) {
  WeatherColumn column{};
  column.name = name;
  column.integer = member;
  column.unit = unit;
  column.defaultValue = defaultValue;
  column.grid = grid;
  column.meaning = meaning;
  return column;
}

// A winter infiltration correction: a factor the editor accepts from 0 to 1 (the message of the
// south-east one reads "东南北" in the host's text, and stays so).
constexpr WeatherColumn Correction(const char* name, double D::*member, int row, const char* caption,
                                   const char* message, const char* meaning) {
  // The same range serves as plausible range (table unit) and editor range (record unit); that
  // holds because a Factor converts by 1.
  return Real(name, member, U::Factor, {G::Infiltration, row, caption}, kFactor, meaning)
      .CheckedByEditor(kFactor, message);
}

// In the order of the row mapping; the grid places give the order of the grid.
constexpr std::array<WeatherColumn, 32> kColumns = {{
    Integer("DistrictCode", &D::DistrictCode, U::ZoneCode, CVODiduvorData::kDistrictSevereColdA,
            {G::Location, 3, "建筑气候分区"}, "building climate zone, 1 to 5"),
    Real("WD", &D::WD, U::Degrees, {G::Coordinates, 3, "纬度"}, kLatitude, "latitude, north positive"),
    Real("JD", &D::JD, U::Degrees, {G::Coordinates, 1, "经度"}, kLongitude, "longitude, east positive"),
    Real("DjDqy", &D::DjDqy, U::Pascal, {G::Winter, 0, "冬季大气压(Pa)"}, kPressure, "winter atmospheric pressure"),
    Real("XjDqy", &D::XjDqy, U::Pascal, {G::Summer, 0, "夏季大气压(Pa)"}, kPressure, "summer atmospheric pressure"),
    Real("DjCnSwGqWd", &D::DjCnSwGqWd, U::Celsius, {G::Winter, 1, "冬季室外供暖计算干球温度(℃)"}, kTemperature,
         "winter outdoor design dry-bulb temperature for heating"),
    Real("DjKtSwGqWd", &D::DjKtSwGqWd, U::Celsius, {G::Winter, 3, "冬季室外空调计算干球温度(℃)"}, kTemperature,
         "winter outdoor design dry-bulb temperature for air conditioning"),
    Real("XjKtSwGqWd", &D::XjKtSwGqWd, U::Celsius, {G::Summer, 1, "空调室外干球温度(℃)"}, kTemperature,
         "summer outdoor dry-bulb temperature for air conditioning"),
    Real("XjKtRPjWd", &D::XjKtRPjWd, U::Celsius, {G::Summer, 4, "空调室外日平均温度(℃)"}, kTemperature,
         "summer outdoor daily mean temperature for air conditioning"),
    Real("XjJsRJC", &D::XjJsRJC, U::Celsius, kNoRow, kDailyRange, "summer design daily temperature range"),
    Real("XjKtSwSqWd", &D::XjKtSwSqWd, U::Celsius, {G::Summer, 3, "空调室外湿球温度(℃)"}, kTemperature,
         "summer outdoor wet-bulb temperature for air conditioning"),
    Real("ZlYPjXdSd", &D::ZlYPjXdSd, U::Fraction, {G::Winter, 4, "空调相对湿度(0.*)"}, kHumidity,
         "mean relative humidity of the coldest month (the winter air-conditioning relative humidity)"),
    Real("ZRYPjXdSd", &D::ZRYPjXdSd, U::Fraction, kNoRow, kHumidity, "mean relative humidity of the hottest month"),
    Real("DjSwZdFxPjFs", &D::DjSwZdFxPjFs, U::MetresPerSecond, {G::Winter, 6, "最多风向平均风速(m/s)"}, kWindSpeed,
         "winter mean wind speed of the most frequent wind direction"),
    Real("XjSwPjFs", &D::XjSwPjFs, U::MetresPerSecond, {G::Summer, 6, "室外平均风速(m/s)"}, kWindSpeed,
         "summer mean outdoor wind speed"),
    Integer("XjKtDqTmDDj", &D::XjKtDqTmDDj, U::Grade, 0, {G::Summer, 7, "大气透明度等级"},
            "atmospheric clearness grade"),
    Real("XjTfSwGqWd", &D::XjTfSwGqWd, U::Celsius, {G::Summer, 2, "通风室外干球温度(℃)"}, kTemperature,
         "summer outdoor dry-bulb temperature for ventilation"),
    Real("XjTfSwXdSd", &D::XjTfSwXdSd, U::Fraction, {G::Summer, 5, "通风室外相对湿度(0.*)"}, kHumidity,
         "summer outdoor relative humidity for ventilation"),
    Real("DjTfSwGqWd", &D::DjTfSwGqWd, U::Celsius, {G::Winter, 2, "冬季通风计算温度(℃)"}, kTemperature,
         "winter outdoor design temperature for ventilation"),
    Real("DjKtSwXdSd", &D::DjKtSwXdSd, U::Fraction, kNoRow, kHumidity,
         "winter outdoor relative humidity for air conditioning"),
    Real("DjSwPjFs", &D::DjSwPjFs, U::MetresPerSecond, {G::Winter, 5, "室外平均风速(m/s)"}, kWindSpeed,
         "winter mean outdoor wind speed"),
    Correction("DjLfStCxXz_N", &D::DjLfStCxXz_N, 0, "北", "(冬季冷风渗透朝向修正)北范围为0~1！",
               "winter cold-air infiltration correction, north"),
    Correction("DjLfStCxXz_NE", &D::DjLfStCxXz_NE, 1, "东北", "(冬季冷风渗透朝向修正)东北范围为0~1！",
               "winter cold-air infiltration correction, north-east"),
    Correction("DjLfStCxXz_E", &D::DjLfStCxXz_E, 2, "东", "(冬季冷风渗透朝向修正)东范围为0~1！",
               "winter cold-air infiltration correction, east"),
    Correction("DjLfStCxXz_SE", &D::DjLfStCxXz_SE, 3, "东南", "(冬季冷风渗透朝向修正)东南北范围为0~1！",
               "winter cold-air infiltration correction, south-east"),
    Correction("DjLfStCxXz_S", &D::DjLfStCxXz_S, 4, "南", "(冬季冷风渗透朝向修正)南范围为0~1！",
               "winter cold-air infiltration correction, south"),
    Correction("DjLfStCxXz_SW", &D::DjLfStCxXz_SW, 5, "西南", "(冬季冷风渗透朝向修正)西南范围为0~1！",
               "winter cold-air infiltration correction, south-west"),
    Correction("DjLfStCxXz_W", &D::DjLfStCxXz_W, 6, "西", "(冬季冷风渗透朝向修正)西范围为0~1！",
               "winter cold-air infiltration correction, west"),
    Correction("DjLfStCxXz_NW", &D::DjLfStCxXz_NW, 7, "西北", "(冬季冷风渗透朝向修正)西北范围为0~1！",
               "winter cold-air infiltration correction, north-west"),
    Real("DBMNPJWD", &D::DBMNPJWD, U::Celsius, {G::Ground, 0, "地表面年平均温度(℃)"}, kTemperature,
         "annual mean ground-surface temperature"),
    Real("DBMZRYPJWD", &D::DBMZRYPJWD, U::Celsius, {G::Ground, 2, "地表面最热月平均温度(℃)"}, kTemperature,
         "hottest-month mean ground-surface temperature"),
    Real("DBMZLYPJWD", &D::DBMZLYPJWD, U::Celsius, {G::Ground, 1, "地表面最冷月平均温度(℃)"}, kTemperature,
         "coldest-month mean ground-surface temperature"),
}};

// WeatherColumnSet has one bit per table position, so the table and the constant must grow
// together.
static_assert(kColumns.size() == kWeatherColumnCount);

// Where a column's member lies in the record, in bytes.
std::uintptr_t MemberOffset(const WeatherColumn& column) {
  // A member pointer does not reveal its offset, so it is applied to a real object. Constructing
  // the probe runs Init, which reads kColumns; that is a constant and therefore ready at any time.
  static const CVODiduvorData probe;
  const void* member = column.real ? static_cast<const void*>(&(probe.*column.real))
                                   : static_cast<const void*>(&(probe.*column.integer));
  return reinterpret_cast<std::uintptr_t>(member) - reinterpret_cast<std::uintptr_t>(&probe);
}

}  // namespace

// The two factors of a unit are inverses: 101325 Pa × 0.01 gives 1013.25 hPa, and × 100 leads
// back. A new unit needs its own case, or it falls through to the final return with empty names
// and no conversion.
WeatherUnitInfo UnitInfo(WeatherUnit unit) {
  switch (unit) {
    case U::Pascal: return {"Pa", "hPa", 0.01, 100.0};
    case U::Fraction: return {"fraction", "percent", 100.0, 0.01};
    case U::Celsius: return {"°C", "°C", 1.0, 1.0};
    case U::MetresPerSecond: return {"m/s", "m/s", 1.0, 1.0};
    case U::Degrees: return {"degrees", "degrees", 1.0, 1.0};
    case U::Grade: return {"grade", "grade", 1.0, 1.0};
    case U::ZoneCode: return {"code", "code", 1.0, 1.0};
    case U::Factor: return {"factor", "factor", 1.0, 1.0};
  }
  return {"", "", 1.0, 1.0};
}

WeatherList<WeatherColumn> WeatherColumns() { return kColumns; }

// Pointer subtraction, valid only for a reference to a row of kColumns itself; a copied column has
// no position. The row for JD, third in the table, gives 2.
std::size_t WeatherColumnIndex(const WeatherColumn& column) {
  return static_cast<std::size_t>(&column - kColumns.data());
}

// Built on the first call, with the lower column first in each pair. The names must exist in the
// table, since FindWeatherColumn returns null otherwise. The two winter pairs form a chain, air
// conditioning ≤ heating ≤ ventilation: -10, -7, -3 fits, while -5, -7, -3 breaks the first link.
WeatherList<WeatherRelation> WeatherRelations() {
  static const std::array<WeatherRelation, 3> relations = {{
      {FindWeatherColumn("XjKtSwSqWd"), FindWeatherColumn("XjKtSwGqWd"),
       "the summer wet-bulb temperature is above the dry-bulb temperature"},
      {FindWeatherColumn("DjKtSwGqWd"), FindWeatherColumn("DjCnSwGqWd"),
       "the winter air-conditioning temperature is above the heating temperature"},
      {FindWeatherColumn("DjCnSwGqWd"), FindWeatherColumn("DjTfSwGqWd"),
       "the winter ventilation temperature is below the heating temperature"},
  }};
  return relations;
}

// Sorts pointers to the rows once, by member offset, so WeatherColumnIndex still works on the
// results. DistrictCode is first in the table but comes at index 28 here, because 28 of the other
// columns' members are declared before it.
WeatherList<const WeatherColumn*> WeatherColumnsInFieldOrder() {
  static const std::array<const WeatherColumn*, kColumns.size()> ordered = [] {
    std::array<const WeatherColumn*, kColumns.size()> columns{};
    for (std::size_t k = 0; k < kColumns.size(); ++k) columns[k] = &kColumns[k];
    std::sort(columns.begin(), columns.end(),
              [](const WeatherColumn* a, const WeatherColumn* b) { return MemberOffset(*a) < MemberOffset(*b); });
    return columns;
  }();
  return ordered;
}

// A linear search that returns the table's own row, not a copy.
const WeatherColumn* FindWeatherColumn(std::string_view name) {
  for (const WeatherColumn& column : kColumns)
    if (AfxEqualNoCase(column.name, name)) return &column;
  return nullptr;
}

double RecordValue(const CVODiduvorData& record, const WeatherColumn& column) {
  return column.real ? record.*column.real : static_cast<double>(record.*column.integer);
}

double TableValue(const CVODiduvorData& record, const WeatherColumn& column) {
  // The member access binds tighter than the product, so the stored value is what gets scaled: a
  // humidity of 0.65 becomes 65.
  if (column.real) return record.*column.real * column.Units().recordToTable;
  return static_cast<double>(record.*column.integer);
}

// The cast drops the fraction toward zero, so 2.9 becomes 2 and -2.9 becomes -2. For an integer
// column the value must be a number that fits an int, since the cast is undefined otherwise.
void SetRecordValue(CVODiduvorData& record, const WeatherColumn& column, double value) {
  if (column.real) record.*column.real = value;
  else record.*column.integer = static_cast<int>(value);
}

// The reverse of TableValue: 1013.25 hPa is stored as 101325 Pa. Integer columns skip the factor,
// which is 1 for the units they use.
void SetFromTableValue(CVODiduvorData& record, const WeatherColumn& column, double tableValue) {
  if (column.real) record.*column.real = tableValue * column.Units().tableToRecord;
  else record.*column.integer = static_cast<int>(tableValue);
}

// Runs inside the record's constructor through Init, so it must not rely on anything that is
// initialised later than the constant table.
void ResetWeatherColumns(CVODiduvorData& record) {
  for (const WeatherColumn& column : kColumns) SetRecordValue(record, column, column.defaultValue);
}

// Copies by member type without unit conversion or a detour through double. The array DjLfStCxXz
// of the target keeps its old values until FlushDjLfStCxXz is called on it.
void CopyWeatherColumns(const CVODiduvorData& from, CVODiduvorData& to) {
  for (const WeatherColumn& column : kColumns) {
    if (column.real) to.*column.real = from.*column.real;
    else to.*column.integer = from.*column.integer;
  }
}

}  // namespace Quelmor
