#pragma once
// The building climate zone of a station (DistrictCode, 1 to 5: 严寒地区A区, 严寒地区B区, 寒冷地区,
// 夏热冬冷地区, 夏热冬暖地区) from its heating degree-days below 18 °C (HDD18) and cooling
// degree-days above 26 °C (CDD26), in K·d a year:
//   HDD18 ≥ 5000          严寒地区A区
//   3800 ≤ HDD18 < 5000   严寒地区B区
//   2000 ≤ HDD18 < 3800   寒冷地区
//   700 ≤ HDD18 < 2000    夏热冬冷地区
//   HDD18 < 700           夏热冬暖地区
// A mild station (CDD26 < 10 with HDD18 < 2000: 昆明, 大理) belongs to none of the five summers;
// it takes the zone its winter gives, as the zones' table does with 贵阳 (夏热冬冷地区).
//
// Degree-days come from a station's daily mean temperatures where hourly records are there; from
// the catalogue's values they are estimated (EstimateDegreeDays).

#include <optional>

#include "records/Export.h"

namespace Quelmor {

struct DegreeDays {
  double heating18 = 0.0;  // HDD18, K·d a year: the sum of 18 °C − the daily mean over the days below
  double cooling26 = 0.0;  // CDD26, K·d a year: the sum of the daily mean − 26 °C over the days above
};

inline constexpr double kSevereColdAHeatingDegreeDays = 5000.0;
inline constexpr double kSevereColdHeatingDegreeDays = 3800.0;
inline constexpr double kColdHeatingDegreeDays = 2000.0;
inline constexpr double kHotSummerColdWinterHeatingDegreeDays = 700.0;
inline constexpr double kMildCoolingDegreeDays = 10.0;

// The zone's code, 1 to 5.
VODIDUVOR_API int ClimateZoneOf(const DegreeDays& degreeDays);
// CDD26 < 10 with HDD18 < 2000: a summer none of the five zones has.
VODIDUVOR_API bool IsMildClimate(const DegreeDays& degreeDays);

// Degree-days estimated from the annual mean temperature and the coldest month's mean (°C), for a
// station without hourly records: the year as a sine through both, T(d) = Ta − (Ta − Tc) cos(2πd/365),
// integrated in closed form. None where the coldest month is not below the annual mean.
VODIDUVOR_API std::optional<DegreeDays> EstimateDegreeDays(double annualMeanC, double coldestMonthMeanC);

}  // namespace Quelmor
