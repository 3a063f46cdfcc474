#include "host/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "admin/CitySearch.h"
#include "admin/RecycleBin.h"
#include "entry/ShowWeatherDlg.h"
#include "host/Catalogue.h"
#include "host/CatalogueLevels.h"
#include "host/Compare.h"
#include "host/DatabaseUri.h"
#include "host/ExitStatus.h"
#include "host/FilePosition.h"
#include "host/ImportSummary.h"
#include "host/MoistAirValues.h"
#include "host/NumberText.h"
#include "host/OutputFormat.h"
#include "host/RecordJson.h"
#include "host/ScenarioRunner.h"
#include "host/ScenarioScript.h"
#include "host/TextEncoding.h"
#include "host/WeatherCsv.h"
#include "host/WindowBackend.h"
#include "os/Environment.h"
#include "os/File.h"
#include "records/CodeValues.h"
#include "records/NewCatalogue.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

const char* TableName(int source) { return WeatherTableText(source); }

// A catalogue shipped with the module (records/NewCatalogue.h finds it), else in the source tree.
std::string ShippedCatalogue(const char* fileName) {
  const std::string installed = Quelmor::FindShippedCatalogue(fileName);
  if (!installed.empty()) return installed;
  return std::string(VDV_SOURCE_DATA_DIR) + "/" + fileName;
}

// How messages name a file; "-" is standard input.
std::string FileLabel(const std::string& file) { return file == "-" ? "standard input" : file; }

// The file's bytes ("-": standard input's); false with a one-line reason.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  if (path == "-") {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    if (std::cin.bad()) {
      error = "cannot read standard input";
      return false;
    }
    bytes = buffer.str();
    return true;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(VdvOs::PathFromUtf8(path), ec)) {
    error = path + ": is a folder, not a file";
    return false;
  }
  std::ifstream in(VdvOs::PathFromUtf8(path), std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  bytes = buffer.str();
  return true;
}

// Opens the catalogue for what the command does with it: a command that only reads never
// creates or changes anything, and only init takes over a database that holds other tables.
Ostrel::CADODatabase* Open(const CommandContext& context, int& status,
                           CQVDBGlobalSetting::Intent intent = CQVDBGlobalSetting::Intent::Write) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetIntent(intent);
  std::string error;
  // The environment takes the same forms as --db (which the command line has checked).
  const std::optional<std::string> fromEnvironment = VdvOs::GetNonEmptyEnvironment("VODIDUVOR_DB");
  if (!context.databaseUri && fromEnvironment) {
    const std::string problem = DatabaseUriProblem(*fromEnvironment);
    if (!problem.empty()) {
      status = Fail(context, kExitBadInput, "$VODIDUVOR_DB: " + problem);
      return nullptr;
    }
    // Set here, so that a URI the engines refuse is named as coming from the environment.
    if (!settings->SetConnectionUri(CString(*fromEnvironment))) {
      status = Fail(context, kExitBadInput, "$VODIDUVOR_DB: " + settings->GetLastErrorText().str());
      return nullptr;
    }
  }
  Ostrel::CADODatabase* db = OpenCatalogue(context.databaseUri ? &*context.databaseUri : nullptr, error);
  if (db == nullptr) {
    if (settings->GetRefusal() == CQVDBGlobalSetting::Refusal::OtherTables) error += "; `vodiduvor init` adds them to it";
    if (settings->GetRefusal() == CQVDBGlobalSetting::Refusal::NoCatalogue) error += "; `vodiduvor init` creates it";
    status = Fail(context, kExitBadInput, error);
  }
  return db;
}

// An error at a place in a file: "FILE:LINE:COLUMN: message", as editors read it.
int FailInFile(const CommandContext& context, const std::string& file, const TextPosition& position,
               const std::string& message) {
  std::string line = PositionPrefix(file, position) + message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  context.err << line << '\n';
  return kExitBadInput;
}

// "FILE:LINE:COLUMN: warning: message", one line; the command goes on.
void WarnInFile(const CommandContext& context, const std::string& file, const TextPosition& position,
                const std::string& message) {
  std::string line = PositionPrefix(file, position) + "warning: " + message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  context.err << line << '\n';
}

// A file open for reading; closed with the object.
struct OpenFile {
  std::FILE* file = nullptr;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (file) std::fclose(file);
  }
};

