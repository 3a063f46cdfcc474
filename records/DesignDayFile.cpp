#include "records/DesignDayFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <span>

#include "afx/afxstr.h"
#include "os/File.h"
#include "records/FileText.h"
#include "records/StrictNumber.h"
#include "records/TextEncoding.h"

namespace Quelmor {
namespace {

constexpr auto Quoted = records_detail::QuotedFileText;

// A line longer than this is not a header line of a weather file (its hourly lines are ~150 bytes).
constexpr std::size_t kLongestHeaderLine = 64 * 1024;
// Larger than any design-day file (those of the design tables are below 100 KB).
constexpr std::uintmax_t kLargestDesignDayFile = 16 * 1024 * 1024;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return AfxEqualNoCase(a, b); }

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

bool SamePercentile(double a, double b) { return std::fabs(a - b) < 1e-9; }

std::string KindText(DesignDayKind kind) {
  switch (kind) {
    case DesignDayKind::HeatingDryBulb: return "heating dry-bulb";
    case DesignDayKind::CoolingDryBulb: return "cooling dry-bulb";
    case DesignDayKind::CoolingWetBulb: return "cooling wet-bulb";
  }
  return "";
}

// The country, province and city of a location name "CITY_PROVINCE_COUNTRY", with the design
// tables' " Design_Conditions" after it or not. A city name may hold '_' itself: the last two
// parts are the province and the country.
void SplitLocationName(DesignDayLocation& location) {
  std::string_view name = Trimmed(location.name);
  constexpr std::string_view kSuffix = "Design_Conditions";
  if (EndsWithNoCase(name, kSuffix)) name = Trimmed(name.substr(0, name.size() - kSuffix.size()));
  const std::size_t last = name.rfind('_');
  if (last == std::string_view::npos) {
    location.city = std::string(name);
    return;
  }
  location.country = std::string(Trimmed(name.substr(last + 1)));
  const std::string_view rest = name.substr(0, last);
  const std::size_t middle = rest.rfind('_');
  if (middle == std::string_view::npos) {
    location.city = std::string(Trimmed(rest));
    return;
  }
  location.province = std::string(Trimmed(rest.substr(middle + 1)));
  location.city = std::string(Trimmed(rest.substr(0, middle)));
}

// ---- .ddy ----------------------------------------------------------------------------------

struct ObjectField {
  std::string text;  // trimmed; a line break inside a field reads as a blank
  std::size_t line = 0;
  std::size_t column = 1;  // of its first character that is not a blank, in characters
};

struct FileObject {
  std::vector<ObjectField> fields;  // the class name first
  std::size_t line = 0;
  std::size_t column = 1;
};

// Splits the text into objects. False at a NUL byte or an object without its ';'.
bool SplitObjects(std::string_view text, std::vector<FileObject>& objects, DesignDayFileError& error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t line = 1;
  std::size_t column = 0;  // of the character at hand, in characters
  FileObject object;
  std::string field;
  std::size_t fieldLine = 0;  // 0: nothing of the field seen yet
  std::size_t fieldColumn = 1;
  bool inComment = false;
  auto endField = [&] {
    ObjectField done;
    done.text = std::string(Trimmed(field));
    done.line = fieldLine != 0 ? fieldLine : line;
    done.column = fieldLine != 0 ? fieldColumn : column;
    if (object.fields.empty()) {
      object.line = done.line;
      object.column = done.column;
    }
    object.fields.push_back(std::move(done));
    field.clear();
    fieldLine = 0;
  };
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;  // not a UTF-8 continuation byte
    if (c == '\n') {
      ++line;
      column = 0;
      inComment = false;
      if (fieldLine != 0) field += ' ';
      continue;
    }
    if (c == '\0') {
      error = {line, "", "the file holds a NUL byte, so it is not a design-day file", column};
      return false;
    }
    if (inComment) continue;
    if (c == '!') {
      inComment = true;
      continue;
    }
    if (c == ',' || c == ';') {
      endField();
      if (c == ';') {
        objects.push_back(std::move(object));
        object = FileObject();
      }
      continue;
    }
    if (c == '\r' || c == '\t') {
      if (fieldLine != 0) field += ' ';
      continue;
    }
    if (fieldLine == 0 && c == ' ') continue;
    if (fieldLine == 0) {
      fieldLine = line;
      fieldColumn = column;
    }
    field += c;
  }
  if (!object.fields.empty() || !Trimmed(field).empty()) {
    if (object.fields.empty()) endField();
    error = {object.line, Quoted(object.fields.front().text), "the object does not end with ';'", object.column};
    return false;
  }
  return true;
}

