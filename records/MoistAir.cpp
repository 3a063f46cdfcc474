#include "records/MoistAir.h"

#include <cmath>

namespace Quelmor {
namespace {

constexpr double kKelvin = 273.15;

bool Finite(double value) { return std::isfinite(value); }

// The wet-bulb relation: W of air at t whose thermodynamic wet bulb is t*, where Ws* is the
// saturation humidity ratio at t* (over ice below 0 degrees C, where the bulb is ice).
double WetBulbHumidityRatio(double dryBulbC, double wetBulbC, double saturatedAtWetBulb) {
  if (wetBulbC >= 0.0)
    return ((2501.0 - 2.326 * wetBulbC) * saturatedAtWetBulb - 1.006 * (dryBulbC - wetBulbC)) /
           (2501.0 + 1.86 * dryBulbC - 4.186 * wetBulbC);
  return ((2830.0 - 0.24 * wetBulbC) * saturatedAtWetBulb - 1.006 * (dryBulbC - wetBulbC)) /
         (2830.0 + 1.86 * dryBulbC - 2.1 * wetBulbC);
}

}  // namespace

double SaturationPressureOverWaterPa(double temperatureC) {
  const double t = temperatureC + kKelvin;
  return std::exp(-5.8002206e3 / t + 1.3914993 - 4.8640239e-2 * t + 4.1764768e-5 * t * t - 1.4452093e-8 * t * t * t +
                  6.5459673 * std::log(t));
}

double SaturationPressureOverIcePa(double temperatureC) {
  const double t = temperatureC + kKelvin;
  const double t2 = t * t;
  return std::exp(-5.6745359e3 / t + 6.3925247 - 9.6778430e-3 * t + 6.2215701e-7 * t2 + 2.0747825e-9 * t2 * t -
                  9.4840240e-13 * t2 * t2 + 4.1635019 * std::log(t));
}

double SaturationPressurePa(double temperatureC) {
  return temperatureC < 0.0 ? SaturationPressureOverIcePa(temperatureC) : SaturationPressureOverWaterPa(temperatureC);
}

std::optional<double> HumidityRatioKgPerKg(double vapourPressurePa, double pressurePa) {
  if (!Finite(vapourPressurePa) || !Finite(pressurePa) || vapourPressurePa < 0.0 || vapourPressurePa >= pressurePa)
    return std::nullopt;
  return kWaterToDryAirMassRatio * vapourPressurePa / (pressurePa - vapourPressurePa);
}

double VapourPressurePa(double humidityRatioKgPerKg, double pressurePa) {
  return pressurePa * humidityRatioKgPerKg / (kWaterToDryAirMassRatio + humidityRatioKgPerKg);
}

std::optional<double> HumidityRatioFromWetBulbKgPerKg(double dryBulbC, double wetBulbC, double pressurePa) {
  if (!Finite(dryBulbC) || !Finite(wetBulbC) || wetBulbC > dryBulbC) return std::nullopt;
  const std::optional<double> saturated = HumidityRatioKgPerKg(SaturationPressurePa(wetBulbC), pressurePa);
  if (!saturated) return std::nullopt;
  const double w = WetBulbHumidityRatio(dryBulbC, wetBulbC, *saturated);
  if (w < 0.0) return std::nullopt;
  return w;
}

std::optional<double> WetBulbC(double dryBulbC, double humidityRatioKgPerKg, double pressurePa) {
  if (!Finite(dryBulbC) || !Finite(humidityRatioKgPerKg) || humidityRatioKgPerKg < 0.0) return std::nullopt;
  const std::optional<double> saturated = HumidityRatioKgPerKg(SaturationPressurePa(dryBulbC), pressurePa);
  if (!saturated || humidityRatioKgPerKg > *saturated * (1.0 + 1e-9)) return std::nullopt;
  // The relation's W falls as the wet bulb falls below the dry bulb: bisect between the dew point
  // (at or below the wet bulb) and the dry bulb.
  const std::optional<double> dewPoint = DewPointC(VapourPressurePa(humidityRatioKgPerKg, pressurePa));
  double low = dewPoint ? std::fmin(*dewPoint, dryBulbC) - 1.0 : -100.0;
  double high = dryBulbC;
  for (int k = 0; k < 200 && high - low > 1e-9; ++k) {
    const double middle = 0.5 * (low + high);
    const std::optional<double> saturatedAtMiddle = HumidityRatioKgPerKg(SaturationPressurePa(middle), pressurePa);
    const double w = saturatedAtMiddle ? WetBulbHumidityRatio(dryBulbC, middle, *saturatedAtMiddle) : HUGE_VAL;
    (w > humidityRatioKgPerKg ? high : low) = middle;
  }
  return 0.5 * (low + high);
}

double MoistAirEnthalpyKJPerKg(double dryBulbC, double humidityRatioKgPerKg) {
  return 1.006 * dryBulbC + humidityRatioKgPerKg * (2501.0 + 1.86 * dryBulbC);
}

std::optional<double> DewPointC(double vapourPressurePa) {
  if (!Finite(vapourPressurePa) || vapourPressurePa <= 0.0) return std::nullopt;
  // The saturation pressure rises with the temperature: bisect on -100 to 200 degrees C.
  double low = -100.0;
  double high = 200.0;
  if (vapourPressurePa < SaturationPressurePa(low) || vapourPressurePa > SaturationPressurePa(high)) return std::nullopt;
  for (int k = 0; k < 200 && high - low > 1e-9; ++k) {
    const double middle = 0.5 * (low + high);
    (SaturationPressurePa(middle) > vapourPressurePa ? high : low) = middle;
  }
  return 0.5 * (low + high);
}

std::optional<SummerMoistAir> SummerDesignPoint(double dryBulbC, double wetBulbC, double pressurePa) {
  const std::optional<double> w = HumidityRatioFromWetBulbKgPerKg(dryBulbC, wetBulbC, pressurePa);
  if (!w) return std::nullopt;
  const std::optional<double> dewPoint = DewPointC(VapourPressurePa(*w, pressurePa));
  SummerMoistAir point;
  point.humidityRatioGPerKg = *w * 1000.0;
  point.enthalpyKJPerKg = MoistAirEnthalpyKJPerKg(dryBulbC, *w);
  // Perfectly dry air has no dew point; a design wet bulb never gives it.
  if (!dewPoint) return std::nullopt;
  point.dewPointC = *dewPoint;
  return point;
}

std::optional<WinterMoistAir> WinterDesignPoint(double temperatureC, double relativeHumidityFraction, double pressurePa) {
  if (!Finite(temperatureC) || !Finite(relativeHumidityFraction) || relativeHumidityFraction < 0.0 ||
      relativeHumidityFraction > 1.0)
    return std::nullopt;
  const std::optional<double> w =
      HumidityRatioKgPerKg(relativeHumidityFraction * SaturationPressureOverWaterPa(temperatureC), pressurePa);
  if (!w) return std::nullopt;
  return WinterMoistAir{*w * 1000.0, MoistAirEnthalpyKJPerKg(temperatureC, *w)};
}

DesignMoistAir DesignMoistAirOf(const CVODiduvorData& record, const WeatherColumnSet& missing) {
  auto has = [&missing](const char* column) {
    const WeatherColumn* found = FindWeatherColumn(column);
    return found != nullptr && !missing.test(WeatherColumnIndex(*found));
  };
  DesignMoistAir values;
  if (has("XjKtSwGqWd") && has("XjKtSwSqWd") && has("XjDqy"))
    values.summer = SummerDesignPoint(record.XjKtSwGqWd, record.XjKtSwSqWd, record.XjDqy);
  const bool humidity = has("ZlYPjXdSd") || has("DjKtSwXdSd");
  if (has("DjKtSwGqWd") && humidity && has("DjDqy"))
    values.winter = WinterDesignPoint(record.DjKtSwGqWd, has("ZlYPjXdSd") ? record.ZlYPjXdSd : record.DjKtSwXdSd, record.DjDqy);
  return values;
}

}  // namespace Quelmor
