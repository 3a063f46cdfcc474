#include "host/WeatherColumns.h"

namespace host {

Quelmor::WeatherList<const WeatherColumn*> WeatherColumns() { return Quelmor::WeatherColumnsInFieldOrder(); }

}  // namespace host
