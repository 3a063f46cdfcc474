#pragma once
// The weather columns a station's annual design days give (records/DesignDayFile.h), the same way
// for a .ddy and an .epw header.
//
// The design code's values (no percentile chosen) are statistics that the design days
// approximate:
//   XjKtSwGqWd  summer air-conditioning dry bulb, unmet 50 h a year (kDesignCodeCoolingPercentile):
//               linear in the percentile between the 0.4 % and the 1 % cooling dry-bulb days,
//               rounded to the days' 0.1 °C
//   XjKtSwSqWd  summer air-conditioning wet bulb: the same interpolation between the 0.4 % and 1 %
//               wet-bulb days, else between the coincident wet bulbs of the two dry-bulb days
//   XjJsRJC     summer daily range: the 0.4 % cooling day's dry-bulb range
//   XjDqy, XjSwPjFs  summer pressure and wind speed: the 0.4 % cooling dry-bulb day's
//   DjKtSwGqWd  winter air-conditioning temperature: the 99.6 % heating dry bulb
//   DjCnSwGqWd  heating temperature: the 99 % heating dry bulb
//   DjDqy, DjSwPjFs  winter pressure and wind speed: the 99.6 % heating day's
//   JD, WD      the location's longitude and latitude
// A chosen heating percentile takes both winter temperatures, the pressure and the wind from that
// day; a chosen cooling percentile takes the dry bulb, range, pressure and wind from that dry-bulb
// day and the wet bulb from that wet-bulb day (else that dry-bulb day's coincident wet bulb).
// A day without a pressure (an .epw gives none) gets the standard atmosphere's at the station's
// elevation. Every other column is one the files cannot give.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/DesignDayFile.h"
#include "records/Export.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// Percent of the year's hours above the design code's summer air-conditioning dry bulb: 50 of 8760.
inline constexpr double kDesignCodeCoolingPercentile = 50.0 / 8760.0 * 100.0;

// Which design days give the values; none: the design code's values.
struct DesignDayChoice {
  std::optional<double> heatingPercentile;  // 99.6 or 99
  std::optional<double> coolingPercentile;  // 0.4, 1 or 2
};

enum class WetBulbSource {
  WetBulbDays,         // the wet-bulb design days' wet bulbs
  CoincidentWetBulbs,  // the mean coincident wet bulbs of the dry-bulb design days
};

struct DesignConditionValue {
  const WeatherColumn* column = nullptr;
  double recordValue = 0.0;  // in the record's unit (pressures in Pa)
  std::string from;          // what gave it, for people: "the 99.6 % heating day", …
};

struct DesignConditions {
  std::vector<DesignConditionValue> values;   // the columns the file gives, in WeatherColumns() order
  std::vector<const WeatherColumn*> missing;  // the columns it cannot give, in the same order
  WetBulbSource wetBulbSource = WetBulbSource::WetBulbDays;
  std::optional<double> heatingPercentile;  // the chosen one; none: the design code's values
  std::optional<double> coolingPercentile;
  bool summerPressureFromElevation = false;  // the standard atmosphere's, not the file's
  bool winterPressureFromElevation = false;

  // The value of that column; null when the file does not give it.
  VODIDUVOR_API const DesignConditionValue* Find(std::string_view column) const;
};

// The standard atmosphere's pressure at that elevation, in Pa: 101 325 × (1 − 2.25577e-5 × Z)^5.2559.
VODIDUVOR_API double StandardAtmospherePressure(double elevationMetres);

// False with one error, naming the day (or the field) that is missing what the values need, or a
// chosen percentile the design tables do not have.
VODIDUVOR_API bool MapDesignConditions(const DesignDayFile& file, const DesignDayChoice& choice,
                                       DesignConditions& conditions, DesignDayFileError& error);

}  // namespace Quelmor
