#include "records/CityWeatherStore.h"

namespace Quelmor {
namespace {

using Locations = CityWeatherStoreOptions::Locations;

bool Written(DBStatusCode status) { return status == DBS_ADDED || status == DBS_UPDATED; }

// One location step. copyFound: a row of the same name found is loaded into the record.
template <class Record>
DBStatusCode WriteLocation(Record& record, Locations locations, Ostrel::CADODatabase* db, int copyFound) {
  return locations == Locations::AddIfNotExist ? record.AddIfNotExist(db, copyFound)
                                               : record.UpdateIfNoOther(db, copyFound);
}

}  // namespace

CityWeatherStoreResult StoreCityWeather(CQVCountry& country, CQVProvince& province, CQVCity& city,
                                        CVODiduvor& weather, const CityWeatherStoreOptions& options) {
  CityWeatherStoreResult result;
  auto fail = [&result](CityWeatherStep step, DBStatusCode status) {
    result.failedStep = step;
    result.status = status;
    return result;
  };
  Ostrel::CADODatabase* db = options.db;

  if (options.locations != Locations::None) {
    // A country or province of the typed name that exists already is the one the next level is
    // attached to.
    DBStatusCode status = WriteLocation(country, options.locations, db, 1);
    if (status == DBS_ERROR) return fail(CityWeatherStep::Country, status);
    result.locationRowWritten = Written(status);

    province.CId = country.ID;
    status = WriteLocation(province, options.locations, db, 1);
    if (status == DBS_ERROR) return fail(CityWeatherStep::Province, status);
    result.locationRowWritten = result.locationRowWritten || Written(status);

    city.PId = province.ID;
    // A rename refused because another city has the name keeps the city record on its own row, so
    // that nothing is ever written to the other city's rows.
    const int copyFoundCity = options.locations == Locations::AddIfNotExist ? 1 : 0;
    status = WriteLocation(city, options.locations, db, copyFoundCity);
    if (options.takenCityName == CityWeatherStoreOptions::TakenCityName::AddPrefix) {
      while (status == DBS_EXIST) {
        city.Name = options.cityNamePrefix + city.Name;
        status = WriteLocation(city, options.locations, db, copyFoundCity);
      }
    }
    if (status == DBS_ERROR) return fail(CityWeatherStep::City, status);
    if (status == DBS_EXIST && options.takenCityName == CityWeatherStoreOptions::TakenCityName::Refuse)
      return fail(CityWeatherStep::City, status);
    result.cityStored = true;
    result.cityAdded = status == DBS_ADDED;
  }

  // A row id read for another city (a new city starts with the parameters of the one shown) must
  // not be written to.
  if (weather.CId != city.ID) weather.ID = 0;
  weather.CId = city.ID;
  const DBStatusCode found = options.lookUpWeather ? options.lookUpWeather(weather) : weather.IsExist(db);
  if (found == DBS_ERROR) return fail(CityWeatherStep::WeatherLookUp, found);
  result.weatherRowExisted = found == DBS_EXIST;
  int written = 0;
  if (options.writtenColumns) written = weather.WriteColumns(*options.writtenColumns, result.weatherRowExisted, db, options.source);
  else if (result.weatherRowExisted) written = weather.UpdateData(weather.ID, db, options.source);
  else written = weather.InsertData(db, options.source);
  if (!written) return fail(CityWeatherStep::WeatherWrite, DBS_ERROR);
  return result;
}

}  // namespace Quelmor
