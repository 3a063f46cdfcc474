#include "records/CodeValues.h"

#include <string>

#include "ostrel/ADOTransaction.h"
#include "records/CityWeatherStore.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "records/WeatherValueChecks.h"

namespace Quelmor {

tagCodeValuesOutcome RestoreCodeValues(long cityId) {
  tagCodeValuesOutcome outcome;
  CQVCity city;
  CQVProvince province;
  CQVCountry country;
  if (cityId < 1 || !city.ReadData(cityId)) {
    outcome.message.Format("no city has the id %ld", cityId);
    outcome.userMessage = "请选择某一城市！";
    return outcome;
  }
  province.ReadData(city.PId);
  country.ReadData(province.CId);
  const CString path = country.Name + "/" + province.Name + "/" + city.Name;

  std::string error;
  const bool shipped = !ShippedStationDetails(&error).empty();
  tagWeatherProvenance origin;
  ReadWeatherProvenance(cityId, 0, origin);
  const tagStationDetails* station = origin.Known && origin.StationId > 0 ? FindShippedStation(origin.StationId) : nullptr;
  if (!station) station = FindShippedStation(country.Name.str(), province.Name.str(), city.Name.str());
  const WeatherCsvRow* code = station ? FindShippedCodeRow(*station, &error) : nullptr;
  if (!shipped || (station && !code)) {
    outcome.message.Format("%s: the shipped national catalogue does not read: %s", path, CString(error));
    outcome.userMessage = "无法读取随模块安装的全国气象台站数据，未恢复任何数据！";
    return outcome;
  }
  if (!station) {
    outcome.message.Format("%s is not a station of the national design code %s: there are no code values to restore",
                           path, CString(kDesignCodeEdition));
    outcome.userMessage.Format("城市 [%s] 不是《%s》（%s）的气象台站，没有可恢复的规范值！", path, CString(kDesignCodeTitle),
                               CString(kDesignCodeEdition));
    return outcome;
  }
  outcome.station = station;

  CVODiduvor weather;
  code->ApplyTo(weather);
  const WeatherColumnSet given = code->Given();
  for (const WeatherValueFinding& finding : CheckWeatherValues(weather, given)) {
    if (!finding.Refused()) continue;
    outcome.message.Format("%s: the code's value is refused: %s", path, CString(finding.text));
    outcome.userMessage.Format("规范值不能通过检查：%s", CString(finding.text));
    return outcome;
  }

  Ostrel::CADODatabase& db = *city.GetUserDatabase();
  Ostrel::CADOTransaction transaction(db);
  auto failed = [&] {
    const CString reason = db.LastErrorText();
    outcome.writerLockBusy = Ostrel::CADODatabase::IsLockHeldByAnother(reason);
    outcome.message.Format("%s: nothing was restored: %s", path, reason);
    outcome.userMessage = outcome.writerLockBusy ? "数据库正被其他程序写入，请稍后再试！" : "操作数据库失败，未恢复任何数据！";
    outcome.failure = reason;
    return outcome;
  };
  if (!transaction.IsActive()) return failed();
  CityWeatherStoreOptions how;
  how.locations = CityWeatherStoreOptions::Locations::None;
  how.source = 0;
  how.writtenColumns = given;
  how.provenance = CodeProvenanceOf(*station);
  const CityWeatherStoreResult stored = StoreCityWeather(country, province, city, weather, how);
  if (!stored.Succeeded()) return failed();
  // What the code gives no value for holds none, as in the shipped catalogue.
  CString clear;
  for (const WeatherColumn& column : WeatherColumns()) {
    if (given.test(WeatherColumnIndex(column))) continue;
    clear += (clear.IsEmpty() ? "" : ", ") + CString(column.name) + "=NULL";
  }
  if (!clear.IsEmpty()) {
    CString sql;
    sql.Format("update %s set %s where CId=?", weather.GetTableName(), clear);
    if (!db.RunStatement(sql, {cityId})) return failed();
  }
  if (!transaction.Commit()) return failed();
  outcome.restored = true;
  outcome.message.Format("%s: the design-code row holds the values of %s again (station %ld %s, %s)", path,
                         CString(kDesignCodeEdition), station->StationId, CString(station->StationName),
                         CString(station->StatisticsPeriod));
  outcome.userMessage.Format("城市 [%s] 的设计规范数据已恢复为 %s 的值（气象台站 %s，%ld）。", path,
                             CString(kDesignCodeEdition), CString(station->StationName), station->StationId);
  return outcome;
}

}  // namespace Quelmor
