#pragma once
// The weather columns as files and JSON give them: by their table column names, in the order of
// the record's fields, values in the table's units (zovo/WeatherColumns.h describes each column).

#include <span>
#include <string_view>

#include "zovo/WeatherColumns.h"

namespace host {

using Quelmor::FindWeatherColumn;
using Quelmor::SetFromTableValue;
using Quelmor::TableValue;
using Quelmor::WeatherColumn;

// How a file writes a column's value: a number, a whole number, or a climate zone's text.
enum class CsvValueKind { Real, Integer, ClimateZoneText };
CsvValueKind CsvKindOf(const WeatherColumn& column);

// Every weather column, in the order of the record's fields.
std::span<const WeatherColumn* const> WeatherColumns();

}  // namespace host
