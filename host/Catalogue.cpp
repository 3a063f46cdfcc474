#include "host/Catalogue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include <nlohmann/json.hpp>

#include "host/Csv.h"
#include "host/MessageText.h"
#include "host/NumberText.h"
#include "host/WeatherColumns.h"
#include "os/File.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/CityRecord.h"
#include "records/CityWeatherStore.h"
#include "records/DBStatusCode.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

CString WeatherTable(int source) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
}

// The lines of an export, kept until the whole table has been read, so that an export that fails
// writes nothing: in memory up to kHeldBytes, then in a temporary file (gone when closed).
class ExportSpool {
 public:
  static constexpr std::size_t kHeldBytes = 1 << 20;

  ExportSpool() = default;
  ExportSpool(const ExportSpool&) = delete;
  ExportSpool& operator=(const ExportSpool&) = delete;
  ~ExportSpool() {
    if (m_file) std::fclose(m_file);
  }

  std::string& Text() { return m_text; }
  // Moves the lines held in memory to the temporary file once they are many; false on a failure.
  bool Spill(std::string& error) {
    if (m_text.size() < kHeldBytes) return true;
    if (!m_file && !(m_file = VdvOs::OpenTemporaryFile(error))) {
      error = "the export cannot hold its rows: " + error;
      return false;
    }
    if (std::fwrite(m_text.data(), 1, m_text.size(), m_file) != m_text.size()) {
      error = std::string("cannot write the temporary file of the export: ") + std::strerror(errno);
      return false;
    }
    m_text.clear();
    return true;
  }
  // Writes every line to out, in order.
  bool CopyTo(std::ostream& out, std::string& error) {
    if (m_file) {
      if (std::fflush(m_file) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
        error = std::string("cannot read the temporary file of the export: ") + std::strerror(errno);
        return false;
      }
      std::vector<char> buffer(kHeldBytes);
      std::size_t read = 0;
      while ((read = std::fread(buffer.data(), 1, buffer.size(), m_file)) > 0) {
        errno = 0;
        if (!out.write(buffer.data(), static_cast<std::streamsize>(read))) return WriteFailed(error);
      }
      if (std::ferror(m_file)) {
        error = "cannot read the temporary file of the export";
        return false;
      }
    }
    errno = 0;
    if (!(out << m_text) || !out.flush()) return WriteFailed(error);
    return true;
  }

 private:
  static bool WriteFailed(std::string& error) {
    error = "cannot write the export";
    if (errno != 0) error += std::string(": ") + std::strerror(errno);
    error += "; what was written is incomplete";
    return false;
  }

  std::string m_text;
  std::FILE* m_file = nullptr;  // owned
};

// The cells separated by tabs, for a person's terminal: a tab or line break within a cell (which
// no name may hold, though an older catalogue can) is shown as a blank.
std::string TabLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) line += '\t';
    for (char c : cells[k]) line += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
  }
  return line + "\n";
}

}  // namespace

Ostrel::CADODatabase* OpenCatalogue(const std::string* uri, std::string& error) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  if (uri != nullptr && !settings->SetConnectionUri(CString(*uri))) {
    error = "--db: " + settings->GetLastErrorText().str();
    return nullptr;
  }
  Ostrel::CADODatabase* db = settings->GetUserDatabase();
  if (db == nullptr || !db->IsOpen()) {
    std::string reason = settings->GetLastErrorText().str();
    if (reason.empty() && db != nullptr) reason = db->LastErrorText().str();
    error = "cannot use the database " + settings->GetConnectionDisplayText().str() + ": " + reason;
    return nullptr;
  }
  return db;
}