std::string ObjectText(const char* what, const FileObject& object) {
  std::string text = what;
  if (object.fields.size() > 1 && !object.fields[1].text.empty()) {
    text += ' ';
    text += Quoted(object.fields[1].text);
  }
  return text;
}

// Field k of the object as a number: none when it is empty or absent; false when it does not read.
bool NumberField(const FileObject& object, std::size_t k, const char* label, const std::string& what,
                 DesignDayField& field, DesignDayFileError& error) {
  field.label = label;
  field.line = object.line;
  field.column = object.column;
  field.value.reset();
  if (k >= object.fields.size()) return true;
  const ObjectField& text = object.fields[k];
  field.line = text.line;
  field.column = text.column;
  if (text.text.empty()) return true;
  double value = 0.0;
  if (!ParseStrictDouble(text.text, value)) {
    error = {text.line, what, std::string(label) + ' ' + Quoted(text.text) + " is not a number", text.column};
    return false;
  }
  field.value = value;
  return true;
}

bool ReadLocation(const FileObject& object, DesignDayLocation& location, DesignDayFileError& error) {
  const std::string what = ObjectText("Site:Location", object);
  location.line = object.line;
  location.column = object.column;
  location.name = object.fields.size() > 1 ? object.fields[1].text : std::string();
  if (location.name.empty()) {
    error = {object.line, what, "the location has no name", object.column};
    return false;
  }
  DesignDayField latitude, longitude, elevation;
  if (!NumberField(object, 2, "Latitude", what, latitude, error)) return false;
  if (!NumberField(object, 3, "Longitude", what, longitude, error)) return false;
  if (!NumberField(object, 5, "Elevation", what, elevation, error)) return false;
  for (const DesignDayField* field : {&latitude, &longitude}) {
    if (!field->value) {
      error = {field->line, what, "the location has no " + field->label, field->column};
      return false;
    }
  }
  location.latitude = *latitude.value;
  location.longitude = *longitude.value;
  location.elevation = elevation.value;
  SplitLocationName(location);
  return true;
}

// What the name of a design day marks, when it marks an annual heating or cooling day: the words
// "Ann", "Htg" or "Clg", a percentile, "Condns" and the condition, one after the other. Returns
// false for a day this reads nothing of; an annual day of a percentile the tables do not have is an
// error.
bool ClassifyDesignDay(const FileObject& object, const std::string& what, DesignDay& day, bool& recognised,
                       DesignDayFileError& error) {
  recognised = false;
  // A design day has a name: the reader takes only objects with one.
  const ObjectField& name = object.fields[1];
  std::vector<std::string_view> words;
  std::string_view rest = day.name;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    if (!word.empty()) words.push_back(word);
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  for (std::size_t k = 0; k + 4 < words.size(); ++k) {
    if (!EqualNoCase(words[k], "Ann") || !EqualNoCase(words[k + 3], "Condns")) continue;
    const bool heating = EqualNoCase(words[k + 1], "Htg");
    if (!heating && !EqualNoCase(words[k + 1], "Clg")) continue;
    const std::string_view percentText = words[k + 2];
    const std::string_view condition = words[k + 4];
    if (heating) {
      if (!EqualNoCase(condition, "DB")) continue;
      day.kind = DesignDayKind::HeatingDryBulb;
    } else if (EqualNoCase(condition, "DB=>MWB") || EqualNoCase(condition, "DB=>MCWB")) {
      day.kind = DesignDayKind::CoolingDryBulb;
    } else if (EqualNoCase(condition, "WB=>MDB") || EqualNoCase(condition, "WB=>MCDB")) {
      day.kind = DesignDayKind::CoolingWetBulb;
    } else {
      continue;
    }
    double percentile = 0.0;
    if (percentText.size() < 2 || percentText.back() != '%' ||
        !ParseStrictDouble(percentText.substr(0, percentText.size() - 1), percentile)) {
      error = {name.line, what, Quoted(percentText) + " is not a percentile", name.column};
      return false;
    }
    bool known = false;
    for (double p : heating ? std::span<const double>(kHeatingPercentiles) : std::span<const double>(kCoolingPercentiles))
      known = known || SamePercentile(p, percentile);
    if (!known) {
      error = {name.line, what,
               "the percentile " + PercentileText(percentile) + " is none of the design tables' " +
                   (heating ? "heating percentiles (99.6 %, 99 %)" : "cooling percentiles (0.4 %, 1 %, 2 %)"),
               name.column};
      return false;
    }
    day.percentile = percentile;
    recognised = true;
    return true;
  }
  return true;
}

