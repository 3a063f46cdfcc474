#pragma once
// Moist air: the psychrometric relations the design conditions' fresh-air values need, as pure
// functions, and the moist-air values of a city's summer and winter design points.
//
// Units in every name: temperatures in degrees Celsius (C), pressures in Pa, humidity ratios in
// kg of water vapour per kg of dry air (KgPerKg) unless the name says g/kg, specific enthalpies in
// kJ per kg of dry air. Saturation over water and over ice follows the Hyland-Wexler formulation
// that the ASHRAE Handbook of Fundamentals gives (ice from -100 to 0 degrees C, water from 0 to
// 200 degrees C); the wet-bulb relation is the thermodynamic wet bulb at the station's pressure.
//
//   const auto summer = Quelmor::SummerDesignPoint(33.5, 26.4, 100020.0);  // Beijing
//   if (summer) ... summer->humidityRatioGPerKg (19.1), summer->enthalpyKJPerKg (82.8) ...

#include <optional>

#include "records/Export.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// Molar-mass ratio of water vapour to dry air.
inline constexpr double kWaterToDryAirMassRatio = 0.621945;

VODIDUVOR_API double SaturationPressureOverWaterPa(double temperatureC);
VODIDUVOR_API double SaturationPressureOverIcePa(double temperatureC);
// Over ice below 0 degrees C, over water from 0 degrees C up: the saturation a wet bulb (an ice
// bulb below freezing) and a dew (frost) point see.
VODIDUVOR_API double SaturationPressurePa(double temperatureC);

// W = 0.621945 pw / (p - pw); none where the vapour pressure is not below the pressure.
VODIDUVOR_API std::optional<double> HumidityRatioKgPerKg(double vapourPressurePa, double pressurePa);
// pw = p W / (0.621945 + W)
VODIDUVOR_API double VapourPressurePa(double humidityRatioKgPerKg, double pressurePa);

// The humidity ratio of air at that dry bulb whose thermodynamic wet bulb is wetBulbC, at that
// pressure; none where the wet bulb lies above the dry bulb or the air would have to be drier than
// dry (a wet bulb too far below the dry bulb for the pressure).
VODIDUVOR_API std::optional<double> HumidityRatioFromWetBulbKgPerKg(double dryBulbC, double wetBulbC, double pressurePa);
// The thermodynamic wet bulb of air at that dry bulb and humidity ratio; none where the humidity
// ratio is negative or above saturation.
VODIDUVOR_API std::optional<double> WetBulbC(double dryBulbC, double humidityRatioKgPerKg, double pressurePa);

// h = 1.006 t + W (2501 + 1.86 t), kJ per kg of dry air.
VODIDUVOR_API double MoistAirEnthalpyKJPerKg(double dryBulbC, double humidityRatioKgPerKg);
// The temperature at which that vapour pressure saturates (over ice below 0 degrees C: the frost
// point); none for a vapour pressure that is not positive.
VODIDUVOR_API std::optional<double> DewPointC(double vapourPressurePa);

// The summer design point: from the summer air-conditioning dry bulb and wet bulb and the summer
// pressure.
struct SummerMoistAir {
  double humidityRatioGPerKg = 0.0;  // g per kg of dry air
  double enthalpyKJPerKg = 0.0;      // kJ per kg of dry air
  double dewPointC = 0.0;
};
VODIDUVOR_API std::optional<SummerMoistAir> SummerDesignPoint(double dryBulbC, double wetBulbC, double pressurePa);

// The winter design point: from the winter air-conditioning temperature, its relative humidity
// (a fraction, 0 to 1, with respect to water as stations measure it) and the winter pressure.
struct WinterMoistAir {
  double humidityRatioGPerKg = 0.0;  // g per kg of dry air
  double enthalpyKJPerKg = 0.0;      // kJ per kg of dry air
};
VODIDUVOR_API std::optional<WinterMoistAir> WinterDesignPoint(double temperatureC, double relativeHumidityFraction,
                                                               double pressurePa);

// A city's two design points, from its record (the record's units: Pa, degrees C, fractions).
// A point is none where one of its inputs is in missing (the row holds no value there) or the
// inputs cannot be real air. The winter relative humidity is ZlYPjXdSd, else DjKtSwXdSd.
struct DesignMoistAir {
  std::optional<SummerMoistAir> summer;
  std::optional<WinterMoistAir> winter;
};
VODIDUVOR_API DesignMoistAir DesignMoistAirOf(const CVODiduvorData& record, const WeatherColumnSet& missing = {});

}  // namespace Quelmor
