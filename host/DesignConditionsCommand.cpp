#include "host/DesignConditionsCommand.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include <nlohmann/json.hpp>

#include "host/Catalogue.h"
#include "host/ExitStatus.h"
#include "host/ImportSummary.h"
#include "host/NumberText.h"
#include "records/DesignDayImport.h"
#include "records/HourlyDesignConditions.h"
#include "zovo/VODiduvorData.h"

namespace host {
namespace {

using Quelmor::HourlyColumnValue;
using Quelmor::HourlyDesignConditions;

// What a single typical year does to the values, said where it is one.
constexpr const char* kTypicalYearNote =
    "a typical year is made of months chosen for being ordinary, so its cold and hot spells are milder than those of "
    "the long record the design code's values come from: the winter values come out milder (higher) than the "
    "code's, and the summer extremes a little lower";

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The value in the tables' units (hPa, percent), as import and export give it.
std::string ValueText(const HourlyColumnValue& value) {
  if (value.column->unit == Quelmor::WeatherUnit::ZoneCode)
    return CVODiduvorData::DistrictCodeToStr(static_cast<int>(*value.recordValue)).str();
  return FormatTableNumber(*value.recordValue * value.column->Units().recordToTable);
}

const char* UnitText(const HourlyColumnValue& value) {
  return value.column->unit == Quelmor::WeatherUnit::ZoneCode ? "" : value.column->Units().tableUnit;
}

std::string FileNames(const DesignConditionsCommandOptions& options) {
  std::string text;
  for (const std::string& file : options.files) text += (text.empty() ? "" : ", ") + file;
  return text;
}

std::string RecordLine(const HourlyDesignConditions& conditions, const DesignConditionsCommandOptions& options) {
  return std::to_string(conditions.years) + (conditions.years == 1 ? " year (" : " years (") + FileNames(options) + "), " +
         std::to_string(conditions.hours) + " hourly lines of " + std::to_string(conditions.expectedHours) + " hours, " +
         std::to_string(conditions.hoursWithoutDryBulb) + " hours missing (no line or no dry bulb)";
}

std::string TypicalLine(const HourlyDesignConditions& conditions) {
  if (!conditions.typicalYear) {
    return conditions.years == 1 ? "a single year of record: the design code's values are statistics of many years, "
                                   "which one year only approximates"
                                 : "";
  }
  return std::string(conditions.years == 1 ? "the file is a single typical year, not a long record: "
                                           : "the files are typical years, not a long record: ") +
         kTypicalYearNote;
}

std::string ExtremeText(const Quelmor::HourlyExtreme& extreme) {
  return FormatTableNumber(extreme.dryBulbC) + " °C on " + std::to_string(extreme.month) + "/" + std::to_string(extreme.day) +
         " at " + std::to_string(extreme.hour) + ":00 of year " + std::to_string(extreme.year + 1);
}

void WriteText(const HourlyDesignConditions& conditions, const DesignConditionsCommandOptions& options, std::ostream& out) {
  const Quelmor::DesignDayLocation& location = conditions.location;
  out << "station: " << location.city << " / " << location.province << " / " << location.country;
  if (!location.stationNumber.empty()) out << " (" << location.stationNumber << ")";
  out << ", latitude " << Degrees(location.latitude) << ", longitude " << Degrees(location.longitude);
  if (location.elevation) out << ", elevation " << Degrees(*location.elevation) << " m";
  out << "\nrecord: " << RecordLine(conditions, options) << '\n';
  const std::string typical = TypicalLine(conditions);
  if (!typical.empty()) out << "note: " << typical << '\n';
  for (const HourlyColumnValue& value : conditions.columns) {
    out << value.column->name << ": ";
    if (!value.recordValue) {
      out << "no value: " << value.whyEmpty;
      if (value.hoursMissing > 0) out << " (" << value.hoursMissing << " hours missing)";
      out << '\n';
      continue;
    }
    const std::string unit = UnitText(value);
    out << ValueText(value) << (unit.empty() ? "" : " " + unit) << " — " << value.basis;
    if (value.hoursUsed > 0 || value.hoursMissing > 0)
      out << "; " << value.hoursUsed << " hours used, " << value.hoursMissing << " missing";
    out << '\n';
  }
  if (!conditions.notGiven.empty()) {
    out << "no value from hourly records for";
    for (std::size_t k = 0; k < conditions.notGiven.size(); ++k) out << (k == 0 ? " " : ", ") << conditions.notGiven[k]->name;
    out << '\n';
  }
  if (conditions.highest && conditions.lowest)
    out << "extremes: highest " << ExtremeText(*conditions.highest) << ", lowest " << ExtremeText(*conditions.lowest) << '\n';
}

nlohmann::ordered_json ExtremeJson(const std::optional<Quelmor::HourlyExtreme>& extreme) {
  if (!extreme) return nullptr;
  return {{"DryBulb", RoundedToTableDigits(extreme->dryBulbC)}, {"Month", extreme->month}, {"Day", extreme->day},
          {"Hour", extreme->hour}, {"Year", extreme->year + 1}};
}

nlohmann::ordered_json Json(const HourlyDesignConditions& conditions, const DesignConditionsCommandOptions& options) {
  const Quelmor::DesignDayLocation& location = conditions.location;
  nlohmann::ordered_json json;
  json["Station"] = {{"City", location.city},           {"Province", location.province},
                     {"Country", location.country},     {"StationNumber", location.stationNumber},
                     {"Latitude", location.latitude},   {"Longitude", location.longitude},
                     {"Elevation", location.elevation ? nlohmann::ordered_json(*location.elevation) : nullptr}};
  json["Files"] = options.files;
  json["Years"] = conditions.years;
  json["Hours"] = conditions.hours;
  json["ExpectedHours"] = conditions.expectedHours;
  json["HoursMissing"] = conditions.hoursWithoutDryBulb;
  json["TypicalYear"] = conditions.typicalYear;
  const std::string typical = TypicalLine(conditions);
  json["Note"] = typical.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(typical);
  nlohmann::ordered_json columns = nlohmann::ordered_json::object();
  for (const HourlyColumnValue& value : conditions.columns) {
    nlohmann::ordered_json column;
    if (!value.recordValue) column["Value"] = nullptr;
    else if (value.column->unit == Quelmor::WeatherUnit::ZoneCode) column["Value"] = ValueText(value);
    else column["Value"] = RoundedToTableDigits(*value.recordValue * value.column->Units().recordToTable);
    column["Unit"] = UnitText(value);
    column["Basis"] = value.recordValue ? nlohmann::ordered_json(value.basis) : nullptr;
    column["HoursUsed"] = value.hoursUsed;
    column["HoursMissing"] = value.hoursMissing;
    column["WhyEmpty"] = value.recordValue ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value.whyEmpty);
    columns[value.column->name] = std::move(column);
  }
  json["Columns"] = std::move(columns);
  nlohmann::ordered_json notGiven = nlohmann::ordered_json::array();
  for (const auto* column : conditions.notGiven) notGiven.push_back(column->name);
  json["NotGiven"] = std::move(notGiven);
  if (conditions.degreeDays) {
    json["DegreeDays"] = {{"HDD18", std::round(conditions.degreeDays->heating18)},
                          {"CDD26", std::round(conditions.degreeDays->cooling26)},
                          {"Mild", Quelmor::IsMildClimate(*conditions.degreeDays)}};
  } else {
    json["DegreeDays"] = nullptr;
  }
  json["Highest"] = ExtremeJson(conditions.highest);
  json["Lowest"] = ExtremeJson(conditions.lowest);
  return json;
}

}  // namespace

