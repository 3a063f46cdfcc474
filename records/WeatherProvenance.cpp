#include "records/WeatherProvenance.h"

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

#include "os/File.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/CatalogueImport.h"
#include "records/Csv.h"
#include "records/NewCatalogue.h"
#include "records/StrictNumber.h"
#include "records/UtcTime.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

CString ProvenanceTable() { return CQVDBGlobalSetting::GetGlobalSetting()->GetProvenanceTableName(); }
int SourceColumn(int source) { return source == 0 ? 0 : 1; }

bool ReadShippedFile(const char* name, std::string& bytes, std::string& error) {
  const std::string path = FindShippedCatalogue(name);
  if (path.empty()) {
    error = std::string(name) + " is not installed beside the module (share/vodiduvor)";
    return false;
  }
  std::ifstream in(VdvOs::PathFromUtf8(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  bytes = text.str();
  return true;
}

struct ShippedDetails {
  std::vector<tagStationDetails> stations;
  std::string error;
};

ShippedDetails ReadDetails() {
  ShippedDetails shipped;
  std::string bytes;
  if (!ReadShippedFile(kStationDetailsFile, bytes, shipped.error)) return shipped;
  std::vector<CsvRecord> records;
  CsvError csvError;
  if (!ParseCsv(bytes, records, csvError) || records.empty()) {
    shipped.error = std::string(kStationDetailsFile) + ", line " + std::to_string(csvError.line) + ": " + csvError.message;
    return shipped;
  }
  const std::vector<std::string>& header = records.front().fields;
  auto column = [&](const char* name) -> std::size_t {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    return header.size();
  };
  const std::size_t country = column("Country"), province = column("Province"), city = column("City"),
                    id = column("StationId"), name = column("StationName"), period = column("StatisticsPeriod"),
                    elevation = column("ElevationM"), mean = column("AnnualMeanTempC"), max = column("ExtremeMaxC"),
                    min = column("ExtremeMinC"), frost = column("MaxFrostDepthCm"), sunshine = column("WinterSunshinePct");
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& fields = records[r].fields;
    auto text = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    auto number = [&](std::size_t i) -> std::optional<double> {
      double value = 0.0;
      if (i >= fields.size() || fields[i].empty() || !ParseStrictDouble(fields[i], value)) return std::nullopt;
      return value;
    };
    tagStationDetails station;
    station.Country = text(country);
    station.Province = text(province);
    station.City = text(city);
    int stationId = 0;
    if (!ParseStrictInt(text(id), stationId) || stationId < 1) continue;
    station.StationId = stationId;
    station.StationName = text(name);
    station.StatisticsPeriod = text(period);
    station.ElevationM = number(elevation);
    station.AnnualMeanTempC = number(mean);
    station.ExtremeMaxC = number(max);
    station.ExtremeMinC = number(min);
    station.MaxFrostDepthCm = number(frost);
    station.WinterSunshinePct = number(sunshine);
    shipped.stations.push_back(std::move(station));
  }
  return shipped;
}

const ShippedDetails& Details() {
  static const ShippedDetails details = ReadDetails();
  return details;
}

struct ShippedCode {
  std::vector<WeatherCsvRow> rows;
  std::string error;
};

const ShippedCode& Code() {
  static const ShippedCode code = [] {
    ShippedCode shipped;
    std::string bytes;
    if (!ReadShippedFile(kNationalCatalogueFile, bytes, shipped.error)) return shipped;
    CatalogueText catalogue;
    if (!ReadCatalogueText(bytes, catalogue, shipped.error)) {
      shipped.error = std::string(kNationalCatalogueFile) + ", " + shipped.error;
      return shipped;
    }
    shipped.rows = std::move(catalogue.rows);
    return shipped;
  }();
  return code;
}

}  // namespace

