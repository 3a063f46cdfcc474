#include "host/WeatherColumns.h"

namespace host {

std::span<const WeatherColumn* const> WeatherColumns() { return Quelmor::WeatherColumnsInFieldOrder(); }

}  // namespace host
