#pragma once
// The header of a typical-year weather file (.epw): read one line at a time up to DATA PERIODS
// (the first hourly line at the latest), so the hourly lines are never read. LOCATION (city,
// state or province, country, source, station number, latitude, longitude, time zone, elevation)
// and DESIGN CONDITIONS, whose Heating and Cooling groups give the same days as a design-day file
// (without pressures). The hourly lines are records/HourlyWeather.h's.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "records/DesignDays.h"
#include "records/Export.h"

namespace Quelmor {

// Reads the header of an .epw from in, line by line, and stops after it.
VODIDUVOR_API bool ParseWeatherFileHeader(std::istream& in, DesignDayFile& file, DesignDayFileError& error);

// Reads the header of an .epw for its hourly lines: the LOCATION line, the COMMENTS lines' text,
// up to and with DATA PERIODS, which must come before the first hourly line; the design conditions
// are not read. headerLines: the header's lines; the next line read from in is the first hourly one.
VODIDUVOR_API bool ParseWeatherFileLocation(std::istream& in, DesignDayLocation& location, std::vector<std::string>& comments,
                                            std::size_t& headerLines, DesignDayFileError& error);

}  // namespace Quelmor
