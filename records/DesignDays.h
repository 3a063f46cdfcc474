#pragma once
// A station's annual design days and its location, as the two readers give them: the design-day
// file's (records/DesignDayFile.h, .ddy) and the weather file header's
// (records/WeatherFileHeader.h, .epw).
//
// Units as in the files: temperatures °C, ranges K, pressures Pa, wind speeds m/s, elevations m,
// latitudes and longitudes signed degrees (north and east positive).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Export.h"

namespace Quelmor {

enum class DesignDayFileKind { DesignDays, WeatherFileHeader };  // .ddy, .epw

enum class DesignDayKind {
  HeatingDryBulb,
  CoolingDryBulb,  // the dry bulb and its mean coincident wet bulb
  CoolingWetBulb,  // the wet bulb and its mean coincident dry bulb
};

// One value a design day is read for.
struct DesignDayField {
  std::optional<double> value;  // none: the file leaves the field empty or does not have it
  std::size_t line = 0;         // 1-based line of the field (of the object when it is missing)
  std::size_t column = 1;       // 1-based, in characters
  std::string label;            // how a message names the field
};

struct DesignDay {
  DesignDayKind kind = DesignDayKind::HeatingDryBulb;
  double percentile = 0.0;  // percent of the year's hours: 99.6 or 99 (heating), 0.4, 1 or 2
  std::string name;         // the object's name; for an .epw what the values are, e.g. "cooling 1 % dry bulb"
  std::size_t line = 0;     // 1-based line where the object (the .epw's line) begins
  std::size_t column = 1;   // 1-based, in characters
  DesignDayField dryBulb;       // maximum dry bulb (of a wet-bulb day: the mean coincident one), °C
  DesignDayField dryBulbRange;  // daily dry-bulb range, K
  DesignDayField wetBulb;       // wet bulb at the maximum dry bulb, °C; only when humidityType says so
  DesignDayField pressure;      // barometric pressure, Pa; an .epw gives none
  DesignDayField windSpeed;     // m/s
  std::string humidityType;     // .ddy: the Humidity Condition Type as written
};

struct DesignDayLocation {
  std::string name;  // .ddy: the Site:Location name; .epw: the LOCATION line's city
  // From the name ("Chicago Ohare Intl Ap_IL_USA Design_Conditions") or the LOCATION line; empty
  // where the file does not give that level.
  std::string country;
  std::string province;
  std::string city;
  std::string stationNumber;  // .epw: the LOCATION line's WMO station number; empty for a .ddy
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
  std::optional<double> elevation;  // m above sea level
  std::size_t line = 0;    // where the location object (line) begins
  std::size_t column = 1;
};

struct DesignDayFile {
  DesignDayFileKind kind = DesignDayFileKind::DesignDays;
  DesignDayLocation location;
  std::vector<DesignDay> days;  // the annual heating and cooling days, in the file's order
};

struct DesignDayFileError {
  std::size_t line = 0;    // 0: about the whole file
  std::string object;      // the object (or .epw line) the error is about, when there is one
  std::string message;
  std::size_t column = 1;  // 1-based, in characters; 1 when the error is about the whole line

  // "12:3: design day "Chicago Ohare Intl Ap Ann Clg 1% Condns DB=>MWB": …", without the place
  // when there is none.
  VODIDUVOR_API std::string Text() const;
};

// "99.6 %", "0.4 %"
VODIDUVOR_API std::string PercentileText(double percentile);

// The percentiles the files have design days for.
inline constexpr double kHeatingPercentiles[] = {99.6, 99.0};
inline constexpr double kCoolingPercentiles[] = {0.4, 1.0, 2.0};

}  // namespace Quelmor

namespace records_detail {

// For the two readers. False, with the error at the location, when a name of it is not UTF-8.
bool CheckLocationNames(const Quelmor::DesignDayLocation& location, Quelmor::DesignDayFileError& error,
                        const std::string& what);
// Whether line begins with keyword (any case) and a comma: "LOCATION,…".
bool StartsWithKeyword(std::string_view line, std::string_view keyword);

}  // namespace records_detail
