#pragma once
// The weather parameter columns: one line each in WeatherColumns.cpp says a column's name (the
// table column and the CVODiduvorData member of the same name), its member and type, its unit in
// the record and in the table, its default, its row in the parameter grid (or none), the range
// the city editor accepts where it checks one, the range every station's value lies in, whether
// the tables may hold no value for it, and its meaning. WeatherRelations() lists the pairs of
// columns whose values are ordered at nearly every station.
//
// Everything that lists the columns is derived from that table: the weather record's row mapping,
// the tables' schema, CVODiduvorData::Init, the parameter grid, the copy into a host's record and
// the host's CSV and JSON. CId, the key of a weather row, is not a parameter and not listed.

#include <bitset>
#include <cstddef>
#include <optional>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <string_view>

#include "zovo/VODiduvorData.h"

namespace Quelmor {

// A read-only view of a fixed array of the table: what std::span<const T> gives, in a form the
// headers a host includes can use as C++17 too.
template <class T>
class WeatherList {
 public:
  constexpr WeatherList() = default;
  constexpr WeatherList(const T* items, std::size_t count) : m_items(items), m_count(count) {}
  template <class Items, class = std::enable_if_t<std::is_convertible_v<
                             decltype(std::data(std::declval<const Items&>())), const T*>>>
  constexpr WeatherList(const Items& items)  // NOLINT: implicit, as a span converts
      : m_items(std::data(items)), m_count(std::size(items)) {}

  constexpr const T* begin() const { return m_items; }
  constexpr const T* end() const { return m_items + m_count; }
  constexpr const T* data() const { return m_items; }
  constexpr std::size_t size() const { return m_count; }
  constexpr bool empty() const { return m_count == 0; }
  constexpr const T& operator[](std::size_t index) const { return m_items[index]; }

 private:
  const T* m_items = nullptr;
  std::size_t m_count = 0;
};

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
  // The range every station's value lies in, in the table's unit: a value outside it is a typing
  // error, and the import refuses it.
  std::optional<WeatherRange> plausibleRange;
  // The tables may hold no value (NULL) here: a source that gives none leaves the column so, and
  // it reads as defaultValue. The tables this version creates accept NULL in such columns.
  bool nullable = true;
  const char* meaning = "";  // one line, for the docs

  bool IsInteger() const { return integer != nullptr; }
  bool InGrid() const { return grid.category != WeatherGridCategory::None; }
  WeatherUnitInfo Units() const { return UnitInfo(unit); }

  // Defined where the table is (WeatherColumns.cpp): its constant evaluation needs C++20.
  constexpr WeatherColumn CheckedByEditor(WeatherRange range, const char* message) const;
};

inline constexpr std::size_t kWeatherColumnCount = 32;
// A set of columns, by their position in WeatherColumns().
using WeatherColumnSet = std::bitset<kWeatherColumnCount>;

// The columns in the order of the row mapping, which is the order of the tables' columns after
// ID and CId.
WeatherList<WeatherColumn> WeatherColumns();
// A column's position in WeatherColumns().
std::size_t WeatherColumnIndex(const WeatherColumn& column);
// The same columns in the order of their members in CVODiduvorData.
WeatherList<const WeatherColumn*> WeatherColumnsInFieldOrder();
// The column of that name, ignoring case as the record store does; null when there is none.
const WeatherColumn* FindWeatherColumn(std::string_view name);

// Two columns whose values are ordered at nearly every station: lower ≤ higher. A row where they
// are not is possible but most likely a typing error (a lost minus sign, two columns swapped).
struct WeatherRelation {
  const WeatherColumn* lower = nullptr;
  const WeatherColumn* higher = nullptr;
  const char* warning = "";  // what is unusual, for a person: "… is above …"
};
WeatherList<WeatherRelation> WeatherRelations();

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
