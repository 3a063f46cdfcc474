#include "records/WeatherFileHeader.h"

#include <istream>
#include <utility>

#include "afx/afxstr.h"
#include "records/FileText.h"
#include "records/StrictNumber.h"

namespace Quelmor {
namespace {

using records_detail::CharacterColumn;
using records_detail::CheckLocationNames;
using records_detail::StartsWithKeyword;
constexpr auto Quoted = records_detail::QuotedFileText;

// A line longer than this is not a header line of a weather file (its hourly lines are ~150 bytes).
constexpr std::size_t kLongestHeaderLine = 64 * 1024;

bool EqualNoCase(std::string_view a, std::string_view b) { return AfxEqualNoCase(a, b); }

// One line of at most kLongestHeaderLine bytes, without its line end. False at the end of the input.
bool ReadHeaderLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) return false;
  bool any = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    any = true;
    if (c == '\n') break;
    if (line.size() >= kLongestHeaderLine) {
      tooLong = true;
      return true;
    }
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// A header line split at its commas; the fields are views into text, without blanks around them.
struct HeaderLine {
  std::string_view text;
  std::size_t number = 0;  // 1-based
  std::vector<std::string_view> fields;

  HeaderLine(std::string_view line, std::size_t lineNumber) : text(line), number(lineNumber) {
    for (;;) {
      const std::size_t comma = line.find(',');
      fields.push_back(AfxTrimSpace(line.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
  }
  // The column where field k begins (the line's end for a field it lacks).
  std::size_t Column(std::size_t k) const {
    return CharacterColumn(text, k < fields.size() ? static_cast<std::size_t>(fields[k].data() - text.data()) : text.size());
  }
};

// Field k (0: the keyword) of a header line as a number.
bool HeaderNumber(const HeaderLine& line, std::size_t k, const std::string& what, const std::string& label,
                  DesignDayField& field, DesignDayFileError& error) {
  field.label = "field " + std::to_string(k + 1) + " (" + label + ")";
  field.line = line.number;
  field.column = line.Column(k);
  field.value.reset();
  if (k >= line.fields.size() || line.fields[k].empty()) return true;
  double value = 0.0;
  if (!ParseStrictDouble(line.fields[k], value)) {
    error = {line.number, what, field.label + ' ' + Quoted(line.fields[k]) + " is not a number", field.column};
    return false;
  }
  field.value = value;
  return true;
}

bool ReadLocationLine(const HeaderLine& line, DesignDayLocation& location, DesignDayFileError& error) {
  const std::vector<std::string_view>& fields = line.fields;
  const std::string what = "LOCATION";
  location.line = 1;
  auto name = [&](std::size_t k) {
    const std::string_view text = k < fields.size() ? fields[k] : std::string_view();
    return text == "-" ? std::string() : std::string(text);  // "-": the file gives none
  };
  location.city = name(1);
  location.stationNumber = name(5);
  location.province = name(2);
  location.country = name(3);
  location.name = location.city;
  DesignDayField latitude, longitude, elevation;
  if (!HeaderNumber(line, 6, what, "latitude", latitude, error)) return false;
  if (!HeaderNumber(line, 7, what, "longitude", longitude, error)) return false;
  if (!HeaderNumber(line, 9, what, "elevation", elevation, error)) return false;
  for (const DesignDayField* field : {&latitude, &longitude}) {
    if (!field->value) {
      error = {1, what, "the location has no " + field->label, field->column};
      return false;
    }
  }
  location.latitude = *latitude.value;
  location.longitude = *longitude.value;
  location.elevation = elevation.value;
  return true;
}

// The design days of a DESIGN CONDITIONS line: the Heating group (month, DB 99.6 %, DB 99 %, …,
// field 14 after "Heating" the mean wind speed coincident with DB 99.6 %) and the Cooling group
// (month, hottest month's daily range, DB/MCWB at 0.4, 1 and 2 %, WB/MCDB at 0.4, 1 and 2 %, the
// mean wind speed coincident with DB 0.4 %).
bool ReadDesignConditionsLine(const HeaderLine& header, std::vector<DesignDay>& days, DesignDayFileError& error) {
  const std::vector<std::string_view>& fields = header.fields;
  const std::size_t line = header.number;
  const std::string what = "DESIGN CONDITIONS";
  auto find = [&](std::string_view group) -> std::size_t {
    for (std::size_t k = 1; k < fields.size(); ++k)
      if (EqualNoCase(fields[k], group)) return k;
    return 0;
  };
  double count = 0.0;
  if (fields.size() < 2 || !ParseStrictDouble(fields[1], count) || count < 1) {
    error = {line, what, "the line gives no design conditions", header.Column(1)};
    return false;
  }
  const std::size_t heating = find("Heating");
  const std::size_t cooling = find("Cooling");
  if (heating == 0 && cooling == 0) {
    error = {line, what, "the line has neither a Heating nor a Cooling group"};
    return false;
  }
  auto makeDay = [&](DesignDayKind kind, double percentile, const std::string& name) {
    DesignDay day;
    day.kind = kind;
    day.percentile = percentile;
    day.name = name;
    day.line = line;
    day.pressure.label = "pressure";
    day.pressure.line = line;
    return day;
  };
  if (heating != 0) {
    DesignDayField wind;
    if (!HeaderNumber(header, heating + 14, what, "heating: mean wind speed coincident with the 99.6 % dry bulb", wind, error))
      return false;
    const std::pair<double, std::size_t> heatingDays[] = {{99.6, 2}, {99.0, 3}};
    for (const auto& [percentile, offset] : heatingDays) {
      DesignDay day = makeDay(DesignDayKind::HeatingDryBulb, percentile, "heating " + PercentileText(percentile) + " dry bulb");
      if (!HeaderNumber(header, heating + offset, what, day.name, day.dryBulb, error)) return false;
      day.windSpeed = wind;
      days.push_back(std::move(day));
    }
  }
  if (cooling != 0) {
    DesignDayField range, wind;
    if (!HeaderNumber(header, cooling + 2, what, "cooling: hottest month's daily dry-bulb range", range, error))
      return false;
    if (!HeaderNumber(header, cooling + 15, what, "cooling: mean wind speed coincident with the 0.4 % dry bulb", wind, error))
      return false;
    const double percentiles[] = {0.4, 1.0, 2.0};
    for (std::size_t p = 0; p < 3; ++p) {
      const std::string percent = PercentileText(percentiles[p]);
      DesignDay dry = makeDay(DesignDayKind::CoolingDryBulb, percentiles[p], "cooling " + percent + " dry bulb");
      if (!HeaderNumber(header, cooling + 3 + 2 * p, what, dry.name, dry.dryBulb, error)) return false;
      if (!HeaderNumber(header, cooling + 4 + 2 * p, what, "cooling " + percent + " mean coincident wet bulb", dry.wetBulb, error))
        return false;
      dry.dryBulbRange = range;
      dry.windSpeed = wind;
      DesignDay wet = makeDay(DesignDayKind::CoolingWetBulb, percentiles[p], "cooling " + percent + " wet bulb");
      if (!HeaderNumber(header, cooling + 9 + 2 * p, what, wet.name, wet.wetBulb, error)) return false;
      if (!HeaderNumber(header, cooling + 10 + 2 * p, what, "cooling " + percent + " mean coincident dry bulb", wet.dryBulb, error))
        return false;
      wet.dryBulbRange = range;
      wet.windSpeed = wind;
      days.push_back(std::move(dry));
      days.push_back(std::move(wet));
    }
  }
  return true;
}

// What a reading of a weather file's header takes from it.
struct WeatherHeader {
  DesignDayFile* file = nullptr;             // the location and, when days is set, the design days
  bool days = true;                          // read the DESIGN CONDITIONS line, which must be there
  std::vector<std::string>* comments = nullptr;  // the COMMENTS lines' text, when set
  std::size_t lines = 0;                     // the header's lines, DATA PERIODS the last
  bool endedAtDataPeriods = false;
};

bool ParseHeader(std::istream& in, WeatherHeader& read, DesignDayFileError& error) {
  DesignDayFile& file = *read.file;
  file = DesignDayFile();
  file.kind = DesignDayFileKind::WeatherFileHeader;
  error = DesignDayFileError();
  std::string line;
  bool tooLong = false;
  bool sawDesignConditions = false;
  for (std::size_t number = 1; ReadHeaderLine(in, line, tooLong); ++number) {
    if (tooLong) {
      error = {number, "", "the line is longer than " + std::to_string(kLongestHeaderLine) +
                               " bytes, so the file is not a weather file"};
      return false;
    }
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.erase(0, 3);
    const HeaderLine header(line, number);
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) {
      error = {number, "", "the line holds a NUL byte, so the file is not a weather file",
               CharacterColumn(line, nul)};
      return false;
    }
    read.lines = number;
    if (number == 1) {
      if (!StartsWithKeyword(line, "LOCATION")) {
        error = {1, "", "the file has no location: a weather file begins with its LOCATION line"};
        return false;
      }
      if (!ReadLocationLine(header, file.location, error)) return false;
      if (!CheckLocationNames(file.location, error, "LOCATION")) return false;
      continue;
    }
    if (read.days && StartsWithKeyword(line, "DESIGN CONDITIONS")) {
      if (sawDesignConditions) {
        error = {number, "DESIGN CONDITIONS", "a second DESIGN CONDITIONS line"};
        return false;
      }
      sawDesignConditions = true;
      if (!ReadDesignConditionsLine(header, file.days, error)) return false;
    }
    if (read.comments != nullptr && line.size() > 8 && EqualNoCase(line.substr(0, 8), "COMMENTS"))
      read.comments->push_back(line);
    // The header ends with DATA PERIODS; an hourly line (it begins with the year) ends it too.
    if (StartsWithKeyword(line, "DATA PERIODS")) {
      read.endedAtDataPeriods = true;
      break;
    }
    if (!line.empty() && line.front() >= '0' && line.front() <= '9') break;
  }
  if (file.location.line == 0) {
    error = {0, "", "the file is empty: a weather file begins with its LOCATION line"};
    return false;
  }
  if (read.days && !sawDesignConditions) {
    error = {0, "", "the file has no design conditions (no DESIGN CONDITIONS line in its header)"};
    return false;
  }
  return true;
}

}  // namespace

bool ParseWeatherFileHeader(std::istream& in, DesignDayFile& file, DesignDayFileError& error) {
  WeatherHeader read;
  read.file = &file;
  return ParseHeader(in, read, error);
}

bool ParseWeatherFileLocation(std::istream& in, DesignDayLocation& location, std::vector<std::string>& comments,
                              std::size_t& headerLines, DesignDayFileError& error) {
  DesignDayFile file;
  WeatherHeader read;
  read.file = &file;
  read.days = false;
  read.comments = &comments;
  comments.clear();
  if (!ParseHeader(in, read, error)) return false;
  location = file.location;
  headerLines = read.lines;
  if (!read.endedAtDataPeriods) {
    error = {read.lines, "", "the header has no DATA PERIODS line before the hourly lines, so the file is not a weather file"};
    return false;
  }
  return true;
}

}  // namespace Quelmor