int ReadWeatherProvenance(long cityId, int source, tagWeatherProvenance& provenance, Ostrel::CADODatabase* db) {
  provenance = {};
  if (cityId < 1) return 1;
  Ostrel::CADODatabase* database = db ? db : CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  Ostrel::CADORecordset rs(database);
  CString sql;
  sql.Format("select Title, Edition, Period, StationId, StationName, Changed, ChangedAt from %s where CId=? and "
             "Source=? order by ID",
             ProvenanceTable());
  // An older catalogue read as it is has no table for it: nothing is known. (A server reports the
  // missing table when the first row is asked for, SQLite when the query is opened.)
  auto failed = [&] { return database->IsOpen() && !database->TableExists(ProvenanceTable()) ? 1 : 0; };
  if (!rs.Open(sql, {cityId, SourceColumn(source)})) return failed();
  if (rs.IsEOF()) return rs.LastErrorText().IsEmpty() ? 1 : failed();
  provenance.Known = true;
  rs.ReadFieldAt(0, provenance.Title);
  rs.ReadFieldAt(1, provenance.Edition);
  rs.ReadFieldAt(2, provenance.Period);
  rs.ReadFieldAt(3, provenance.StationId);
  rs.ReadFieldAt(4, provenance.StationName);
  int changed = 0;
  rs.ReadFieldAt(5, changed);
  provenance.Changed = changed != 0;
  rs.ReadFieldAt(6, provenance.ChangedAt);
  return 1;
}

int MarkWeatherRowChanged(Ostrel::CADODatabase& db, long cityId, int source) {
  if (cityId < 1) return 1;
  const CString now = UtcNowText();
  CString sql;
  sql.Format("update %s set Changed=1, ChangedAt=? where CId=? and Source=?", ProvenanceTable());
  if (!db.RunStatement(sql, {now, cityId, SourceColumn(source)})) return 0;
  const long long updated = db.GetAffectedRows();
  if (updated < 0) return 0;
  if (updated > 0) return 1;
  sql.Format("insert into %s (CId, Source, Changed, ChangedAt) values (?, ?, 1, ?)", ProvenanceTable());
  return db.RunStatement(sql, {cityId, SourceColumn(source), now}) ? 1 : 0;
}

int WriteWeatherProvenance(Ostrel::CADODatabase& db, long cityId, int source, const tagWeatherProvenance& provenance) {
  CString sql;
  sql.Format("delete from %s where CId=? and Source=?", ProvenanceTable());
  if (!db.RunStatement(sql, {cityId, SourceColumn(source)})) return 0;
  sql.Format("insert into %s (CId, Source, Title, Edition, Period, StationId, StationName, Changed, ChangedAt) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
             ProvenanceTable());
  Ostrel::Params values{cityId,
                        SourceColumn(source),
                        provenance.Title,
                        provenance.Edition,
                        provenance.Period,
                        provenance.StationId,
                        provenance.StationName,
                        provenance.Changed ? 1 : 0,
                        provenance.ChangedAt};
  if (provenance.StationId < 1) values[5] = nullptr;  // no station
  return db.RunStatement(sql, values) ? 1 : 0;
}

const std::vector<tagStationDetails>& ShippedStationDetails(std::string* error) {
  if (error) *error = Details().error;
  return Details().stations;
}

const tagStationDetails* FindShippedStation(long stationId) {
  for (const tagStationDetails& station : Details().stations)
    if (station.StationId == stationId) return &station;
  return nullptr;
}

const tagStationDetails* FindShippedStation(const std::string& country, const std::string& province,
                                            const std::string& city) {
  for (const tagStationDetails& station : Details().stations)
    if (station.City == city && station.Province == province && station.Country == country) return &station;
  return nullptr;
}

const WeatherCsvRow* FindShippedCodeRow(const tagStationDetails& station, std::string* error) {
  if (error) *error = Code().error;
  for (const WeatherCsvRow& row : Code().rows)
    if (row.city == station.City && row.province == station.Province && row.country == station.Country) return &row;
  return nullptr;
}

