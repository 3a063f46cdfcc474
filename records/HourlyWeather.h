#pragma once
// A station's hourly weather records, read from a weather file (.epw; the Chinese standard weather
// data come in the same format): its LOCATION and COMMENTS header lines and, after DATA PERIODS,
// one line an hour:
//   Year, Month, Day, Hour (1 to 24, the hour that ends then, local standard time), Minute, Data
//   Source, Dry Bulb (°C), Dew Point (°C), Relative Humidity (%), Atmospheric Station Pressure (Pa),
//   ten radiation and illuminance fields, Wind Direction (degrees), Wind Speed (m/s), …
// The format's codes for a missing value (99.9 °C, 999 %, 999999 Pa, 999 degrees and 999 m/s, or
// above) are read as no value, never as a value. A file holds one year: at most 8784 hourly lines.
//
//   Quelmor::HourlyWeatherFile year;
//   Quelmor::DesignDayFileError error;
//   if (!Quelmor::ReadHourlyWeatherFile("/data/CHN_Henan.Zhengzhou.570830_CSWD.epw", year, error)) ... error.Text() ...

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/DesignDays.h"
#include "records/Export.h"

namespace Quelmor {

struct HourlyRecord {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;   // 1 to 24: the hour ending then, local standard time
  std::optional<double> dryBulbC;
  std::optional<double> dewPointC;
  std::optional<double> relativeHumidityPercent;
  std::optional<double> pressurePa;           // at the station
  std::optional<double> windDirectionDegrees;  // from which the wind blows, 0 to 360
  std::optional<double> windSpeedMetresPerSecond;
};

struct HourlyWeatherFile {
  std::string path;
  DesignDayLocation location;         // the LOCATION line
  std::vector<std::string> comments;  // the COMMENTS lines
  std::vector<HourlyRecord> hours;    // in the file's order
  // Whether the file is a typical year, made of months chosen from many years: its comments say
  // so (typical, TMY, IWEC, CSWD) or its months carry different years.
  bool typicalYear = false;
  std::size_t expectedHours = 8760;  // of its year: 8784 when it holds 29 February
};

// False with the first error (its line and column, counted from 1) when the file cannot be read,
// is not a weather file, or an hourly line does not read.
VODIDUVOR_API bool ReadHourlyWeatherFile(const std::string& path, HourlyWeatherFile& file, DesignDayFileError& error);

}  // namespace Quelmor
