#include "records/CatalogueImport.h"

#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/CityWeatherStore.h"
#include "records/MessageText.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

CString WeatherTable(int source) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
}

bool HasColumn(const Ostrel::CADORecordset& rs, std::string_view name) {
  for (int k = 0; k < rs.GetFieldCount(); ++k)
    if (AfxEqualNoCase(rs.GetFieldName(k).view(), name)) return true;
  return false;
}

std::string LineText(const WeatherCsvRow& row) { return "line " + std::to_string(row.line); }

std::string CityPath(const WeatherCsvRow& row) { return QuotedForMessage(row.country + "/" + row.province + "/" + row.city); }

// The database's reason, or a generic one when it gave none.
std::string Reason(const Ostrel::CADODatabase& db, const CString& recordError) {
  if (!recordError.IsEmpty()) return recordError.str();
  if (!db.LastErrorText().IsEmpty()) return db.LastErrorText().str();
  return "the database refused the write";
}

// Stores one row of the file. The transaction is the caller's.
bool StoreRow(Ostrel::CADODatabase& db, const WeatherCsvRow& row, int source, CatalogueImportCounts& counts,
              std::string& error) {
  CQVCountry country;
  country.Name = row.country;
  CQVProvince province;
  province.Name = row.province;
  CQVCity city;
  city.Name = row.city;
  CVODiduvor weather;

  CityWeatherStoreOptions how;
  how.locations = CityWeatherStoreOptions::Locations::AddIfNotExist;
  how.takenCityName = CityWeatherStoreOptions::TakenCityName::UseExisting;
  how.source = source;
  how.db = &db;
  how.writtenColumns = row.Given();
  std::string lookUpError;
  how.lookUpWeather = [&](CVODiduvor& record) {
    Ostrel::CADORecordset rs(&db);
    CString sql;
    sql.Format("select * from %s where CId=? order by ID", WeatherTable(source));
    if (!rs.Open(sql, {Ostrel::Value(record.CId)})) {
      lookUpError = "could not read the weather row of " + CityPath(row) + ": " + rs.LastErrorText().str();
      return DBS_ERROR;
    }
    // A value for a column the table lacks would be dropped while the import says it was stored.
    for (const WeatherCsvValue& value : row.values) {
      if (!HasColumn(rs, value.column->name)) {
        lookUpError = "the table " + WeatherTable(source).str() + " has no column " + value.column->name;
        return DBS_ERROR;
      }
    }
    if (rs.IsEOF()) {
      if (!rs.LastErrorText().IsEmpty()) {
        lookUpError = "could not read the weather row of " + CityPath(row) + ": " + rs.LastErrorText().str();
        return DBS_ERROR;
      }
      return DBS_NOT_EXIST;
    }
    WeatherRowState state;
    if (!record.MakeObjectFromRS(rs, state)) {
      lookUpError = "could not read the weather row of " + CityPath(row) + ": " + rs.LastErrorText().str();
      return DBS_ERROR;
    }
    if (!state.Readable()) {
      lookUpError = "the weather row of " + CityPath(row) + " in " + WeatherTable(source).str() +
                    " cannot be read: " + state.UnreadableMessage().str();
      return DBS_ERROR;
    }
    row.ApplyTo(record);  // over the stored values, which the write leaves as they are
    return DBS_EXIST;
  };
  row.ApplyTo(weather);

  const CityWeatherStoreResult stored = StoreCityWeather(country, province, city, weather, how);
  switch (stored.failedStep) {
    case CityWeatherStep::None: break;
    case CityWeatherStep::Country:
      error = LineText(row) + ": could not store the country " + QuotedForMessage(row.country) + ": " + Reason(db, country.ErrorText);
      return false;
    case CityWeatherStep::Province:
      error = LineText(row) + ": could not store the province " + QuotedForMessage(row.province) + ": " + Reason(db, province.ErrorText);
      return false;
    case CityWeatherStep::City:
      error = LineText(row) + ": could not store the city " + QuotedForMessage(row.city) + ": " + Reason(db, city.ErrorText);
      return false;
    case CityWeatherStep::WeatherLookUp:
      error = LineText(row) + ": " + lookUpError;
      return false;
    case CityWeatherStep::WeatherWrite:
      error = LineText(row) + ": could not store the weather row of " + QuotedForMessage(row.city) + ": " + Reason(db, weather.ErrorText);
      return false;
  }
  if (stored.cityAdded) ++counts.citiesAdded;
  ++(stored.weatherRowExisted ? counts.rowsUpdated : counts.rowsAdded);
  return true;
}

}  // namespace

bool ReadCatalogueText(std::string_view bytes, CatalogueText& catalogue, std::string& error) {
  catalogue = {};
  DecodedText decoded;
  if (!DecodeText(bytes, decoded, error)) return false;
  catalogue.encoding = decoded.encoding;
  WeatherCsvError csvError;
  if (!ReadWeatherCsv(decoded.utf8, catalogue.rows, csvError, &catalogue.warnings)) {
    error = csvError.Text();
    catalogue.rows.clear();
    catalogue.warnings.clear();
    return false;
  }
  return true;
}

bool ImportWeatherRows(Ostrel::CADODatabase& db, const std::vector<WeatherCsvRow>& rows, int source,
                       CatalogueImportCounts& counts, std::string& error) {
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

}  // namespace Quelmor