bool ReadDesignDay(const FileObject& object, DesignDay& day, bool& recognised, DesignDayFileError& error) {
  const std::string what = ObjectText("design day", object);
  recognised = false;
  if (object.fields.size() < 2 || object.fields[1].text.empty()) return true;  // no name, no annual day
  day.name = object.fields[1].text;
  day.line = object.line;
  day.column = object.column;
  if (!ClassifyDesignDay(object, what, day, recognised, error)) return false;
  if (!recognised) return true;
  // The fields are taken by position (the class name is 0). Files of an older layout, and a decimal
  // comma that splits a number, put other fields at these positions: the keyword fields show it.
  struct KeywordField {
    std::size_t position;
    const char* label;
    std::vector<std::string_view> words;  // "" allows the field to be empty
  };
  static const KeywordField kKeywords[] = {
      {4, "Day Type", {"SummerDesignDay", "WinterDesignDay", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                       "Friday", "Saturday", "Holiday", "CustomDay1", "CustomDay2"}},
      {7, "Dry-Bulb Temperature Range Modifier Type",
       {"", "DefaultMultipliers", "MultiplierSchedule", "DifferenceSchedule", "TemperatureProfileSchedule"}},
      {9, "Humidity Condition Type",
       {"", "WetBulb", "DewPoint", "HumidityRatio", "Enthalpy", "RelativeHumiditySchedule", "WetBulbProfileDefaultMultipliers",
        "WetBulbProfileDifferenceSchedule", "WetBulbProfileMultiplierSchedule"}},
      {18, "Rain Indicator", {"", "Yes", "No"}},
  };
  for (const KeywordField& keyword : kKeywords) {
    const bool present = keyword.position < object.fields.size();
    const std::string_view text = present ? std::string_view(object.fields[keyword.position].text) : std::string_view();
    if (std::any_of(keyword.words.begin(), keyword.words.end(), [&](std::string_view w) { return EqualNoCase(w, text); }))
      continue;
    error = {present ? object.fields[keyword.position].line : object.line, what,
             "field " + std::to_string(keyword.position) + " is " + Quoted(text) + ", not a " + keyword.label +
                 ": the fields are not where a design day has them (Name, Month, Day of Month, Day Type, Maximum "
                 "Dry-Bulb Temperature, …); is a number written with a decimal comma?",
             present ? object.fields[keyword.position].column : object.column};
    return false;
  }
  if (!NumberField(object, 5, "Maximum Dry-Bulb Temperature", what, day.dryBulb, error)) return false;
  if (!NumberField(object, 6, "Daily Dry-Bulb Temperature Range", what, day.dryBulbRange, error)) return false;
  if (!NumberField(object, 15, "Barometric Pressure", what, day.pressure, error)) return false;
  if (!NumberField(object, 16, "Wind Speed", what, day.windSpeed, error)) return false;
  // The wet bulb at the maximum dry bulb, when the humidity is given as one (empty: the default,
  // a wet bulb).
  day.humidityType = object.fields.size() > 9 ? object.fields[9].text : std::string();
  if (day.humidityType.empty() || (day.humidityType.size() >= 7 && EqualNoCase(std::string_view(day.humidityType).substr(0, 7), "WetBulb"))) {
    if (!NumberField(object, 10, "Wetbulb or DewPoint at Maximum Dry-Bulb", what, day.wetBulb, error)) return false;
  } else {
    day.wetBulb.label = "Wetbulb or DewPoint at Maximum Dry-Bulb";
    day.wetBulb.line = object.fields.size() > 10 ? object.fields[10].line : object.line;
    day.wetBulb.column = object.fields.size() > 10 ? object.fields[10].column : object.column;
  }
  return true;
}

// ---- .epw ----------------------------------------------------------------------------------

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

// The 1-based column, in characters, of the byte at offset in line.
std::size_t CharacterColumn(std::string_view line, std::size_t offset) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;  // not a UTF-8 continuation byte
  return column;
}

// A header line split at its commas; the fields are views into text, without blanks around them.
struct HeaderLine {
  std::string_view text;
  std::size_t number = 0;  // 1-based
  std::vector<std::string_view> fields;

