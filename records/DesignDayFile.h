#pragma once
// A station's annual design days from a design-day file (.ddy).
//
// ReadDesignDayFile reads either kind of file a station's design days come in.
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

#include <string>
#include <string_view>

#include "records/DesignDays.h"
#include "records/Export.h"

namespace Quelmor {

// Reads .ddy text. False with the first error when it is not such a file or gives no location or
// no annual design day.
VODIDUVOR_API bool ParseDesignDays(std::string_view text, DesignDayFile& file, DesignDayFileError& error);

// Reads the file at path: an .epw by its name or by a first line that begins with "LOCATION,"
// (its header, records/WeatherFileHeader.h), else a .ddy. error.object is empty and the file's
// name is not in error.message; callers put it in front.
VODIDUVOR_API bool ReadDesignDayFile(const std::string& path, DesignDayFile& file, DesignDayFileError& error);

}  // namespace Quelmor