// Copies what from holds into a new temporary file (gone when closed); false with a reason.
bool Spool(std::FILE* from, OpenFile& spooled, std::string& error, const std::string& name) {
  spooled.file = VdvOs::OpenTemporaryFile(error);
  if (!spooled.file) {
    error = name + ": " + error;
    return false;
  }
  std::vector<char> buffer(256 * 1024);
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
    if (std::fwrite(buffer.data(), 1, read, spooled.file) != read) {
      error = "cannot write a temporary file for " + name + ": " + std::strerror(errno);
      return false;
    }
  }
  if (std::ferror(from)) {
    error = name == "standard input" ? "cannot read standard input" : name + ": cannot read the file";
    return false;
  }
  if (std::fflush(spooled.file) != 0) {
    error = "cannot write a temporary file for " + name + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The file to import, open to be read from its start more than once: a file as it is, standard
// input ("-") and what else can be read only once (a pipe) copied into a temporary file first.
bool OpenForImport(const std::string& path, OpenFile& opened, std::string& error) {
  if (path == "-") return Spool(stdin, opened, error, "standard input");
  std::error_code ec;
  if (std::filesystem::is_directory(VdvOs::PathFromUtf8(path), ec)) {
    error = path + ": is a folder, not a file";
    return false;
  }
  OpenFile file;
  file.file = VdvOs::OpenFile(path, "rb");
  if (!file.file) {
    error = path + ": cannot open the file";
    return false;
  }
  if (VdvOs::IsRegularFile(file.file)) {
    std::swap(opened.file, file.file);
    return true;
  }
  return Spool(file.file, opened, error, path);
}

// What an import stored, with the keys of its JSON and CSV forms.
nlohmann::ordered_json ImportSummaryJson(std::size_t rows, int source, const ImportCounts& counts, TextEncoding encoding,
                                         std::size_t warnings) {
  return {{"Table", WeatherTableText(source)},
          {"Rows", rows},
          {"Added", counts.rowsAdded},
          {"Updated", counts.rowsUpdated},
          {"NewCities", counts.citiesAdded},
          {"Encoding", encoding == TextEncoding::Gb18030 ? "GB18030" : "UTF-8"},
          {"Warnings", warnings}};
}

// Imports file; summary, when given, receives what was stored instead of the summary line going
// to standard output.
int ImportFile(const CommandContext& context, Ostrel::CADODatabase& db, int source, const std::string& file,
               nlohmann::ordered_json* summary = nullptr) {
  const std::string label = FileLabel(file);
  std::string error;
  OpenFile opened;
  if (!OpenForImport(file, opened, error)) return Fail(context, kExitBadInput, error);
  // Read once for the checks and once to store: the file is never held whole.
  Quelmor::CatalogueFileCheck check;
  Quelmor::CatalogueFileError problem;
  if (!Quelmor::CheckCatalogueFile(opened.file, check, problem)) {
    if (problem.readFailed)
      return Fail(context, kExitBadInput, file == "-" ? "cannot read standard input" : file + ": cannot read the file");
    const WeatherCsvMessage& at = problem.text;
    return FailInFile(context, label, TextPosition{at.place.line, at.place.column},
                      (at.columnName.empty() ? "" : at.columnName + ": ") + at.message);
  }
  ImportCounts counts;
  if (!Quelmor::ImportCatalogueFile(db, opened.file, check, source, counts, error))
    return Fail(context, kExitBadInput, label + ", " + error + "; nothing was imported");
  // Stored all the same: a contradiction can be real.
  for (const WeatherCsvMessage& warning : check.warnings)
    WarnInFile(context, label, TextPosition{warning.place.line, warning.place.column}, warning.message);
  if (summary) {
    *summary = ImportSummaryJson(check.rows, source, counts, check.encoding, check.warnings.size());
    return kExitSuccess;
  }
  context.out << ImportSummaryLine(check.rows, source, counts)
              << (check.encoding == TextEncoding::Gb18030 ? ", converted from GB18030" : "") << '\n';
  return kExitSuccess;
}

// One object in the chosen format: JSON as it is, CSV as a header of its keys and one line.
void PrintObject(const CommandContext& context, OutputFormat format, const nlohmann::ordered_json& object) {
  if (format == OutputFormat::Json) {
    WriteJson(context.out, object);
    return;
  }
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  WriteCsvRows(context.out, keys, nlohmann::ordered_json::array({object}));
}

int PrintJson(const CommandContext& context, const nlohmann::ordered_json& json) {
  WriteJson(context.out, json);
  return kExitSuccess;
}

// The unit of a field of the record a host receives, for the text form; "" for the id and names.
std::string RecordUnit(const std::string& field) {
  if (field == "JD" || field == "WD") return "radians";
  if (field == "StationElevationM") return "m";
  if (field == "StationAnnualMeanTempC" || field == "StationExtremeMaxC" || field == "StationExtremeMinC") return "°C";
  if (field == "StationMaxFrostDepthCm") return "cm";
  if (field == "StationWinterSunshinePct") return "percent";
  for (const MoistAirValue& value : MoistAirValues({}))
    if (field == value.name) return value.unit;
  const WeatherColumn* column = FindWeatherColumn(field);
  if (column == nullptr) return "";
  if (column->unit == Quelmor::WeatherUnit::ZoneCode) {
    return "code";
  }
  return column->Units().recordUnit;
}

// The record, then the moist-air values of its design points as fields of their own (null where an
// input is missing).
int PrintRecord(const CommandContext& context, const CVODiduvorData& record, const Quelmor::WeatherColumnSet& missing,
                OutputFormat format) {
  nlohmann::ordered_json json = RecordJson(record, missing);
  const nlohmann::ordered_json moistAir = MoistAirJson(Quelmor::DesignMoistAirOf(record, missing));
  for (const auto& [key, value] : moistAir.items()) json[key] = value;
  const nlohmann::ordered_json provenance = ProvenanceJson(record.CId, record.DataSource);
  for (const auto& [key, value] : provenance.items()) json[key] = value;
  if (format == OutputFormat::Json) return PrintJson(context, json);
  std::vector<std::string> fields;
  for (const auto& item : json.items()) fields.push_back(item.key());
  if (format == OutputFormat::Csv) {
    WriteCsvRows(context.out, fields, nlohmann::ordered_json::array({json}));
    return kExitSuccess;
  }
  std::vector<std::vector<std::string>> lines;
  for (const auto& item : json.items()) {
    const std::string value = item.value().is_null() ? "null" : CsvCell(item.value());
    std::string unit = item.value().is_null() ? "" : RecordUnit(item.key());
    // A climate zone by its code and its text.
    if (item.key() == "DistrictCode" && item.value().is_number_integer())
      unit = "code: " + CVODiduvorData::DistrictCodeToStr(item.value().get<int>()).str();
    lines.push_back({item.key(), value, unit});
  }
  WriteAligned(context.out, lines);
  return kExitSuccess;
}

// A list answer in the chosen format: JSON and CSV from rows (an array of objects with columns
// as keys), text as lines already made.
int PrintRows(const CommandContext& context, OutputFormat format, const std::vector<std::string>& columns,
              const nlohmann::ordered_json& rows, const std::string& textLines) {
  if (format == OutputFormat::Json) return PrintJson(context, rows);
  if (format == OutputFormat::Csv) WriteCsvRows(context.out, columns, rows);
  else context.out << textLines;
  return kExitSuccess;
}

// The city's id by --city-id or by its names; 0 with the status in status when there is none.
long CityIdOf(const CommandContext& context, const CityChoice& choice, int& status) {
  if (!choice.names) return choice.cityId.value_or(0);
  std::string error;
  const long cityId = FindCityId(*choice.names, error);
  if (cityId <= 0) {
    status = Fail(context, kExitBadInput, error);
    return 0;
  }
  return cityId;
}

std::string CityPathText(const Quelmor::tagFoundCity& city) {
  return city.CountryName.str() + "/" + city.ProvinceName.str() + "/" + city.CityName.str();
}

nlohmann::ordered_json FoundCityJson(const Quelmor::tagFoundCity& city) {
  nlohmann::ordered_json json;
  json["CId"] = city.CityId;
  json["CountryName"] = city.CountryName.str();
  json["ProvinceName"] = city.ProvinceName.str();
  json["CityName"] = city.CityName.str();
  return json;
}

}  // namespace