  HeaderLine(std::string_view line, std::size_t lineNumber) : text(line), number(lineNumber) {
    for (;;) {
      const std::size_t comma = line.find(',');
      fields.push_back(Trimmed(line.substr(0, comma)));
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

bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  return line.size() > keyword.size() && EqualNoCase(line.substr(0, keyword.size()), keyword) && line[keyword.size()] == ',';
}

bool CheckNames(const DesignDayLocation& location, DesignDayFileError& error, const std::string& what) {
  for (const std::string* name : {&location.name, &location.country, &location.province, &location.city}) {
    if (!IsValidUtf8(*name)) {
      error = {location.line, what, "the location name " + Quoted(*name) + " is not UTF-8 text", location.column};
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PercentileText(double percentile) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %%", percentile);
  return text;
}

std::string DesignDayFileError::Text() const {
  std::string text;
  if (line > 0) text = "line " + std::to_string(line);
  if (!object.empty()) text += (text.empty() ? "" : ", ") + object;
  return text.empty() ? message : text + ": " + message;
}

bool ParseDesignDays(std::string_view text, DesignDayFile& file, DesignDayFileError& error) {
  file = DesignDayFile();
  file.kind = DesignDayFileKind::DesignDays;
  error = DesignDayFileError();
  std::vector<FileObject> objects;
  if (!SplitObjects(text, objects, error)) return false;

  const FileObject* location = nullptr;
  std::size_t designDayObjects = 0;
  for (const FileObject& object : objects) {
    const std::string& className = object.fields.front().text;
    if (EqualNoCase(className, "Site:Location")) {
      if (location != nullptr) {
        error = {object.line, ObjectText("Site:Location", object),
                 "a second location; the first is at line " + std::to_string(location->line), object.column};
        return false;
      }
      location = &object;
      if (!ReadLocation(object, file.location, error)) return false;
      if (!CheckNames(file.location, error, ObjectText("Site:Location", object))) return false;
    } else if (EqualNoCase(className, "SizingPeriod:DesignDay")) {
      ++designDayObjects;
      DesignDay day;
      bool recognised = false;
      if (!ReadDesignDay(object, day, recognised, error)) return false;
      if (!recognised) continue;
      for (const DesignDay& earlier : file.days) {
        if (earlier.kind == day.kind && SamePercentile(earlier.percentile, day.percentile)) {
          error = {object.line, ObjectText("design day", object),
                   "a second " + PercentileText(day.percentile) + ' ' + KindText(day.kind) +
                       " design day; the first is at line " + std::to_string(earlier.line),
                   object.column};
          return false;
        }
      }
      file.days.push_back(std::move(day));
    }
  }
  if (location == nullptr) {
    error = {0, "", "the file has no location (Site:Location)"};
    return false;
  }
  if (file.days.empty()) {
    error = {0, "",
             designDayObjects == 0
                 ? std::string("the file has no design days (SizingPeriod:DesignDay)")
                 : "none of its " + std::to_string(designDayObjects) +
                       " design days is an annual heating or cooling design day (\"… Ann Htg 99.6% Condns DB\", "
                       "\"… Ann Clg .4% Condns DB=>MWB\", \"… Ann Clg .4% Condns WB=>MDB\")"};
    return false;
  }
  return true;
}

namespace {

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
      if (!CheckNames(file.location, error, "LOCATION")) return false;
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

bool ReadDesignDayFile(const std::string& path, DesignDayFile& file, DesignDayFileError& error) {
  error = DesignDayFileError();
  std::ifstream in;
  if (!records_detail::OpenFileToRead(path, in, error.message)) return false;
  // The kind: by the name, else by the first line.
  bool weatherFile = EndsWithNoCase(path, ".epw");
  if (!weatherFile && !EndsWithNoCase(path, ".ddy")) {
    char start[16] = {};
    in.read(start, sizeof start);
    std::string_view head(start, static_cast<std::size_t>(in.gcount()));
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    weatherFile = StartsWithKeyword(head, "LOCATION");
    in.clear();
    in.seekg(0);
  }
  if (weatherFile) return ParseWeatherFileHeader(in, file, error);

  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(VdvOs::PathFromUtf8(path), ec);
  if (!ec && size > kLargestDesignDayFile) {
    error.message = "the file has " + std::to_string(size) + " bytes, more than a design-day file can have (" +
                    std::to_string(kLargestDesignDayFile) + ")";
    return false;
  }
  std::string text;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestDesignDayFile) {
      error.message = "the file is larger than a design-day file can be (" + std::to_string(kLargestDesignDayFile) + " bytes)";
      return false;
    }
  }
  if (in.bad()) {
    error.message = "cannot read the file";
    return false;
  }
  return ParseDesignDays(text, file, error);
}

}  // namespace Quelmor
