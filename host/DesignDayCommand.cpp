#include "host/DesignDayCommand.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/Catalogue.h"
#include "host/ExitStatus.h"
#include "host/ImportSummary.h"
#include "host/NumberText.h"
#include "host/OutputFormat.h"
#include "records/DesignDayImport.h"

namespace host {
namespace {

std::optional<double> PercentileOption(const std::string& text) {
  double value = 0.0;
  if (text == "code" || !ParseStrictDouble(text, value)) return std::nullopt;
  return value;
}

// A coordinate or an elevation as the file gave it (-105.18, not -105.2).
std::string Degrees(double value) { return FormatTableNumber(value); }

// The lines after the import's summary line: the station, where the summer and winter values
// come from, and the columns the file gave no value for.
std::string Details(const Quelmor::DesignDayImportResult& result) {
  const Quelmor::DesignConditions& conditions = result.conditions;
  const Quelmor::DesignDayLocation& location = result.file.location;
  std::string text = "station: " + result.countryName.str() + " / " + result.provinceName.str() + " / " +
                     result.cityName.str() + " (city " + std::to_string(result.cityId) + "), latitude " +
                     Degrees(location.latitude) + ", longitude " + Degrees(location.longitude) + '\n';

  const char* wetBulbs = conditions.wetBulbSource == Quelmor::WetBulbSource::WetBulbDays
                             ? "the wet-bulb design days"
                             : "the coincident wet bulbs of the dry-bulb design days (the file has no wet-bulb days)";
  if (conditions.coolingPercentile) {
    text += "summer: the " + Quelmor::PercentileText(*conditions.coolingPercentile) + " cooling design day; wet bulb from " +
            (conditions.wetBulbSource == Quelmor::WetBulbSource::WetBulbDays ? "its wet-bulb day" : "its coincident wet bulb") + '\n';
  } else {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.3f %%", Quelmor::kDesignCodeCoolingPercentile);
    text += std::string("summer: design code, 50 h unmet (") + percent + "), interpolated between the 0.4 % and 1 % days; wet bulb from " + wetBulbs + '\n';
  }
  if (conditions.heatingPercentile) {
    text += "winter: the " + Quelmor::PercentileText(*conditions.heatingPercentile) + " heating design day\n";
  } else {
    text += "winter: design code, air conditioning from the 99.6 % and heating from the 99 % heating design day\n";
  }
  if (conditions.summerPressureFromElevation || conditions.winterPressureFromElevation) {
    text += std::string("pressure: the standard atmosphere at ") + Degrees(location.elevation.value_or(0.0)) + " m, as the " +
            (result.file.kind == Quelmor::DesignDayFileKind::WeatherFileHeader ? "file gives none" : "design days give none") + '\n';
  }
  if (!conditions.missing.empty()) {
    text += "no value in the file for";
    for (std::size_t k = 0; k < conditions.missing.size(); ++k) text += (k == 0 ? " " : ", ") + std::string(conditions.missing[k]->name);
    text += result.rowUpdated ? " (the stored values are kept)\n" : " (left empty)\n";
  }
  return text;
}

}  // namespace

int RunImportDesignDays(const CommandContext& context, const DesignDayCommandOptions& options, OutputFormat format) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = OpenForWriting(context, status);
  if (db == nullptr) return status;

  Quelmor::DesignDayImportOptions how;
  how.source = options.source;
  how.db = db;
  how.choice.heatingPercentile = PercentileOption(options.heating);
  how.choice.coolingPercentile = PercentileOption(options.cooling);
  if (options.names.size() == 3) how.names = std::array<CString, 3>{options.names[0], options.names[1], options.names[2]};

  Quelmor::DesignDayImportResult result;
  if (!Quelmor::ImportDesignDays(options.file, how, result)) {
    const std::string message = result.errorText + (result.namesMissing ? " with --names COUNTRY PROVINCE CITY" : "");
    // An error at a place in the file begins with that place, as editors read it.
    if (result.errorLine == 0) return Fail(context, kExitBadInput, message);
    std::string line = message;
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    context.err << line << '\n';
    return kExitBadInput;
  }
  // Stored all the same: a contradiction can be real.
  for (const std::string& warning : result.warnings) context.err << options.file << ": warning: " << warning << '\n';

  if (format == OutputFormat::Text) {
    context.out << StationSummaryLine(options.source, result.rowUpdated, result.cityAdded) << '\n' << Details(result);
    return kExitSuccess;
  }
  // The same as one object: the import's counts, then the details' lines by what they say.
  nlohmann::ordered_json json = {{"Table", WeatherTableText(options.source)},
                                 {"Rows", 1},
                                 {"Added", result.rowUpdated ? 0 : 1},
                                 {"Updated", result.rowUpdated ? 1 : 0},
                                 {"NewCities", result.cityAdded ? 1 : 0},
                                 {"CId", result.cityId},
                                 {"CountryName", result.countryName.str()},
                                 {"ProvinceName", result.provinceName.str()},
                                 {"CityName", result.cityName.str()},
                                 {"LatitudeDeg", RoundedToTableDigits(result.file.location.latitude)},
                                 {"LongitudeDeg", RoundedToTableDigits(result.file.location.longitude)},
                                 {"Summer", nullptr},
                                 {"Winter", nullptr},
                                 {"Pressure", nullptr},
                                 {"NoValue", nlohmann::ordered_json::array()}};
  std::istringstream lines(Details(result));
  for (std::string line; std::getline(lines, line);) {
    for (const char* key : {"summer", "winter", "pressure"}) {
      const std::string head = std::string(key) + ": ";
      if (line.rfind(head, 0) != 0) continue;
      std::string name = key;
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      json[name] = line.substr(head.size());
    }
  }
  for (const Quelmor::WeatherColumn* column : result.conditions.missing) json["NoValue"].push_back(column->name);
  WriteJson(context.out, json);
  return kExitSuccess;
}

}  // namespace host