int RunDesignConditions(const CommandContext& context, const DesignConditionsCommandOptions& options, OutputFormat format) {
  std::vector<Quelmor::HourlyWeatherFile> years(options.files.size());
  for (std::size_t k = 0; k < options.files.size(); ++k) {
    Quelmor::DesignDayFileError error;
    if (!Quelmor::ReadHourlyWeatherFile(options.files[k], years[k], error)) {
      // A place in the file comes first, as editors read it.
      if (error.line == 0) return Fail(context, kExitBadInput, options.files[k] + ": " + error.message);
      context.err << options.files[k] << ':' << error.line << ':' << error.column << ": " << error.message << '\n';
      return kExitBadInput;
    }
  }
  HourlyDesignConditions conditions;
  std::string error;
  if (!Quelmor::ComputeHourlyDesignConditions(years, conditions, error)) return Fail(context, kExitBadInput, error);

  Quelmor::DesignDayImportResult stored;
  if (options.store) {
    int status = kExitSuccess;
    Ostrel::CADODatabase* db = OpenForWriting(context, status);
    if (db == nullptr) return status;
    Quelmor::DesignDayImportOptions how;
    how.source = options.source;
    how.db = db;
    const Quelmor::DesignDayLocation& location = conditions.location;
    how.names = options.names.size() == 3
                    ? std::array<CString, 3>{options.names[0], options.names[1], options.names[2]}
                    : std::array<CString, 3>{location.country, location.province, location.city};
    if (!Quelmor::StoreDesignConditions(conditions.Conditions(), options.files.front(), how, stored)) {
      return Fail(context, kExitBadInput,
                  stored.errorText + (stored.namesMissing && options.names.empty() ? "; name them with --names COUNTRY PROVINCE CITY" : ""));
    }
    for (const std::string& warning : stored.warnings) context.err << options.files.front() << ": warning: " << warning << '\n';
    if (conditions.typicalYear) {
      context.err << options.files.front()
                  << ": warning: stored from a typical year, whose winter values are milder than the design code's\n";
    }
  }

  if (format == OutputFormat::Json) {
    nlohmann::ordered_json json = Json(conditions, options);
    if (options.store) {
      json["Stored"] = {{"Table", WeatherTableText(options.source)}, {"CId", stored.cityId},
                        {"CityAdded", stored.cityAdded}, {"RowUpdated", stored.rowUpdated}};
    }
    context.out << json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  } else {
    WriteText(conditions, options, context.out);
    if (options.store) {
      context.out << StationSummaryLine(options.source, stored.rowUpdated, stored.cityAdded) << ": " << stored.countryName.str() << " / "
                  << stored.provinceName.str() << " / " << stored.cityName.str() << " (city " << stored.cityId << ")\n";
    }
  }
  return kExitSuccess;
}

}  // namespace host
