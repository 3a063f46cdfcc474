#include "records/DesignDayImport.h"

#include <utility>

#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/CityWeatherStore.h"
#include "records/FileText.h"
#include "records/NameText.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "records/WeatherValueChecks.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

using records_detail::QuotedFileText;

CString WeatherTable(int source) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
}

// The columns the file gives, and their values over the record's defaults.
WeatherColumnSet GivenColumns(const DesignConditions& conditions) {
  WeatherColumnSet given;
  for (const DesignConditionValue& value : conditions.values) given.set(WeatherColumnIndex(*value.column));
  return given;
}

void ApplyValues(const DesignConditions& conditions, CVODiduvorData& record) {
  for (const DesignConditionValue& value : conditions.values) SetRecordValue(record, *value.column, value.recordValue);
}

// The checks every way into the tables makes of a city's values (records/WeatherValueChecks.h):
// false with the first value refused; the contradictions worth a look go to warnings.
bool CheckWeatherValuesForImport(const DesignConditions& conditions, std::vector<std::string>& warnings,
                                 std::string& error) {
  CVODiduvorData record;
  ApplyValues(conditions, record);
  for (const WeatherValueFinding& finding : CheckWeatherValues(record, GivenColumns(conditions))) {
    const DesignConditionValue* value = conditions.Find(finding.column->name);
    const std::string from = value != nullptr ? " (from " + value->from + ")" : std::string();
    if (finding.Refused()) {
      error = std::string(finding.column->name) + ": " + finding.text + from;
      return false;
    }
    warnings.push_back(finding.text);
  }
  return true;
}

// The reason the database gave, or a generic one.
std::string Reason(const Ostrel::CADODatabase& db, const CString& recordError) {
  if (!recordError.IsEmpty()) return recordError.str();
  if (!db.LastErrorText().IsEmpty()) return db.LastErrorText().str();
  return "the database refused the write";
}

bool Store(Ostrel::CADODatabase& db, const DesignDayImportOptions& options, DesignDayImportResult& result,
           std::string& error) {
  CQVCountry country;
  country.Name = result.countryName;
  CQVProvince province;
  province.Name = result.provinceName;
  CQVCity city;
  city.Name = result.cityName;
  CVODiduvor weather;

  CityWeatherStoreOptions how;
  how.locations = CityWeatherStoreOptions::Locations::AddIfNotExist;
  how.takenCityName = CityWeatherStoreOptions::TakenCityName::UseExisting;
  how.source = options.source;
  how.db = &db;
  // Only the columns the file gives are written: the others keep what the city's row holds, or
  // hold no value in a new row.
  how.writtenColumns = GivenColumns(result.conditions);
  std::string lookUpError;
  const std::string cityPath = QuotedFileText(result.countryName.str() + "/" + result.provinceName.str() + "/" + result.cityName.str());
  how.lookUpWeather = [&](CVODiduvor& record) {
    Ostrel::CADORecordset rs(&db);
    CString sql;
    sql.Format("select * from %s where CId=? order by ID", WeatherTable(options.source));
    if (!rs.Open(sql, {Ostrel::Value(record.CId)})) {
      lookUpError = "could not read the weather row of " + cityPath + ": " + rs.LastErrorText().str();
      return DBS_ERROR;
    }
    // A value for a column the table lacks would be dropped while the import says it was stored.
    for (const DesignConditionValue& value : result.conditions.values) {
      bool has = false;
      for (int k = 0; k < rs.GetFieldCount() && !has; ++k) has = AfxEqualNoCase(rs.GetFieldName(k).view(), value.column->name);
      if (!has) {
        lookUpError = "the table " + WeatherTable(options.source).str() + " has no column " + value.column->name;
        return DBS_ERROR;
      }
    }
    if (rs.IsEOF()) {
      if (!rs.LastErrorText().IsEmpty()) {
        lookUpError = "could not read the weather row of " + cityPath + ": " + rs.LastErrorText().str();
        return DBS_ERROR;
      }
      return DBS_NOT_EXIST;
    }
    // A stored row that does not read is not written over.
    WeatherRowState state;
    if (!record.MakeObjectFromRS(rs, state)) {
      lookUpError = "could not read the weather row of " + cityPath + ": " + rs.LastErrorText().str();
      return DBS_ERROR;
    }
    if (!state.Readable()) {
      lookUpError = "the weather row of " + cityPath + " in " + WeatherTable(options.source).str() +
                    " cannot be read: " + state.UnreadableMessage().str();
      return DBS_ERROR;
    }
    ApplyValues(result.conditions, record);
    return DBS_EXIST;
  };
  ApplyValues(result.conditions, weather);

  const CityWeatherStoreResult stored = StoreCityWeather(country, province, city, weather, how);
  switch (stored.failedStep) {
    case CityWeatherStep::None: break;
    case CityWeatherStep::Country:
      error = "could not store the country " + QuotedFileText(country.Name.str()) + ": " + Reason(db, country.ErrorText);
      return false;
    case CityWeatherStep::Province:
      error = "could not store the province " + QuotedFileText(province.Name.str()) + ": " + Reason(db, province.ErrorText);
      return false;
    case CityWeatherStep::City:
      error = "could not store the city " + QuotedFileText(city.Name.str()) + ": " + Reason(db, city.ErrorText);
      return false;
    case CityWeatherStep::WeatherLookUp: error = lookUpError; return false;
    case CityWeatherStep::WeatherWrite:
      error = "could not store the weather row of " + QuotedFileText(city.Name.str()) + ": " + Reason(db, weather.ErrorText);
      return false;
  }
  result.cityId = city.ID;
  result.cityName = city.Name;
  result.cityAdded = stored.cityAdded;
  result.rowUpdated = stored.weatherRowExisted;
  return true;
}

