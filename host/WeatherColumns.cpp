#include "host/WeatherColumns.h"

namespace host {

CsvValueKind CsvKindOf(const WeatherColumn& column) {
  if (column.unit == Quelmor::WeatherUnit::ZoneCode) return CsvValueKind::ClimateZoneText;
  return column.IsInteger() ? CsvValueKind::Integer : CsvValueKind::Real;
}

std::span<const WeatherColumn* const> WeatherColumns() { return Quelmor::WeatherColumnsInFieldOrder(); }

}  // namespace host