WeatherColumnSet ColumnsDifferingFromCode(const CVODiduvorData& stored, const WeatherColumnSet& missing,
                                          const WeatherCsvRow& code) {
  CVODiduvorData expected;
  code.ApplyTo(expected);
  const WeatherColumnSet given = code.Given();
  WeatherColumnSet differing;
  for (const WeatherColumn& column : WeatherColumns()) {
    const std::size_t index = WeatherColumnIndex(column);
    bool same = false;
    if (!given.test(index)) {
      same = missing.test(index);  // the code gives none: neither should the row
    } else if (!missing.test(index)) {
      if (column.IsInteger()) {
        same = stored.*column.integer == expected.*column.integer;
      } else {
        const double a = stored.*column.real;
        const double b = expected.*column.real;
        same = std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
      }
    }
    if (!same) differing.set(index);
  }
  return differing;
}

tagWeatherProvenance CodeProvenanceOf(const tagStationDetails& station) {
  tagWeatherProvenance provenance;
  provenance.Known = true;
  provenance.Title = kDesignCodeTitle;
  provenance.Edition = kDesignCodeEdition;
  provenance.Period = CString(station.StatisticsPeriod);
  provenance.StationId = station.StationId;
  provenance.StationName = CString(station.StationName);
  return provenance;
}

bool RecordCodeProvenance(Ostrel::CADODatabase& db, int& recorded, std::string& error) {
  recorded = 0;
  const std::vector<tagStationDetails>& stations = ShippedStationDetails(&error);
  if (stations.empty()) return false;
  if (!Code().error.empty()) {
    error = Code().error;
    return false;
  }
  const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  Ostrel::CADOTransaction transaction(db);
  if (!transaction.IsActive()) {
    error = db.LastErrorText().str();
    return false;
  }
  // Every city by its names, and the cities whose design-code row has provenance already.
  std::map<std::tuple<std::string, std::string, std::string>, long> cities;
  {
    Ostrel::CADORecordset rs(&db);
    CString sql;
    sql.Format("select c.Id, k.Name, p.Name, c.Name from %s c join %s p on p.Id=c.PId join %s k on k.Id=p.CId",
               settings->GetCityTableName(), settings->GetProvinceTableName(), settings->GetCountryTableName());
    if (!rs.Open(sql)) {
      error = rs.LastErrorText().str();
      return false;
    }
    for (; !rs.IsEOF(); rs.MoveToNext()) {
      long id = 0;
      CString country, province, city;
      rs.ReadFieldAt(0, id);
      rs.ReadFieldAt(1, country);
      rs.ReadFieldAt(2, province);
      rs.ReadFieldAt(3, city);
      cities.emplace(std::make_tuple(country.str(), province.str(), city.str()), id);  // the first of a name
    }
    if (!rs.LastErrorText().IsEmpty()) {
      error = rs.LastErrorText().str();
      return false;
    }
  }
  std::set<long> known;
  {
    Ostrel::CADORecordset rs(&db);
    CString sql;
    sql.Format("select CId from %s where Source=0", ProvenanceTable());
    if (!rs.Open(sql)) {
      error = rs.LastErrorText().str();
      return false;
    }
    for (; !rs.IsEOF(); rs.MoveToNext()) {
      long id = 0;
      rs.ReadFieldAt(0, id);
      known.insert(id);
    }
  }
  for (const tagStationDetails& station : stations) {
    const auto city = cities.find(std::make_tuple(station.Country, station.Province, station.City));
    if (city == cities.end() || known.count(city->second)) continue;
    const WeatherCsvRow* code = FindShippedCodeRow(station, nullptr);
    if (!code) continue;
    CVODiduvor stored;
    WeatherRowState state;
    bool found = false;
    if (!stored.ReadRowOfCity(city->second, 0, state, found, &db)) {
      error = db.LastErrorText().str();
      return false;
    }
    // A row that is not the code's (changed before its provenance was kept, or another source's)
    // gets none: where it comes from is not known.
    if (!found || !state.Readable()) continue;
    // Only the columns the code gives: an older catalogue may hold 0 where it gives none.
    if ((ColumnsDifferingFromCode(stored, state.missing, *code) & code->Given()).any()) continue;
    if (!WriteWeatherProvenance(db, city->second, 0, CodeProvenanceOf(station))) {
      error = db.LastErrorText().str();
      return false;
    }
    ++recorded;
  }
  if (!transaction.Commit()) {
    error = db.LastErrorText().str();
    return false;
  }
  return true;
}

}  // namespace Quelmor
