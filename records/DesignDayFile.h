#pragma once
// A station's annual design days, read from a design-day file (.ddy) or from the header of a
// typical-year weather file (.epw).
//
// .ddy: objects of comma-separated fields ending in ';', comments from '!' to the end of the line,
// the class name first. Read: one Site:Location (name, latitude, longitude, time zone, elevation)
// and the SizingPeriod:DesignDay objects whose names mark an annual design day:
//   "… Ann Htg 99.6% Condns DB"       heating dry bulb
//   "… Ann Clg .4% Condns DB=>MWB"    cooling dry bulb with its mean coincident wet bulb
//   "… Ann Clg .4% Condns WB=>MDB"    cooling wet bulb with its mean coincident dry bulb
// Other design days (humidification, wind, dew point, enthalpy, monthly) and other objects are
// left alone. A design day's fields are taken by position: Name, Month, Day of Month, Day Type,
// Maximum Dry-Bulb Temperature (4), Daily Dry-Bulb Temperature Range (5), …, Humidity Condition
// Type (8), Wetbulb or DewPoint at Maximum Dry-Bulb (9), …, Barometric Pressure (14), Wind Speed
// (15).
//
// .epw: only the header lines, read one at a time up to DATA PERIODS (the first hourly line at the
// latest), so the hourly lines are never read: LOCATION (city, state or province, country,
// source, station number, latitude, longitude, time zone, elevation) and DESIGN CONDITIONS, whose
// Heating and Cooling groups give the same days as a .ddy (without pressures).
//
// Units as in the files: temperatures °C, ranges K, pressures Pa, wind speeds m/s, elevations m,
// latitudes and longitudes signed degrees (north and east positive).

#include <cstddef>
#include <iosfwd>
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

// Reads .ddy text. False with the first error when it is not such a file or gives no location or
// no annual design day.
VODIDUVOR_API bool ParseDesignDays(std::string_view text, DesignDayFile& file, DesignDayFileError& error);

// Reads the header of an .epw from in, line by line, and stops after it.
VODIDUVOR_API bool ParseWeatherFileHeader(std::istream& in, DesignDayFile& file, DesignDayFileError& error);

// Reads the header of an .epw for its hourly lines: the LOCATION line, the COMMENTS lines' text,
// up to and with DATA PERIODS, which must come before the first hourly line; the design conditions
// are not read. headerLines: the header's lines; the next line read from in is the first hourly one.
VODIDUVOR_API bool ParseWeatherFileLocation(std::istream& in, DesignDayLocation& location, std::vector<std::string>& comments,
                                            std::size_t& headerLines, DesignDayFileError& error);

// Reads the file at path: an .epw by its name or by a first line that begins with "LOCATION,",
// else a .ddy. error.object is empty and the file's name is not in error.message; callers put it
// in front.
VODIDUVOR_API bool ReadDesignDayFile(const std::string& path, DesignDayFile& file, DesignDayFileError& error);

// "99.6 %", "0.4 %"
VODIDUVOR_API std::string PercentileText(double percentile);

// The percentiles the files have design days for.
inline constexpr double kHeatingPercentiles[] = {99.6, 99.0};
inline constexpr double kCoolingPercentiles[] = {0.4, 1.0, 2.0};

}  // namespace Quelmor
