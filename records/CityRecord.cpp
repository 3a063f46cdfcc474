#include "records/CityRecord.h"

#include "ostrel/ADORecordset.h"
#include "records/DBStatusCode.h"
#include "records/MessageText.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

CString WeatherTable(int source) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
}

// Why the look-up that just failed failed: the connection's last error.
std::string LookUpReason() {
  const CString reason = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()->LastErrorText();
  return reason.IsEmpty() ? std::string("the database gave no reason") : reason.str();
}

}  // namespace

long FindCityIdByNames(const std::array<std::string, 3>& names, std::string& error) {
  // One level's look-up: 1 found, 0 missing (error says where), -1 failed.
  auto lookUp = [&error](auto& record, const char* level, const std::string& name, const std::string& missing) {
    record.Name = name;
    const DBStatusCode status = record.IsExist(nullptr);
    if (status == DBS_ERROR) {
      error = std::string("cannot look up the ") + level + " " + QuotedForMessage(name) + ": " + LookUpReason();
      return -1;
    }
    if (status != DBS_EXIST) {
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

CityRecordRead ReadConfirmedRecord(long cityId, int source, CVODiduvorData& record, std::string& error,
                                   StoredValues* stored) {
  CQVCity city;
  if (cityId < 1 || !city.ReadData(cityId) || city.ID < 1) {
    // A city table that cannot be read is not a city that is missing.
    Ostrel::CADORecordset probe(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
    CString sql;
    sql.Format("select Id from %s where Id=?", city.GetTableName());
    if (cityId >= 1 && (!probe.Open(sql, {Ostrel::Value(cityId)}) || (probe.IsEOF() && !probe.LastErrorText().IsEmpty()))) {
      error = "cannot read the city " + std::to_string(cityId) + ": " + probe.LastErrorText().str();
      return CityRecordRead::Failed;
    }
    error = "no city has the id " + std::to_string(cityId);
    return CityRecordRead::NoSuchCity;
  }
  CQVProvince province;
  province.ReadData(city.PId);
  CQVCountry country;
  country.ReadData(province.CId);

  CVODiduvor weather;  // reset values when the city has no row in that table
  WeatherRowState state;
  bool found = false;
  if (!weather.ReadRowOfCity(city.ID, source, state, found)) {
    error = "cannot read the weather row of city " + std::to_string(cityId) + ": " + LookUpReason();
    return CityRecordRead::Failed;
  }
  // A cell that does not read would be handed on as the value it did not have.
  if (!state.Readable()) {
    error = "cannot read the weather row of " +
            QuotedForMessage(country.Name.str() + "/" + province.Name.str() + "/" + city.Name.str()) + " in " +
            WeatherTable(source).str() + ": " + state.UnreadableMessage().str();
    return CityRecordRead::Failed;
  }
  if (stored != nullptr) {
    stored->hasRow = found;
    stored->missing = found ? state.missing : WeatherColumnSet().set();
  }

  record.CId = city.ID;
  record.CountryName = country.Name;
  record.ProvinceName = province.Name;
  record.CityName = city.Name;
  CopyWeatherColumns(weather, record);
  record.JD = weather.JD * kRadiansPerDegree;
  record.WD = weather.WD * kRadiansPerDegree;
  record.DataSource = source;
  record.FlushDjLfStCxXz();
  return CityRecordRead::Read;
}

}  // namespace Quelmor
