#include "host/Catalogue.h"

#include <ostream>

#include "host/Csv.h"
#include "host/MessageText.h"
#include "host/NumberText.h"
#include "host/WeatherColumns.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/CityWeatherStore.h"
#include "records/DBStatusCode.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

CString WeatherTable(int source) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
}

// Whether the query has that column.
bool HasColumn(const Ostrel::CADORecordset& rs, std::string_view name) {
  for (int k = 0; k < rs.GetFieldCount(); ++k)
    if (AfxEqualNoCase(rs.GetFieldName(k).view(), name)) return true;
  return false;
}

std::string LineText(const WeatherCsvRow& row) { return "line " + std::to_string(row.line); }

// The database's reason, or a generic one when it gave none.
std::string Reason(const Ostrel::CADODatabase& db, const CString& recordError) {
  if (!recordError.IsEmpty()) return recordError.str();
  if (!db.LastErrorText().IsEmpty()) return db.LastErrorText().str();
  return "the database refused the write";
}

// Stores one row of the file. The transaction is the caller's.
bool StoreRow(Ostrel::CADODatabase& db, const WeatherCsvRow& row, int source, ImportCounts& counts,
              std::string& error) {
  CQVCountry country;
  country.Name = row.country;
  CQVProvince province;
  province.Name = row.province;
  CQVCity city;
  city.Name = row.city;
  CVODiduvor weather;

  using Quelmor::CityWeatherStoreOptions;
  CityWeatherStoreOptions how;
  how.locations = CityWeatherStoreOptions::Locations::AddIfNotExist;
  how.takenCityName = CityWeatherStoreOptions::TakenCityName::UseExisting;
  how.source = source;
  how.db = &db;
  // The city's present row of the table written, so that columns the file leaves empty keep their
  // values.
  std::string lookUpError;
  how.lookUpWeather = [&](CVODiduvor& record) {
    Ostrel::CADORecordset rs(&db);
    CString sql;
    sql.Format("select * from %s where CId=? order by ID", WeatherTable(source));
    if (!rs.Open(sql, {Ostrel::Value(record.CId)})) {
      lookUpError = "could not read the weather row of " + QuotedForMessage(row.city) + ": " + rs.LastErrorText().str();
      return Quelmor::DBS_ERROR;
    }
    const bool exists = !rs.IsEOF() && record.MakeObjectFromRS(rs) != 0;
    // A value for a column the table lacks would be dropped while the import says it was stored.
    for (const WeatherCsvValue& value : row.values) {
      if (!HasColumn(rs, value.column->name)) {
        lookUpError = "the table " + WeatherTable(source).str() + " has no column " + value.column->name;
        return Quelmor::DBS_ERROR;
      }
    }
    rs.CloseRecordset();
    for (const WeatherCsvValue& value : row.values) SetFromTableValue(record, *value.column, value.tableValue);
    return exists ? Quelmor::DBS_EXIST : Quelmor::DBS_NOT_EXIST;
  };

  const Quelmor::CityWeatherStoreResult stored = Quelmor::StoreCityWeather(country, province, city, weather, how);
  switch (stored.failedStep) {
    case Quelmor::CityWeatherStep::None: break;
    case Quelmor::CityWeatherStep::Country:
      error = LineText(row) + ": could not store the country " + QuotedForMessage(row.country) + ": " + Reason(db, country.ErrorText);
      return false;
    case Quelmor::CityWeatherStep::Province:
      error = LineText(row) + ": could not store the province " + QuotedForMessage(row.province) + ": " + Reason(db, province.ErrorText);
      return false;
    case Quelmor::CityWeatherStep::City:
      error = LineText(row) + ": could not store the city " + QuotedForMessage(row.city) + ": " + Reason(db, city.ErrorText);
      return false;
    case Quelmor::CityWeatherStep::WeatherLookUp:
      error = LineText(row) + ": " + lookUpError;
      return false;
    case Quelmor::CityWeatherStep::WeatherWrite:
      error = LineText(row) + ": could not store the weather row of " + QuotedForMessage(row.city) + ": " + Reason(db, weather.ErrorText);
      return false;
  }
  if (stored.cityAdded) ++counts.citiesAdded;
  ++(stored.weatherRowExisted ? counts.rowsUpdated : counts.rowsAdded);
  return true;
}

