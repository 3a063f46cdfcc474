#include "host/CompareColumns.h"

#include <cstring>
#include <vector>

namespace host {
namespace {

// Units of the tables' columns; a column not named here has none.
struct ColumnUnit {
  const char* column;
  const char* unit;
};
constexpr ColumnUnit kUnits[] = {
    {"JD", "°"},           {"WD", "°"},           {"XjDqy", "hPa"},        {"XjKtSwGqWd", "°C"},
    {"XjKtSwSqWd", "°C"},  {"XjKtRPjWd", "°C"},   {"XjJsRJC", "°C"},       {"XjSwPjFs", "m/s"},
    {"ZRYPjXdSd", "%"},    {"XjTfSwGqWd", "°C"},  {"XjTfSwXdSd", "%"},     {"DjDqy", "hPa"},
    {"DjCnSwGqWd", "°C"},  {"DjKtSwGqWd", "°C"},  {"DjSwZdFxPjFs", "m/s"}, {"ZlYPjXdSd", "%"},
    {"DjTfSwGqWd", "°C"},  {"DjKtSwXdSd", "%"},   {"DjSwPjFs", "m/s"},     {"DBMNPJWD", "°C"},
    {"DBMZRYPJWD", "°C"},  {"DBMZLYPJWD", "°C"},
};

const char* UnitOf(const char* column) {
  for (const ColumnUnit& entry : kUnits)
    if (std::strcmp(entry.column, column) == 0) return entry.unit;
  return "";
}

std::vector<ComparedColumn> MakeComparedColumns() {
  std::vector<ComparedColumn> columns;
  for (const WeatherColumn& column : WeatherColumns()) columns.push_back({&column, UnitOf(column.name)});
  return columns;
}

}  // namespace

std::span<const ComparedColumn> ComparedColumns() {
  static const std::vector<ComparedColumn> columns = MakeComparedColumns();
  return columns;
}

}  // namespace host
