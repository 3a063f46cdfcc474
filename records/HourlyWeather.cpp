#include "records/HourlyWeather.h"

#include <array>
#include <fstream>
#include <set>
#include <string_view>

#include "records/FileText.h"
#include "records/StrictNumber.h"
#include "records/WeatherFileHeader.h"

namespace Quelmor {
namespace {

// One year of hours, 29 February included.
constexpr std::size_t kLeapYearHours = 8784;
// An hourly line is about 150 bytes; longer than this it is not one.
constexpr std::size_t kLongestHourlyLine = 4096;

// The fields an hourly line is read for, by position, and the value from which on the format
// means "missing".
struct HourlyField {
  std::size_t index;
  const char* label;
  double missingFrom;
  std::optional<double> HourlyRecord::*member;
};
constexpr std::array<HourlyField, 6> kFields = {{
    {6, "dry bulb", 99.9, &HourlyRecord::dryBulbC},
    {7, "dew point", 99.9, &HourlyRecord::dewPointC},
    {8, "relative humidity", 999.0, &HourlyRecord::relativeHumidityPercent},
    {9, "pressure", 999999.0, &HourlyRecord::pressurePa},
    {20, "wind direction", 999.0, &HourlyRecord::windDirectionDegrees},
    {21, "wind speed", 999.0, &HourlyRecord::windSpeedMetresPerSecond},
}};
constexpr std::size_t kFieldsNeeded = 22;

// The column where field, a view into line, begins.
std::size_t Column(std::string_view line, std::string_view field) {
  return records_detail::CharacterColumn(line, static_cast<std::size_t>(field.data() - line.data()));
}

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

bool MentionsTypicalYear(const std::vector<std::string>& comments) {
  for (std::string text : comments) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* word : {"typical", "tmy", "iwec", "cswd", "china standard weather data"})
      if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

bool ValidDate(int month, int day, int hour) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] && hour >= 1 && hour <= 24;
}

}  // namespace

bool ReadHourlyWeatherFile(const std::string& path, HourlyWeatherFile& file, DesignDayFileError& error) {
  file = HourlyWeatherFile();
  file.path = path;
  error = DesignDayFileError();
  std::ifstream in;
  if (!records_detail::OpenFileToRead(path, in, error.message)) return false;
  std::size_t number = 0;
  if (!ParseWeatherFileLocation(in, file.location, file.comments, number, error)) return false;

  std::set<int> years;
  std::set<std::array<int, 3>> seen;  // month, day, hour
  std::string text;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    if (text.size() > kLongestHourlyLine) {
      error = {number, "", "the line is longer than " + std::to_string(kLongestHourlyLine) + " bytes, so it is not an hourly line"};
      return false;
    }
    const std::string_view line(text);
    const std::vector<std::string_view> fields = Split(line);
    if (fields.size() < kFieldsNeeded) {
      error = {number, "", "an hourly line has " + std::to_string(fields.size()) + " fields, not the " +
                               std::to_string(kFieldsNeeded) + " or more up to the wind speed"};
      return false;
    }
    HourlyRecord hour;
    int* const date[] = {&hour.year, &hour.month, &hour.day, &hour.hour};
    const char* const dateLabels[] = {"year", "month", "day", "hour"};
    for (std::size_t k = 0; k < 4; ++k) {
      if (!ParseStrictInt(fields[k], *date[k])) {
        error = {number, "", std::string("the ") + dateLabels[k] + " \"" + std::string(fields[k]) + "\" is not a whole number",
                 Column(line, fields[k])};
        return false;
      }
    }
    if (!ValidDate(hour.month, hour.day, hour.hour)) {
      error = {number, "", "month " + std::to_string(hour.month) + ", day " + std::to_string(hour.day) + ", hour " +
                               std::to_string(hour.hour) + " is not an hour of a year"};
      return false;
    }
    if (!seen.insert({hour.month, hour.day, hour.hour}).second) {
      error = {number, "", "a second line for month " + std::to_string(hour.month) + ", day " + std::to_string(hour.day) +
                               ", hour " + std::to_string(hour.hour) + ": a file holds one year"};
      return false;
    }
    if (seen.size() > kLeapYearHours) {
      error = {number, "", "the file holds more than a year's " + std::to_string(kLeapYearHours) +
                               " hours; give each year as a file of its own"};
      return false;
    }
    for (const HourlyField& field : kFields) {
      const std::string_view value = fields[field.index];
      double number_ = 0.0;
      if (value.empty()) continue;  // no value
      if (!ParseStrictDouble(value, number_)) {
        error = {number, "", std::string("the ") + field.label + " \"" + std::string(value) + "\" is not a number",
                 Column(line, value)};
        return false;
      }
      if (number_ < field.missingFrom) hour.*field.member = number_;
    }
    years.insert(hour.year);
    if (hour.month == 2 && hour.day == 29) file.expectedHours = kLeapYearHours;
    file.hours.push_back(hour);
  }
  if (in.bad()) {
    error.message = "cannot read the file";
    return false;
  }
  if (file.hours.empty()) {
    error = {number, "", "the file has no hourly lines after its DATA PERIODS line"};
    return false;
  }
  file.typicalYear = years.size() > 1 || MentionsTypicalYear(file.comments);
  return true;
}

}  // namespace Quelmor
