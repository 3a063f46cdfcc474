#include "host/WeatherColumns.h"

#include <array>
#include <cctype>

namespace host {
namespace {

using Kind = WeatherColumn::Kind;
using D = CVODiduvorData;

constexpr WeatherColumn Real(const char* name, double D::*field) {
  return {name, Kind::Real, 1.0, 1.0, field, nullptr};
}
constexpr WeatherColumn Pressure(const char* name, double D::*field) {
  return {name, Kind::Real, 100.0, 0.01, field, nullptr};
}
constexpr WeatherColumn Humidity(const char* name, double D::*field) {
  return {name, Kind::Real, 0.01, 100.0, field, nullptr};
}

const std::array<WeatherColumn, 32> kColumns = {{
    Real("JD", &D::JD),
    Real("WD", &D::WD),
    Pressure("XjDqy", &D::XjDqy),
    Real("XjKtSwGqWd", &D::XjKtSwGqWd),
    Real("XjKtSwSqWd", &D::XjKtSwSqWd),
    Real("XjKtRPjWd", &D::XjKtRPjWd),
    Real("XjJsRJC", &D::XjJsRJC),
    Real("XjSwPjFs", &D::XjSwPjFs),
    {"XjKtDqTmDDj", Kind::Integer, 1.0, 1.0, nullptr, &D::XjKtDqTmDDj},
    Humidity("ZRYPjXdSd", &D::ZRYPjXdSd),
    Real("XjTfSwGqWd", &D::XjTfSwGqWd),
    Humidity("XjTfSwXdSd", &D::XjTfSwXdSd),
    Pressure("DjDqy", &D::DjDqy),
    Real("DjCnSwGqWd", &D::DjCnSwGqWd),
    Real("DjKtSwGqWd", &D::DjKtSwGqWd),
    Real("DjSwZdFxPjFs", &D::DjSwZdFxPjFs),
    Humidity("ZlYPjXdSd", &D::ZlYPjXdSd),
    Real("DjTfSwGqWd", &D::DjTfSwGqWd),
    Humidity("DjKtSwXdSd", &D::DjKtSwXdSd),
    Real("DjSwPjFs", &D::DjSwPjFs),
    Real("DjLfStCxXz_N", &D::DjLfStCxXz_N),
    Real("DjLfStCxXz_NE", &D::DjLfStCxXz_NE),
    Real("DjLfStCxXz_E", &D::DjLfStCxXz_E),
    Real("DjLfStCxXz_SE", &D::DjLfStCxXz_SE),
    Real("DjLfStCxXz_S", &D::DjLfStCxXz_S),
    Real("DjLfStCxXz_SW", &D::DjLfStCxXz_SW),
    Real("DjLfStCxXz_W", &D::DjLfStCxXz_W),
    Real("DjLfStCxXz_NW", &D::DjLfStCxXz_NW),
    {"DistrictCode", Kind::DistrictText, 1.0, 1.0, nullptr, &D::DistrictCode},
    Real("DBMNPJWD", &D::DBMNPJWD),
    Real("DBMZRYPJWD", &D::DBMZRYPJWD),
    Real("DBMZLYPJWD", &D::DBMZLYPJWD),
}};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

}  // namespace

std::span<const WeatherColumn> WeatherColumns() { return kColumns; }

const WeatherColumn* FindWeatherColumn(std::string_view name) {
  for (const WeatherColumn& column : WeatherColumns())
    if (SameNameIgnoringCase(column.name, name)) return &column;
  return nullptr;
}

double TableValue(const CVODiduvorData& record, const WeatherColumn& column) {
  if (column.kind == WeatherColumn::Kind::Real) return record.*column.real * column.recordToTable;
  return static_cast<double>(record.*column.integer);
}

void SetFromTableValue(CVODiduvorData& record, const WeatherColumn& column, double tableValue) {
  if (column.kind == WeatherColumn::Kind::Real) record.*column.real = tableValue * column.tableToRecord;
  else record.*column.integer = static_cast<int>(tableValue);
}

}  // namespace host
