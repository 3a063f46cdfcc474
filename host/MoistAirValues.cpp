#include "host/MoistAirValues.h"

#include <cmath>

namespace host {
namespace {

// Two decimals: finer than any design value they come from, and no round-off shows.
std::optional<double> Rounded(std::optional<double> value) {
  if (!value) return std::nullopt;
  const double rounded = std::round(*value * 100.0) / 100.0;
  return rounded == 0.0 ? 0.0 : rounded;  // no "-0"
}

}  // namespace

std::vector<MoistAirValue> MoistAirValues(const Quelmor::DesignMoistAir& moistAir) {
  const auto& summer = moistAir.summer;
  const auto& winter = moistAir.winter;
  auto of = [](const auto& point, auto member) {
    return point ? Rounded((*point).*member) : std::nullopt;
  };
  return {
      {"SummerHumidityRatio", "g/kg", of(summer, &Quelmor::SummerMoistAir::humidityRatioGPerKg)},
      {"SummerEnthalpy", "kJ/kg", of(summer, &Quelmor::SummerMoistAir::enthalpyKJPerKg)},
      {"SummerDewPoint", "°C", of(summer, &Quelmor::SummerMoistAir::dewPointC)},
      {"WinterHumidityRatio", "g/kg", of(winter, &Quelmor::WinterMoistAir::humidityRatioGPerKg)},
      {"WinterEnthalpy", "kJ/kg", of(winter, &Quelmor::WinterMoistAir::enthalpyKJPerKg)},
  };
}

nlohmann::ordered_json MoistAirJson(const Quelmor::DesignMoistAir& moistAir) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const MoistAirValue& value : MoistAirValues(moistAir)) {
    if (value.value) json[value.name] = *value.value;
    else json[value.name] = nullptr;
  }
  return json;
}

}  // namespace host
