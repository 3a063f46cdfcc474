#include "records/DesignDayFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>

#include "afx/afxstr.h"
#include "os/File.h"
#include "records/FileText.h"
#include "records/NameText.h"
#include "records/StrictNumber.h"
#include "records/WeatherFileHeader.h"

namespace Quelmor {
namespace {

using records_detail::CheckLocationNames;
constexpr auto Quoted = records_detail::QuotedFileText;

// Larger than any design-day file (those of the design tables are below 100 KB).
constexpr std::uintmax_t kLargestDesignDayFile = 16 * 1024 * 1024;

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
  std::string_view name = TrimmedName(location.name);
  constexpr std::string_view kSuffix = "Design_Conditions";
  if (EndsWithNoCase(name, kSuffix)) name = TrimmedName(name.substr(0, name.size() - kSuffix.size()));
  const std::size_t last = name.rfind('_');
  if (last == std::string_view::npos) {
    location.city = std::string(name);
    return;
  }
  location.country = std::string(TrimmedName(name.substr(last + 1)));
  const std::string_view rest = name.substr(0, last);
  const std::size_t middle = rest.rfind('_');
  if (middle == std::string_view::npos) {
    location.city = std::string(TrimmedName(rest));
    return;
  }
  location.province = std::string(TrimmedName(rest.substr(middle + 1)));
  location.city = std::string(TrimmedName(rest.substr(0, middle)));
}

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
    done.text = std::string(AfxTrimSpace(field));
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
  if (!object.fields.empty() || !AfxTrimSpace(field).empty()) {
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

}  // namespace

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
      if (!CheckLocationNames(file.location, error, ObjectText("Site:Location", object))) return false;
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
    weatherFile = records_detail::StartsWithKeyword(head, "LOCATION");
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