bool ExportWeatherRows(Ostrel::CADODatabase& db, int source, OutputFormat format, bool bom, std::ostream& out,
                       int& rowsWritten,
                       std::string& error) {
  rowsWritten = 0;
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  CString sql;
  sql.Format(
      "select w.*, co.Name as CountryOfRow, p.Name as ProvinceOfRow, ci.Name as CityOfRow "
      "from %s w join %s ci on ci.Id = w.CId join %s p on p.Id = ci.PId join %s co on co.Id = p.CId "
      "order by co.Id, p.Id, ci.Id, w.ID",
      WeatherTable(source), settings->GetCityTableName(), settings->GetProvinceTableName(),
      settings->GetCountryTableName());
  Ostrel::CADORecordset rs(&db);
  if (!rs.Open(sql)) {
    error = "cannot read the weather table " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
    return false;
  }
  CString readsLeft = rs.LastErrorText();
  ExportSpool spool;
  std::string& text = spool.Text();
  if (bom) text += "\xEF\xBB\xBF";
  const std::vector<std::string> header = WeatherCsvHeader();
  if (format == OutputFormat::Csv) text += CsvLine(header);
  if (format == OutputFormat::Text) text += TabLine(header);
  if (format == OutputFormat::Json) text += "[";
  const WeatherColumn* zone = FindWeatherColumn("DistrictCode");
  std::vector<std::string> fields;
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    CVODiduvor weather;
    Quelmor::WeatherRowState state;
    if (!weather.MakeObjectFromRS(rs, state)) {
      error = "cannot read a row of " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
      return false;
    }
    CString country, province, city;
    const bool named = rs.ReadField("CountryOfRow", country) && rs.ReadField("ProvinceOfRow", province) &&
                       rs.ReadField("CityOfRow", city);
    const std::string path = QuotedForMessage(country.str() + "/" + province.str() + "/" + city.str());
    if (!named) {
      error = "cannot read the names of a row of " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
      return false;
    }
    // A cell that does not read (a text where a number belongs) has no value to write.
    if (!state.Readable()) {
      error = "cannot read the weather row of " + path + " in " + WeatherTable(source).str() + ": " +
              state.UnreadableMessage().str();
      return false;
    }
    const auto given = [&state](const WeatherColumn& column) {
      return !state.missing.test(Quelmor::WeatherColumnIndex(column));
    };
    if (format == OutputFormat::Json) {
      // One object a line, in the header's order, with the CSV's values and units.
      nlohmann::ordered_json object;
      object[header[0]] = country.str();
      object[header[1]] = province.str();
      object[header[2]] = city.str();
      object[header[3]] =
          given(*zone) ? nlohmann::ordered_json(CVODiduvorData::DistrictCodeToStr(weather.DistrictCode).str()) : nullptr;
      for (const WeatherColumn* column : WeatherColumns()) {
        if (CsvKindOf(*column) == CsvValueKind::ClimateZoneText) continue;
        if (!given(*column)) object[column->name] = nullptr;
        else if (column->IsInteger()) object[column->name] = weather.*column->integer;
        else object[column->name] = RoundedToTableDigits(TableValue(weather, *column));
      }
      text += rowsWritten == 0 ? "\n" : ",\n";
      text += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } else {
      fields = {country.str(), province.str(), city.str(),
                given(*zone) ? CVODiduvorData::DistrictCodeToStr(weather.DistrictCode).str() : std::string()};
      for (const WeatherColumn* column : WeatherColumns()) {
        if (CsvKindOf(*column) == CsvValueKind::ClimateZoneText) continue;  // written first, as its text
        if (!given(*column)) fields.emplace_back();                          // no value: an empty cell
        else if (column->IsInteger()) fields.push_back(std::to_string(weather.*column->integer));
        else fields.push_back(FormatTableNumber(TableValue(weather, *column)));
      }
      text += format == OutputFormat::Csv ? CsvLine(fields) : TabLine(fields);
    }
    if (!spool.Spill(error)) return false;
    ++rowsWritten;
    readsLeft = rs.LastErrorText();
  }
  // A failure while stepping to the next row (the reads of a row may have left their own text).
  if (rs.LastErrorText() != readsLeft) {
    error = "cannot read the weather table " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
    return false;
  }
  if (format == OutputFormat::Json) text += rowsWritten == 0 ? "]\n" : "\n]\n";
  return spool.CopyTo(out, error);
}

long FindCityId(const std::array<std::string, 3>& names, std::string& error) {
  return Quelmor::FindCityIdByNames(names, error);
}

bool ConfirmedRecordOf(long cityId, int source, CVODiduvorData& record, std::string& error, StoredValues* stored) {
  return Quelmor::ReadConfirmedRecord(cityId, source, record, error, stored) == Quelmor::CityRecordRead::Read;
}

}  // namespace host
