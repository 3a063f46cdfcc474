#include "records/CityWeatherStore.h"

#include "ostrel/ADOTransaction.h"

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

// Marks the start of each step in a transaction of the store's own, so that a step that fails
// on the database is undone alone and what the steps before it stored stays stored; a failed
// statement would otherwise end a PostgreSQL transaction whole. In the caller's transaction the
// caller decides what a failure undoes.
class StepMarks {
 public:
  StepMarks(Ostrel::CADODatabase& db, bool own) : m_db(db), m_bOwn(own) {}
  void Begin() {
    if (m_bOwn) m_db.RunStatement("savepoint vdv_store_step");
  }
  void Undo() {
    if (m_bOwn) m_db.RunStatement("rollback to savepoint vdv_store_step");
  }

 private:
  Ostrel::CADODatabase& m_db;
  bool m_bOwn;
};

}  // namespace

CityWeatherStoreResult StoreCityWeather(CQVCountry& country, CQVProvince& province, CQVCity& city,
                                        CVODiduvor& weather, const CityWeatherStoreOptions& options) {
  CityWeatherStoreResult result;
  Ostrel::CADODatabase* db = options.db;
  Ostrel::CADODatabase& store = db ? *db : *country.GetUserDatabase();
  // One write transaction, which holds the store's writer lock: no other writer comes between a
  // step's look-up and its write, nor between the steps.
  Ostrel::CADOTransaction transaction(store);
  StepMarks marks(store, transaction.IsOwner());
  auto fail = [&](CityWeatherStep step, DBStatusCode status) {
    result.failedStep = step;
    result.status = status;
    const CString reason = store.LastErrorText();
    result.writerLockBusy = status == DBS_ERROR && Ostrel::CADODatabase::IsLockHeldByAnother(reason);
    if (status == DBS_ERROR) marks.Undo();
    // A name refused, or the steps before a failure: what they stored is kept.
    if (transaction.IsActive() && !transaction.Commit()) {
      result.locationRowWritten = false;
      result.cityStored = false;
      result.cityAdded = false;
    }
    store.RestoreLastErrorText(reason);  // why the step failed, not how the clean-up went
    if (status == DBS_ERROR) result.failure = reason;
    return result;
  };
  if (!transaction.IsActive()) {
    result.failedStep = CityWeatherStep::Country;
    result.status = DBS_ERROR;
    result.writerLockBusy = Ostrel::CADODatabase::IsLockHeldByAnother(store.LastErrorText());
    result.failure = store.LastErrorText();
    return result;
  }

  if (options.locations != Locations::None) {
    // A country or province of the typed name that exists already is the one the next level is
    // attached to.
    marks.Begin();
    DBStatusCode status = WriteLocation(country, options.locations, db, 1);
    if (status == DBS_ERROR) return fail(CityWeatherStep::Country, status);
    result.locationRowWritten = Written(status);

    province.CId = country.ID;
    marks.Begin();
    status = WriteLocation(province, options.locations, db, 1);
    if (status == DBS_ERROR) return fail(CityWeatherStep::Province, status);
    result.locationRowWritten = result.locationRowWritten || Written(status);

    city.PId = province.ID;
    // A rename refused because another city has the name keeps the city record on its own row, so
    // that nothing is ever written to the other city's rows.
    const int copyFoundCity = options.locations == Locations::AddIfNotExist ? 1 : 0;
    marks.Begin();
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
  marks.Begin();
  const DBStatusCode found = options.lookUpWeather ? options.lookUpWeather(weather) : weather.IsExist(db);
  if (found == DBS_ERROR) return fail(CityWeatherStep::WeatherLookUp, found);
  result.weatherRowExisted = found == DBS_EXIST;
  int written = 0;
  if (options.writtenColumns) written = weather.WriteColumns(*options.writtenColumns, result.weatherRowExisted, db, options.source,
                                                              options.clearedColumns);
  else if (result.weatherRowExisted) written = weather.UpdateData(weather.ID, db, options.source);
  else written = weather.InsertData(db, options.source);
  if (written && options.provenance) written = WriteWeatherProvenance(store, city.ID, options.source, *options.provenance);
  else if (written && !options.valuesUnchanged) written = MarkWeatherRowChanged(store, city.ID, options.source);
  if (!written) return fail(CityWeatherStep::WeatherWrite, DBS_ERROR);
  if (!transaction.Commit()) {
    result.failedStep = CityWeatherStep::WeatherWrite;
    result.status = DBS_ERROR;
    result.failure = store.LastErrorText();
    result.locationRowWritten = false;
    result.cityStored = false;
    result.cityAdded = false;
    result.weatherRowExisted = false;
  }
  return result;
}

}  // namespace Quelmor