Ostrel::CADODatabase* OpenForWriting(const CommandContext& context, int& status) {
  return Open(context, status, CQVDBGlobalSetting::Intent::Write);
}

int Fail(const CommandContext& context, int status, const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  context.err << "vodiduvor: " << line << '\n';
  return status;
}

int RunInit(const CommandContext& context, bool loadSample, const std::string& catalogueFile, OutputFormat format) {
  const bool load = loadSample || !catalogueFile.empty();
  // A new default database gets the file given here instead of the national catalogue.
  if (load) CQVDBGlobalSetting::SetNewStoreFiller(nullptr);
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status, CQVDBGlobalSetting::Intent::Create);
  if (db == nullptr) return status;
  // Opening created the missing tables where it could; a read-only store may still lack some.
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  if (!settings->EnsureTables())
    return Fail(context, kExitBadInput,
                "the tables are not ready in " + db->GetConnectionText().str() + ": " + settings->GetLastErrorText().str());
  const bool text = format == OutputFormat::Text;
  if (text) context.out << "the tables are ready in " << db->GetConnectionText().str() << '\n';
  nlohmann::ordered_json summary = {{"Database", db->GetConnectionText().str()}};
  nlohmann::ordered_json imported = ImportSummaryJson(0, 0, {}, TextEncoding::Utf8, 0);
  for (auto& item : imported.items()) item.value() = nullptr;  // nothing imported: empty cells
  if (load) {
    const int done = ImportFile(context, *db, 0, loadSample ? ShippedCatalogue(Quelmor::kSampleCatalogueFile) : catalogueFile,
                                text ? nullptr : &imported);
    if (done != kExitSuccess) return done;
    // The rows that hold the national code's values (the national catalogue's file) say so.
    int recorded = 0;
    std::string error;
    if (!Quelmor::RecordCodeProvenance(*db, recorded, error))
      context.err << "vodiduvor: warning: the provenance of the code's rows was not recorded: " << error << '\n';
  }
  if (text) return kExitSuccess;
  if (format == OutputFormat::Json) summary["Import"] = load ? imported : nullptr;
  else summary.update(imported);
  PrintObject(context, format, summary);
  return kExitSuccess;
}

