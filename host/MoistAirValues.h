#pragma once
// The moist-air values of a city's design points as the commands print them (show, manage,
// compare): five named values with their units, derived from the record's columns
// (records/MoistAir.h), rounded to 0.01 and none where an input is missing.
//
//   SummerHumidityRatio  g/kg   from XjKtSwGqWd, XjKtSwSqWd, XjDqy
//   SummerEnthalpy       kJ/kg  (per kg of dry air)
//   SummerDewPoint       °C
//   WinterHumidityRatio  g/kg   from DjKtSwGqWd, ZlYPjXdSd (else DjKtSwXdSd), DjDqy
//   WinterEnthalpy       kJ/kg

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/MoistAir.h"

namespace host {

struct MoistAirValue {
  const char* name;  // the JSON key
  const char* unit;  // "g/kg", "kJ/kg", "°C"
  std::optional<double> value;
};

// The five values, in the order above.
std::vector<MoistAirValue> MoistAirValues(const Quelmor::DesignMoistAir& moistAir);

// {"SummerHumidityRatio": 19.14, …}, null where there is no value.
nlohmann::ordered_json MoistAirJson(const Quelmor::DesignMoistAir& moistAir);

}  // namespace host
