#include "host/Commands.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "host/Catalogue.h"
#include "host/ExitStatus.h"
#include "entry/ShowWeatherDlg.h"
#include "host/RecordJson.h"
#include "host/ScenarioRunner.h"
#include "host/ScenarioScript.h"
#include "host/TextEncoding.h"
#include "host/WeatherCsv.h"
#include "host/WindowBackend.h"
#include "records/NewCatalogue.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

const char* TableName(int source) { return source == 0 ? "design-code" : "handbook"; }

// A catalogue shipped with the module (records/NewCatalogue.h finds it), else in the source tree.
std::filesystem::path ShippedCatalogue(const char* fileName) {
  const std::string installed = Quelmor::FindShippedCatalogue(fileName);
  if (!installed.empty()) return installed;
  return std::filesystem::path(VDV_SOURCE_DATA_DIR) / fileName;
}

// How messages name a file; "-" is standard input.
std::string FileLabel(const std::string& file) { return file == "-" ? "standard input" : file; }

// The file's bytes ("-": standard input's); false with a one-line reason.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error) {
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
  if (std::filesystem::is_directory(path, ec)) {
    error = path.string() + ": is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot open the file";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = path.string() + ": cannot read the file";
    return false;
  }
  bytes = buffer.str();
  return true;
}

Ostrel::CADODatabase* Open(const CommandContext& context, int& status) {
  std::string error;
  Ostrel::CADODatabase* db = OpenCatalogue(context.databaseUri ? &*context.databaseUri : nullptr, error);
  if (db == nullptr) status = Fail(context, kExitBadInput, error);
  return db;
}

// "vodiduvor: warning: message", one line; the command goes on.
void Warn(const CommandContext& context, const std::string& message) { Fail(context, kExitSuccess, "warning: " + message); }

int ImportFile(const CommandContext& context, Ostrel::CADODatabase& db, int source,
               const std::filesystem::path& file) {
  const std::string label = FileLabel(file.string());
  std::string bytes, error;
  if (!ReadFileBytes(file, bytes, error)) return Fail(context, kExitBadInput, error);
  Quelmor::CatalogueText catalogue;
  if (!Quelmor::ReadCatalogueText(bytes, catalogue, error)) return Fail(context, kExitBadInput, label + ", " + error);
  ImportCounts counts;
  if (!ImportWeatherRows(db, catalogue.rows, source, counts, error))
    return Fail(context, kExitBadInput, label + ", " + error + "; nothing was imported");
  // Stored all the same: a contradiction can be real.
  for (const WeatherCsvMessage& warning : catalogue.warnings) Warn(context, label + ", " + warning.Text());
  const std::size_t rows = catalogue.rows.size();
  context.out << "imported " << rows << (rows == 1 ? " row" : " rows") << " into the " << TableName(source) << " table ("
              << counts.rowsAdded << " added, " << counts.rowsUpdated << " updated, "
              << counts.citiesAdded << (counts.citiesAdded == 1 ? " new city)" : " new cities)")
              << (catalogue.encoding == TextEncoding::Gb18030 ? ", converted from GB18030" : "") << '\n';
  return kExitSuccess;
}

int PrintRecord(const CommandContext& context, const CVODiduvorData& record, const Quelmor::WeatherColumnSet& missing) {
  // Names from the database may hold bytes that are not UTF-8; they are printed replaced.
  context.out << RecordJson(record, missing).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
  return kExitSuccess;
}

}  // namespace

int Fail(const CommandContext& context, int status, const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  context.err << "vodiduvor: " << line << '\n';
  return status;
}

int RunInit(const CommandContext& context, bool loadSample, const std::string& catalogueFile) {
  const bool load = loadSample || !catalogueFile.empty();
  // A new default database gets the file given here instead of the national catalogue.
  if (load) CQVDBGlobalSetting::SetNewStoreFiller(nullptr);
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  // Opening created the missing tables where it could; a read-only store may still lack some.
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  if (!settings->EnsureTables())
    return Fail(context, kExitBadInput,
                "the tables are not ready in " + db->GetConnectionText().str() + ": " + settings->GetLastErrorText().str());
  context.out << "the tables are ready in " << db->GetConnectionText().str() << '\n';
  if (!load) return kExitSuccess;
  return ImportFile(context, *db, 0,
                    loadSample ? ShippedCatalogue(Quelmor::kSampleCatalogueFile) : std::filesystem::path(catalogueFile));
}

int RunImport(const CommandContext& context, int source, const std::string& file) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  return ImportFile(context, *db, source, file);
}

int RunExport(const CommandContext& context, int source, bool bom) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  std::string error;
  int rows = 0;
  if (!ExportWeatherRows(*db, source, bom, context.out, rows, error)) return Fail(context, kExitBadInput, error);
  context.out.flush();
  return kExitSuccess;
}

int RunShow(const CommandContext& context, const CityChoice& choice) {
  int status = kExitSuccess;
  if (Open(context, status) == nullptr) return status;
  std::string error;
  long cityId = choice.cityId.value_or(0);
  if (choice.names) {
    cityId = FindCityId(*choice.names, error);
    if (cityId <= 0) return Fail(context, kExitBadInput, error);
  }
  CVODiduvorData record;
  StoredValues stored;
  if (!ConfirmedRecordOf(cityId, choice.source, record, error, &stored)) return Fail(context, kExitBadInput, error);
  PrintRecord(context, record, stored.missing);
  if (!stored.hasRow) {
    return Fail(context, kExitNoWeatherRow,
                record.CountryName.str() + "/" + record.ProvinceName.str() + "/" + record.CityName.str() +
                    " has no row in the " + TableName(choice.source) + " table");
  }
  return kExitSuccess;
}

int RunManage(const CommandContext& context, const CityChoice& choice) {
  int status = kExitSuccess;
  if (Open(context, status) == nullptr) return status;
  std::string reason;
  if (!InstallWindowBackend(reason)) return Fail(context, kExitBadInput, reason);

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
  return PrintRecord(context, data, stored.missing);
}

int RunScenario(const CommandContext& context, const std::string& script) {
  std::string bytes, error;
  if (!ReadFileBytes(script, bytes, error)) return Fail(context, kExitBadInput, error);
  DecodedText decoded;
  if (!DecodeText(bytes, decoded, error)) return Fail(context, kExitBadInput, script + ", " + error);
  std::vector<ScenarioStep> steps;
  ScenarioSyntaxError syntaxError;
  if (!ParseScenario(decoded.utf8, steps, syntaxError))
    return Fail(context, kExitBadInput,
                script + ", line " + std::to_string(syntaxError.line) + ": " + syntaxError.message);
  int status = kExitSuccess;
  if (Open(context, status) == nullptr) return status;
  ScenarioRunner runner(script, steps, context.out, context.err);
  return runner.Run();
}

}  // namespace host
