#pragma once
// The records' catalogue CSV (records/WeatherCsv.h), under the host's names.

#include "host/WeatherColumns.h"
#include "records/WeatherCsv.h"

namespace host {

using Quelmor::CheckWeatherValuesAt;
using Quelmor::ReadWeatherCsv;
using Quelmor::WeatherCsvError;
using Quelmor::WeatherCsvHeader;
using Quelmor::WeatherCsvMessage;
using Quelmor::WeatherCsvRow;
using Quelmor::WeatherCsvValue;

}  // namespace host