int RunImport(const CommandContext& context, int source, const std::string& file, OutputFormat format) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  if (format == OutputFormat::Text) return ImportFile(context, *db, source, file);
  nlohmann::ordered_json summary;
  const int done = ImportFile(context, *db, source, file, &summary);
  if (done == kExitSuccess) PrintObject(context, format, summary);
  return done;
}

int RunExport(const CommandContext& context, int source, OutputFormat format, bool bom) {
  // JSON has no byte-order mark (RFC 8259); a spreadsheet reads CSV.
  if (bom && format == OutputFormat::Json) return Fail(context, kExitBadInput, "--bom is for csv and text, not json");
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status, CQVDBGlobalSetting::Intent::Read);
  if (db == nullptr) return status;
  std::string error;
  int rows = 0;
  if (!ExportWeatherRows(*db, source, format, bom, context.out, rows, error)) return Fail(context, kExitBadInput, error);
  context.out.flush();
  return kExitSuccess;
}

int RunShow(const CommandContext& context, const CityChoice& choice, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, CQVDBGlobalSetting::Intent::Read) == nullptr) return status;
  std::string error;
  long cityId = choice.cityId.value_or(0);
  if (choice.names) {
    cityId = FindCityId(*choice.names, error);
    if (cityId <= 0) return Fail(context, kExitBadInput, error);
  }
  CVODiduvorData record;
  StoredValues stored;
  if (!ConfirmedRecordOf(cityId, choice.source, record, error, &stored)) return Fail(context, kExitBadInput, error);
  PrintRecord(context, record, stored.missing, format);
  if (!stored.hasRow) {
    return Fail(context, kExitNoWeatherRow,
                record.CountryName.str() + "/" + record.ProvinceName.str() + "/" + record.CityName.str() +
                    " has no row in the " + TableName(choice.source) + " table");
  }
  return kExitSuccess;
}