// Why the look-up that just failed failed: the connection's last error.
std::string LookUpReason() {
  const CString reason = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()->LastErrorText();
  return reason.IsEmpty() ? std::string("the database gave no reason") : reason.str();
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

bool ImportWeatherRows(Ostrel::CADODatabase& db, const std::vector<WeatherCsvRow>& rows, int source,
                       ImportCounts& counts, std::string& error) {
  counts = {};
  // The whole file, or nothing of it.
  Ostrel::CADOTransaction transaction(db);
  if (!transaction.IsActive()) {
    error = "cannot start a transaction: " + db.LastErrorText().str();
    return false;
  }
  for (const WeatherCsvRow& row : rows) {
    if (!StoreRow(db, row, source, counts, error)) {
      counts = {};
      return false;
    }
  }
  if (!transaction.Commit()) {
    error = "cannot commit the import: " + db.LastErrorText().str();
    counts = {};
    return false;
  }
  return true;
}

bool ExportWeatherRows(Ostrel::CADODatabase& db, int source, std::ostream& out, int& rowsWritten,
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
  std::string text = CsvLine(WeatherCsvHeader());
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    CVODiduvor weather;
    if (!weather.MakeObjectFromRS(rs)) {
      error = "cannot read a row of " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
      return false;
    }
    CString country, province, city;
    rs.ReadField("CountryOfRow", country);
    rs.ReadField("ProvinceOfRow", province);
    rs.ReadField("CityOfRow", city);
    // A cell that does not read (a text where a number belongs) would be written as 0.
    if (!rs.LastErrorText().IsEmpty()) {
      error = "cannot read the weather row of " + QuotedForMessage(country.str() + "/" + province.str() + "/" + city.str()) +
              " in " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
      return false;
    }
    std::vector<std::string> fields = {country.str(), province.str(), city.str(),
                                       CVODiduvorData::DistrictCodeToStr(weather.DistrictCode).str()};
    for (const WeatherColumn* column : WeatherColumns()) {
      switch (CsvKindOf(*column)) {
        case CsvValueKind::ClimateZoneText: break;  // written first, as its text
        case CsvValueKind::Integer: fields.push_back(std::to_string(weather.*column->integer)); break;
        case CsvValueKind::Real: fields.push_back(FormatTableNumber(TableValue(weather, *column))); break;
      }
    }
    text += CsvLine(fields);
    ++rowsWritten;
  }
  if (!rs.LastErrorText().IsEmpty()) {
    error = "cannot read the weather table " + WeatherTable(source).str() + ": " + rs.LastErrorText().str();
    return false;
  }
  out << text;
  return true;
}

long FindCityId(const std::array<std::string, 3>& names, std::string& error) {
  // One level's look-up: 1 found, 0 missing (error says where), -1 failed.
  auto lookUp = [&error](auto& record, const char* level, const std::string& name, const std::string& missing) {
    record.Name = name;
    const Quelmor::DBStatusCode status = record.IsExist(nullptr);
    if (status == Quelmor::DBS_ERROR) {
      error = std::string("cannot look up the ") + level + " " + QuotedForMessage(name) + ": " + LookUpReason();
      return -1;
    }
    if (status != Quelmor::DBS_EXIST) {
      error = missing + " is named \"" + name + "\"";
      return 0;
    }
    return 1;
  };
  CQVCountry country;
  if (const int found = lookUp(country, "country", names[0], "no country"); found < 1) return found;
  CQVProvince province;
  province.CId = country.ID;
  if (const int found = lookUp(province, "province", names[1], "no province of " + names[0]); found < 1) return found;
  CQVCity city;
  city.PId = province.ID;
  if (const int found = lookUp(city, "city", names[2], "no city of " + names[0] + "/" + names[1]); found < 1)
    return found;
  return city.ID;
}

bool ConfirmedRecordOf(long cityId, int source, CVODiduvorData& record, std::string& error) {
  CQVCity city;
  if (cityId < 1 || !city.ReadData(cityId) || city.ID < 1) {
    // A city table that cannot be read is not a city that is missing.
    Ostrel::CADORecordset probe(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
    CString sql;
    sql.Format("select Id from %s where Id=?", city.GetTableName());
    if (cityId >= 1 && (!probe.Open(sql, {Ostrel::Value(cityId)}) || (probe.IsEOF() && !probe.LastErrorText().IsEmpty()))) {
      error = "cannot read the city " + std::to_string(cityId) + ": " + probe.LastErrorText().str();
      return false;
    }
    error = "no city has the id " + std::to_string(cityId);
    return false;
  }
  CQVProvince province;
  province.ReadData(city.PId);
  CQVCountry country;
  country.ReadData(province.CId);

  CVODiduvor weather;  // reset values when the city has no row in that table
  {
    Ostrel::CADORecordset rs(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
    CString sql;
    sql.Format("select * from %s where CId=? order by ID", WeatherTable(source));
    if (!rs.Open(sql, {Ostrel::Value(city.ID)})) {
      error = "cannot read the weather row of city " + std::to_string(cityId) + ": " + rs.LastErrorText().str();
      return false;
    }
    if (!rs.IsEOF()) weather.MakeObjectFromRS(rs);
  }

  record.CId = city.ID;
  record.CountryName = country.Name;
  record.ProvinceName = province.Name;
  record.CityName = city.Name;
  Quelmor::CopyWeatherColumns(weather, record);
  record.JD = weather.JD * kRadiansPerDegree;
  record.WD = weather.WD * kRadiansPerDegree;
  record.DataSource = source;
  record.FlushDjLfStCxXz();
  return true;
}

}  // namespace host
