#include "records/ClimateZone.h"

#include <cmath>
#include <numbers>

#include "zovo/VODiduvorData.h"

namespace Quelmor {
namespace {

// The mean over a cycle of max(0, a + b cos θ), b > 0.
double MeanOfPositivePart(double a, double b) {
  if (a >= b) return a;
  if (a <= -b) return 0.0;
  const double edge = std::acos(-a / b);  // where a + b cos θ = 0
  return (a * edge + b * std::sin(edge)) / std::numbers::pi;
}

}  // namespace

int ClimateZoneOf(const DegreeDays& degreeDays) {
  const double hdd = degreeDays.heating18;
  if (hdd >= kSevereColdAHeatingDegreeDays) return CVODiduvorData::kDistrictSevereColdA;
  if (hdd >= kSevereColdHeatingDegreeDays) return CVODiduvorData::kDistrictSevereColdB;
  if (hdd >= kColdHeatingDegreeDays) return CVODiduvorData::kDistrictCold;
  if (hdd >= kHotSummerColdWinterHeatingDegreeDays) return CVODiduvorData::kDistrictHotSummerColdWinter;
  return CVODiduvorData::kDistrictHotSummerWarmWinter;
}

bool IsMildClimate(const DegreeDays& degreeDays) {
  return degreeDays.cooling26 < kMildCoolingDegreeDays && degreeDays.heating18 < kColdHeatingDegreeDays;
}

std::optional<DegreeDays> EstimateDegreeDays(double annualMeanC, double coldestMonthMeanC) {
  const double amplitude = annualMeanC - coldestMonthMeanC;  // K
  if (!std::isfinite(amplitude) || amplitude <= 0.0) return std::nullopt;
  DegreeDays days;
  // 18 − T(θ) = (18 − Ta) + A cos θ; T(θ) − 26 = (Ta − 26) − A cos θ, whose positive part has the
  // same mean as that of (Ta − 26) + A cos θ.
  days.heating18 = 365.0 * MeanOfPositivePart(18.0 - annualMeanC, amplitude);
  days.cooling26 = 365.0 * MeanOfPositivePart(annualMeanC - 26.0, amplitude);
  return days;
}

}  // namespace Quelmor