int RunManage(const CommandContext& context, const CityChoice& choice, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status) == nullptr) return status;
  std::string reason;
  if (!InstallWindowBackend(reason)) return Fail(context, kExitBadInput, reason);

  // The manager opens without the city chosen when there is none of that id or those names, as the
  // entry points do; the user learns why.
  std::string missing;
  if (choice.names) {
    if (FindCityId(*choice.names, missing) > 0) missing.clear();
  } else {
    const long id = choice.cityId.value_or(1);
    CityPath path;
    if ((id < 1 || !CityPathOf(id, path, missing)) && missing.empty()) missing = "no city has the id " + std::to_string(id);
  }
  if (!missing.empty()) context.err << "vodiduvor: " << missing << "; the manager opens without a city chosen\n";

  CVODiduvorData data;
  data.DataSource = choice.source;
  bool confirmed = false;
  if (choice.names) {
    // This entry point returns 1 after Cancel too; OK is known by the city it wrote (a record
    // attached to the manager needs a city, whose id is 1 or more, to be confirmed).
    data.CId = 0;
    Quelmor::ShowWeatherDlgByName(CString((*choice.names)[0]), CString((*choice.names)[1]),
                                  CString((*choice.names)[2]), data);
    confirmed = data.CId >= 1;
  } else {
    confirmed = Quelmor::ShowWeatherDlgById(choice.cityId.value_or(1), data) == 1;
  }
  StopWindowBackend();
  if (!confirmed) return Fail(context, kExitDeclined, "cancelled");
  // The values the catalogue holds none of are printed as such, not as the record's defaults.
  StoredValues stored;
  CVODiduvorData stillStored;
  std::string error;
  if (!ConfirmedRecordOf(data.CId, data.DataSource, stillStored, error, &stored)) stored = {};
  return PrintRecord(context, data, stored.missing, format);
}

int RunScenario(const CommandContext& context, const std::string& script, bool keepGoing, OutputFormat format) {
  std::string bytes, error;
  if (!ReadFileBytes(script, bytes, error)) return Fail(context, kExitBadInput, error);
  DecodedText decoded;
  TextDecodeError decodeError;
  if (!DecodeText(bytes, decoded, decodeError))
    return FailInFile(context, script, TextPosition{decodeError.line, decodeError.column}, decodeError.message);
  std::vector<ScenarioStep> steps;
  ScenarioSyntaxError syntaxError;
  if (!ParseScenario(decoded.utf8, steps, syntaxError))
    return FailInFile(context, script, TextPosition{syntaxError.line, 1}, syntaxError.message);
  int status = kExitSuccess;
  if (Open(context, status) == nullptr) return status;
  const ScenarioRunner::OnFailure onFailure = keepGoing ? ScenarioRunner::OnFailure::KeepGoing : ScenarioRunner::OnFailure::Stop;
  if (format == OutputFormat::Text) return ScenarioRunner(script, steps, context.out, context.err, onFailure).Run();
  // The transcript's lines as one JSON object once the script has run.
  std::ostringstream transcript;
  const int held = ScenarioRunner(script, steps, transcript, context.err, onFailure).Run();
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  std::istringstream in(transcript.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  PrintObject(context, format, {{"Script", script}, {"Transcript", lines}, {"Held", held == kExitSuccess}});
  return held;
}

int RunFind(const CommandContext& context, const std::string& text, std::optional<int> source, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, CQVDBGlobalSetting::Intent::Read) == nullptr) return status;
  std::vector<Quelmor::tagFoundCity> cities;
  CString error;
  const int found = source ? Quelmor::FindCitiesWithRow(CString(text), *source, cities, error)
                           : Quelmor::FindCities(CString(text), cities, error);
  if (!found) return Fail(context, kExitBadInput, error.str());
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::string lines;
  for (const Quelmor::tagFoundCity& city : cities) {
    rows.push_back(FoundCityJson(city));
    lines += std::to_string(city.CityId) + "\t" + CityPathText(city) + "\n";
  }
  // Nothing found is an empty answer all the same, so that a program reading it reads "[]".
  PrintRows(context, format, {"CId", "CountryName", "ProvinceName", "CityName"}, rows, lines);
  if (cities.empty()) {
    return Fail(context, kExitNothingFound,
                "no city, province or country name contains \"" + text + "\"" +
                    (source ? std::string(" among the cities with a row in the ") + TableName(*source) + " table" : ""));
  }
  return kExitSuccess;
}

