#include "host/CompareColumns.h"

#include <vector>

namespace host {
namespace {

std::vector<ComparedColumn> MakeComparedColumns() {
  std::vector<ComparedColumn> columns;
  for (const WeatherColumn* column : WeatherColumns()) {
    // A climate zone is shown by its text, which needs no unit.
    const bool zone = column->unit == Quelmor::WeatherUnit::ZoneCode;
    columns.push_back({column, zone ? "" : column->Units().tableUnit});
  }
  return columns;
}

}  // namespace

std::span<const ComparedColumn> ComparedColumns() {
  static const std::vector<ComparedColumn> columns = MakeComparedColumns();
  return columns;
}

}  // namespace host