// Why a name of the station is no name (it holds a control character), or "".
std::string NameFaultOf(const DesignDayImportResult& result) {
  const CString* const names[] = {&result.countryName, &result.provinceName, &result.cityName};
  const char* const levels[] = {"country", "province", "city"};
  for (int k = 0; k < 3; ++k) {
    if (const std::optional<NameFault> fault = FindNameFault(names[k]->view())) {
      return "the " + std::string(levels[k]) + "'s name " + QuotedFileText(names[k]->str()) + " holds " +
             NameFaultCharacter(*fault) + "; a name is one line of text without control characters";
    }
  }
  return "";
}

bool Failed(const std::string& label, DesignDayImportResult& result, const std::string& text) {
  result.errorText = label + ": " + text;
  result.warnings.clear();
  result.cityId = 0;
  result.cityAdded = result.rowUpdated = false;
  return false;
}

// The city and its row in one transaction, or nothing.
bool StoreInTransaction(const std::string& label, const DesignDayImportOptions& options, DesignDayImportResult& result) {
  Ostrel::CADODatabase* db = options.db != nullptr ? options.db : CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  if (db == nullptr || !db->IsOpen()) return Failed(label, result, "the database is not open");
  Ostrel::CADOTransaction transaction(*db);
  if (!transaction.IsActive()) return Failed(label, result, "cannot start a transaction: " + db->LastErrorText().str());
  std::string error;
  if (!Store(*db, options, result, error)) return Failed(label, result, error + "; nothing was imported");
  if (!transaction.Commit())
    return Failed(label, result, "cannot commit the import: " + db->LastErrorText().str() + "; nothing was imported");
  return true;
}

}  // namespace

bool ImportDesignDays(const std::string& path, const DesignDayImportOptions& options, DesignDayImportResult& result) {
  result = DesignDayImportResult();
  auto fail = [&](const std::string& text) { return Failed(path, result, text); };
  // "FILE:LINE:COLUMN: object: message", the place first as editors read it.
  auto failAt = [&](const DesignDayFileError& error) {
    result.errorLine = error.line;
    std::string text = path;
    if (error.line > 0) text += ':' + std::to_string(error.line) + ':' + std::to_string(error.column);
    text += ": ";
    if (!error.object.empty()) text += error.object + ": ";
    text += error.message;
    result.errorText = std::move(text);
    return false;
  };

  DesignDayFileError fileError;
  if (!ReadDesignDayFile(path, result.file, fileError)) return failAt(fileError);
  if (!MapDesignConditions(result.file, options.choice, result.conditions, fileError)) return failAt(fileError);
  std::string error;
  if (!CheckWeatherValuesForImport(result.conditions, result.warnings, error)) return fail(error + "; nothing was imported");

  if (options.names) {
    result.countryName = CString(TrimmedName((*options.names)[0].str()));
    result.provinceName = CString(TrimmedName((*options.names)[1].str()));
    result.cityName = CString(TrimmedName((*options.names)[2].str()));
    if (result.countryName.IsEmpty() || result.provinceName.IsEmpty() || result.cityName.IsEmpty())
      return fail("the names of the country, province and city must not be empty");
  } else {
    const DesignDayLocation& location = result.file.location;
    result.countryName = location.country;
    result.provinceName = location.province;
    result.cityName = location.city;
    if (result.countryName.IsEmpty() || result.provinceName.IsEmpty() || result.cityName.IsEmpty()) {
      DesignDayFileError namesError;
      namesError.line = location.line;
      namesError.object = result.file.kind == DesignDayFileKind::DesignDays ? "Site:Location" : "LOCATION";
      namesError.message =
          result.file.kind == DesignDayFileKind::DesignDays
              ? "the location name " + QuotedFileText(location.name) +
                    " does not give a country, a province and a city (CITY_PROVINCE_COUNTRY); name them instead"
              : std::string("the location line does not give a country, a province (state) and a city; name them instead");
      result.namesMissing = true;
      return failAt(namesError);
    }
  }

  // Names are one line of text; the file's are refused at the location they came from.
  if (const std::string fault = NameFaultOf(result); !fault.empty()) {
    if (options.names) return fail(fault);
    DesignDayFileError namesError;
    namesError.line = result.file.location.line;
    namesError.object = result.file.kind == DesignDayFileKind::DesignDays ? "Site:Location" : "LOCATION";
    namesError.message = fault;
    return failAt(namesError);
  }

  return StoreInTransaction(path, options, result);
}

bool StoreDesignConditions(const DesignConditions& conditions, const std::string& label, const DesignDayImportOptions& options,
                           DesignDayImportResult& result) {
  result = DesignDayImportResult();
  result.conditions = conditions;
  std::string error;
  if (!CheckWeatherValuesForImport(result.conditions, result.warnings, error))
    return Failed(label, result, error + "; nothing was stored");
  if (options.names) {
    result.countryName = CString(TrimmedName((*options.names)[0].str()));
    result.provinceName = CString(TrimmedName((*options.names)[1].str()));
    result.cityName = CString(TrimmedName((*options.names)[2].str()));
  }
  if (result.countryName.IsEmpty() || result.provinceName.IsEmpty() || result.cityName.IsEmpty()) {
    result.namesMissing = true;
    return Failed(label, result, "the names of the country, province and city must not be empty");
  }
  if (const std::string fault = NameFaultOf(result); !fault.empty()) return Failed(label, result, fault);
  return StoreInTransaction(label, options, result);
}

}  // namespace Quelmor