int RunNearest(const CommandContext& context, double latitudeDeg, double longitudeDeg, int count, int source,
               OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, CQVDBGlobalSetting::Intent::Read) == nullptr) return status;
  std::vector<Quelmor::tagFoundCity> cities;
  CString error;
  long withoutPlace = 0;
  if (!Quelmor::FindNearestCities(latitudeDeg, longitudeDeg, count, source, cities, error, &withoutPlace))
    return Fail(context, kExitBadInput, error.str());
  if (withoutPlace > 0) {
    context.err << "vodiduvor: note: " << withoutPlace << (withoutPlace == 1 ? " row" : " rows") << " of the "
                << TableName(source) << " table without a place (no latitude and longitude) "
                << (withoutPlace == 1 ? "was" : "were") << " passed over\n";
  }
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::string lines;
  for (const Quelmor::tagFoundCity& city : cities) {
    nlohmann::ordered_json entry = FoundCityJson(city);
    entry["LatitudeDeg"] = RoundedToTableDigits(city.LatitudeDeg);
    entry["LongitudeDeg"] = RoundedToTableDigits(city.LongitudeDeg);
    entry["DistanceKm"] = RoundedToTableDigits(city.DistanceKm);
    rows.push_back(std::move(entry));
    char distance[40];
    std::snprintf(distance, sizeof distance, "%.1f km", city.DistanceKm);
    lines += std::to_string(city.CityId) + "\t" + distance + "\t" + CityPathText(city) + "\t" +
             FormatTableNumber(city.LatitudeDeg) + ", " + FormatTableNumber(city.LongitudeDeg) + "\n";
  }
  PrintRows(context, format,
            {"CId", "CountryName", "ProvinceName", "CityName", "LatitudeDeg", "LongitudeDeg", "DistanceKm"}, rows,
            lines);
  if (cities.empty())
    return Fail(context, kExitNothingFound, std::string("no city of the ") + TableName(source) + " table has a place");
  return kExitSuccess;
}

int RunList(const CommandContext& context, const std::vector<std::string>& path, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, CQVDBGlobalSetting::Intent::Read) == nullptr) return status;
  std::string error;
  std::vector<Place> places;
  std::vector<ListedCity> cities;
  if (path.empty()) {
    if (!ListCountries(places, error)) return Fail(context, kExitBadInput, error);
  } else {
    const long countryId = CountryIdByName(path[0], error);
    if (countryId < 0) return Fail(context, kExitBadInput, error);
    if (countryId == 0) return Fail(context, kExitBadInput, "no country is named \"" + path[0] + "\"");
    if (path.size() == 1) {
      if (!ListProvinces(countryId, places, error)) return Fail(context, kExitBadInput, error);
    } else {
      const long provinceId = ProvinceIdByName(countryId, path[1], error);
      if (provinceId < 0) return Fail(context, kExitBadInput, error);
      if (provinceId == 0)
        return Fail(context, kExitBadInput, "no province of " + path[0] + " is named \"" + path[1] + "\"");
      if (!ListCities(provinceId, cities, error)) return Fail(context, kExitBadInput, error);
    }
  }
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::string lines;
  for (const Place& place : places) {
    rows.push_back({{"Id", place.id}, {"Name", place.name}});
    lines += std::to_string(place.id) + "\t" + place.name + "\n";
  }
  for (const ListedCity& city : cities) {
    rows.push_back(
        {{"Id", city.id}, {"Name", city.name}, {"DesignCodeRow", city.hasRow[0]}, {"HandbookRow", city.hasRow[1]}});
    std::string tables;
    for (int source : {0, 1}) {
      if (!city.hasRow[source]) continue;
      if (!tables.empty()) tables += ',';
      tables += TableName(source);
    }
    lines += std::to_string(city.id) + "\t" + city.name + "\t" + (tables.empty() ? "-" : tables) + "\n";
  }
  std::vector<std::string> columns = {"Id", "Name"};
  if (path.size() == 2) columns.insert(columns.end(), {"DesignCodeRow", "HandbookRow"});
  return PrintRows(context, format, columns, rows, lines);
}

