#pragma once
// The design code's columns computed from a station's hourly records (records/HourlyWeather.h),
// each by the code's own definition; each file is one year of the record:
//   DjCnSwGqWd  heating: the daily mean not exceeded on 5 days a year on average
//   DjKtSwGqWd  winter air conditioning: the daily mean not exceeded on 1 day a year
//   DjTfSwGqWd  winter ventilation: the coldest month's mean
//   ZlYPjXdSd, DjKtSwXdSd  winter air-conditioning relative humidity: the coldest month's mean
//   XjKtSwGqWd  summer air-conditioning dry bulb: exceeded in 50 hours a year
//   XjKtSwSqWd  summer air-conditioning wet bulb: exceeded in 50 hours a year (each hour's
//               thermodynamic wet bulb from its dry bulb, dew point or humidity, and pressure)
//   XjKtRPjWd   summer air-conditioning daily mean: exceeded on 5 days a year
//   XjJsRJC     summer daily range: (XjKtSwGqWd − XjKtRPjWd) / 0.52
//   XjTfSwGqWd, XjTfSwXdSd  summer ventilation: the hottest month's mean of the 14:00 values
//   ZRYPjXdSd   the hottest month's mean relative humidity
//   DjDqy, DjSwPjFs  winter pressure and mean wind speed: the three coldest months' means
//   XjDqy, XjSwPjFs  summer pressure and mean wind speed: the three hottest months' means
//   DjSwZdFxPjFs  winter wind speed of the most frequent direction (of 16, calms excluded) in the
//               three coldest months
//   DistrictCode  the climate zone by the degree-days of the daily means (records/ClimateZone.h)
//   JD, WD      the location
// "A year on average": over N years, 5N days, 1N days or 50N hours; with hours missing, in
// proportion to the days or hours that have values (5 of 365 days, 50 of 8760 hours). Months are
// calendar months, the coldest and hottest by their mean over the years. A day's mean needs 20 of
// its 24 hours, a month's mean 80 % of its hours, and a column 80 % of the hours or days of the
// record (or of its months); with fewer it has no value and says why. Missing hours are skipped and
// counted, never read as values.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/ClimateZone.h"
#include "records/DesignConditions.h"
#include "records/DesignDayFile.h"
#include "records/Export.h"
#include "records/HourlyWeather.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

struct HourlyColumnValue {
  const WeatherColumn* column = nullptr;
  std::optional<double> recordValue;  // in the record's units (Pa, fractions); none: see whyEmpty
  std::string basis;       // what it is, for people: "the daily mean not exceeded on 5 days a year, …"
  std::size_t hoursUsed = 0;     // hours whose values went into it
  std::size_t hoursMissing = 0;  // hours of its period without the value it needs
  std::string whyEmpty;    // when there is no value
};

struct HourlyExtreme {
  double dryBulbC = 0.0;
  int month = 0, day = 0, hour = 0;
  std::size_t year = 0;  // the file, counted from 0
};

struct HourlyDesignConditions {
  DesignDayLocation location;
  std::size_t years = 0;          // files
  std::size_t hours = 0;          // hourly lines read
  std::size_t expectedHours = 0;  // of the years: 8760 or 8784 each
  std::size_t hoursWithoutDryBulb = 0;  // lines missing or without a dry bulb
  bool typicalYear = false;       // a file is a typical year, not a year of record
  std::vector<HourlyColumnValue> columns;  // the columns the records give, in WeatherColumns() order
  std::vector<const WeatherColumn*> notGiven;  // the columns hourly records cannot give
  std::optional<DegreeDays> degreeDays;  // a year's, from the daily means
  std::optional<HourlyExtreme> highest, lowest;

  // The column's value; null when it is not computed.
  VODIDUVOR_API const HourlyColumnValue* Find(std::string_view column) const;
  // The columns with a value, as the import stores them (records/DesignDayImport.h).
  VODIDUVOR_API DesignConditions Conditions() const;
};

// False with error when there is no file or the files are not one station's years.
VODIDUVOR_API bool ComputeHourlyDesignConditions(const std::vector<HourlyWeatherFile>& years,
                                                 HourlyDesignConditions& conditions, std::string& error);

}  // namespace Quelmor
