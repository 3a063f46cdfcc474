#pragma once
// The weather columns as files and JSON give them: by their table column names, in the order of
// the record's fields, values in the table's units (zovo/WeatherColumns.h describes each column).

#include <string_view>

#include "records/WeatherCsv.h"
#include "zovo/WeatherColumns.h"

namespace host {

using Quelmor::CsvKindOf;
using Quelmor::CsvValueKind;
using Quelmor::FindWeatherColumn;
using Quelmor::SetFromTableValue;
using Quelmor::TableValue;
using Quelmor::WeatherColumn;

// Every weather column, in the order of the record's fields.
Quelmor::WeatherList<const WeatherColumn*> WeatherColumns();

}  // namespace host