int RunCompare(const CommandContext& context, const CityChoice& choice, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, CQVDBGlobalSetting::Intent::Read) == nullptr) return status;
  const long cityId = CityIdOf(context, choice, status);
  if (status != kExitSuccess) return status;
  std::string error;
  CityPath path;
  if (cityId < 1 || !CityPathOf(cityId, path, error)) {
    return Fail(context, kExitBadInput,
                error.empty() ? "no city has the id " + std::to_string(cityId) : error);
  }
  ComparedRow rows[2];
  for (int source : {0, 1})
    if (!ReadComparedRow(cityId, source, rows[source], error)) return Fail(context, kExitBadInput, error);
  const CityComparison comparison = CompareRows(path, std::move(rows[0]), std::move(rows[1]));
  if (format == OutputFormat::Json) return PrintJson(context, ComparisonJson(comparison));
  if (format == OutputFormat::Csv) {
    WriteCsvRows(context.out, {"Column", "Unit", "DesignCode", "Handbook", "Agreement"},
                 ComparisonJson(comparison)["Columns"]);
    return kExitSuccess;
  }
  WriteComparison(comparison, context.out);
  return kExitSuccess;
}

int RunCompareAll(const CommandContext& context, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, CQVDBGlobalSetting::Intent::Read) == nullptr) return status;
  std::string error;
  std::vector<CityPath> paths;
  if (!AllCityPaths(paths, error)) return Fail(context, kExitBadInput, error);
  std::unordered_map<long, ComparedRow> rows[2];
  for (int source : {0, 1})
    if (!ReadComparedRows(source, rows[source], error)) return Fail(context, kExitBadInput, error);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::string lines;
  for (const CityPath& path : paths) {
    ComparedRow pair[2];
    for (int source : {0, 1}) {
      const auto found = rows[source].find(path.cityId);
      if (found != rows[source].end()) pair[source] = std::move(found->second);
    }
    if (!pair[0].exists && !pair[1].exists) continue;  // nothing to compare
    const CityComparison comparison = CompareRows(path, std::move(pair[0]), std::move(pair[1]));
    if (!comparison.Listed()) continue;
    if (format == OutputFormat::Text) lines += ComparisonSummary(comparison) + "\n";
    else list.push_back(ComparisonSummaryJson(comparison));
  }
  return PrintRows(context, format,
                   {"CId", "CountryName", "ProvinceName", "CityName", "DesignCodeRow", "HandbookRow", "Differs",
                    "MissingInDesignCode", "MissingInHandbook"},
                   list, lines);
}

int RunRevert(const CommandContext& context, const CityChoice& choice, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status) == nullptr) return status;
  const long cityId = CityIdOf(context, choice, status);
  if (status != kExitSuccess) return status;
  const Quelmor::tagCodeValuesOutcome outcome = Quelmor::RestoreCodeValues(cityId);
  if (!outcome.restored) return Fail(context, kExitBadInput, outcome.message.str());
  if (format == OutputFormat::Text) context.out << outcome.message.str() << '\n';
  else PrintObject(context, format, {{"CId", cityId}, {"Message", outcome.message.str()}});
  return kExitSuccess;
}

int RunRestore(const CommandContext& context, std::optional<long> id, OutputFormat format) {
  int status = kExitSuccess;
  if (Open(context, status, id ? CQVDBGlobalSetting::Intent::Write : CQVDBGlobalSetting::Intent::Read) == nullptr)
    return status;
  if (id) {
    const Quelmor::tagRestoreOutcome outcome = Quelmor::RestoreRecycledDeletion(*id);
    if (outcome.result != Quelmor::RestoreResult::Restored) return Fail(context, kExitBadInput, outcome.message.str());
    context.out << outcome.message.str() << '\n';
    return kExitSuccess;
  }
  std::vector<Quelmor::tagRecycledDeletion> deletions;
  CString error;
  if (!Quelmor::ListRecycledDeletions(deletions, error))
    return Fail(context, kExitBadInput, "cannot read the deletions: " + error.str());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::string lines;
  for (const Quelmor::tagRecycledDeletion& deletion : deletions) {
    list.push_back({{"ID", deletion.ID},
                    {"DeletedAt", deletion.DeletedAt.str()},
                    {"Kind", deletion.Kind.str()},
                    {"Label", deletion.Label.str()},
                    {"Cities", deletion.Cities}});
    lines += std::to_string(deletion.ID) + "\t" + deletion.DeletedAt.str() + "\t" + deletion.Kind.str() + "\t" +
             deletion.Label.str() + "\t" + std::to_string(deletion.Cities) + (deletion.Cities == 1 ? " city" : " cities") +
             "\n";
  }
  return PrintRows(context, format, {"ID", "DeletedAt", "Kind", "Label", "Cities"}, list, lines);
}

}  // namespace host
