#include "host/Commands.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "host/Catalogue.h"
#include "host/ExitStatus.h"
#include "host/ImportSummary.h"
#include "entry/ShowWeatherDlg.h"
#include "host/RecordJson.h"
#include "host/ScenarioRunner.h"
#include "host/ScenarioScript.h"
#include "host/TextEncoding.h"
#include "host/WeatherCsv.h"
#include "host/WindowBackend.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

// The sample catalogue: beside the installed command (share/vodiduvor), else in the source tree.
std::filesystem::path SampleCataloguePath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = self.parent_path().parent_path() / "share/vodiduvor/sample-cities.csv";
    if (std::filesystem::exists(installed, ec)) return installed;
  }
  return std::filesystem::path(VDV_SOURCE_DATA_DIR) / "sample-cities.csv";
}

// The file's bytes; false with a one-line reason.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error) {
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

int ImportFile(const CommandContext& context, Ostrel::CADODatabase& db, int source,
               const std::filesystem::path& file) {
  std::string bytes, error;
  if (!ReadFileBytes(file, bytes, error)) return Fail(context, kExitBadInput, error);
  DecodedText decoded;
  if (!DecodeText(bytes, decoded, error)) return Fail(context, kExitBadInput, file.string() + ": " + error);
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError csvError;
  if (!ReadWeatherCsv(decoded.utf8, rows, csvError))
    return Fail(context, kExitBadInput, file.string() + ", " + csvError.Text());
  ImportCounts counts;
  if (!ImportWeatherRows(db, rows, source, counts, error))
    return Fail(context, kExitBadInput, file.string() + ", " + error + "; nothing was imported");
  context.out << ImportSummaryLine(rows.size(), source, counts)
              << (decoded.encoding == TextEncoding::Gbk ? ", converted from GBK" : "") << '\n';
  return kExitSuccess;
}

int PrintRecord(const CommandContext& context, const CVODiduvorData& record) {
  // Names from the database may hold bytes that are not UTF-8; they are printed replaced.
  context.out << RecordJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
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

int RunInit(const CommandContext& context, bool loadSample) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  // Opening created the missing tables where it could; a read-only store may still lack some.
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  if (!settings->EnsureTables())
    return Fail(context, kExitBadInput,
                "the tables are not ready in " + db->GetConnectionText().str() + ": " + settings->GetLastErrorText().str());
  context.out << "the tables are ready in " << db->GetConnectionText().str() << '\n';
  if (!loadSample) return kExitSuccess;
  return ImportFile(context, *db, 0, SampleCataloguePath());
}

int RunImport(const CommandContext& context, int source, const std::string& file) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  return ImportFile(context, *db, source, file);
}

int RunExport(const CommandContext& context, int source) {
  int status = kExitSuccess;
  Ostrel::CADODatabase* db = Open(context, status);
  if (db == nullptr) return status;
  std::string error;
  int rows = 0;
  if (!ExportWeatherRows(*db, source, context.out, rows, error)) return Fail(context, kExitBadInput, error);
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
  if (!ConfirmedRecordOf(cityId, choice.source, record, error)) return Fail(context, kExitBadInput, error);
  return PrintRecord(context, record);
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
  return PrintRecord(context, data);
}

int RunScenario(const CommandContext& context, const std::string& script) {
  std::string bytes, error;
  if (!ReadFileBytes(script, bytes, error)) return Fail(context, kExitBadInput, error);
  DecodedText decoded;
  if (!DecodeText(bytes, decoded, error)) return Fail(context, kExitBadInput, script + ": " + error);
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
