#pragma once
// Quelmor::StoreCityWeather: stores a city with its weather row, step by step: the country, the
// province (attached to the country's ID), the city (attached to the province's ID), then the
// weather row's existence test and its update or insert, in one write transaction (the caller's,
// or one of the store's own), so that no other writer comes between its look-ups and its writes.
// The first step that fails ends the store and is named in the result; what the steps before it
// stored stays stored (the store's own transaction commits them) unless the caller runs the store
// inside a transaction of its own, which then decides (every step uses the one connection db).
//
//   Quelmor::CityWeatherStoreOptions how;
//   how.locations = Quelmor::CityWeatherStoreOptions::Locations::AddIfNotExist;
//   how.source = 1;
//   const Quelmor::CityWeatherStoreResult stored = Quelmor::StoreCityWeather(country, province, city, weather, how);
//   if (!stored.Succeeded()) ... stored.failedStep, stored.status ...
//
// Afterwards each record holds the row it stands for (the ID of the row added, updated or found
// by name) as far as the store went; the weather record's CId is the city's ID.

#include <functional>
#include <optional>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "records/DBStatusCode.h"
#include "records/Export.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "records/WeatherProvenance.h"

namespace Quelmor {

enum class CityWeatherStep { None, Country, Province, City, WeatherLookUp, WeatherWrite };

struct CityWeatherStoreOptions {
  enum class Locations {
    AddIfNotExist,    // each location is found by name or added
    UpdateIfNoOther,  // each location's own row takes the record's name, unless another has it
    None,             // the location rows are not written; the weather row goes to city's ID
  };
  // What a city step that finds another city of the same name in the province does.
  enum class TakenCityName {
    Refuse,     // ends the store: failedStep City, status DBS_EXIST
    UseExisting,  // the weather row is stored for that city
    AddPrefix,  // cityNamePrefix goes in front of the name once more, and the city is tried again
  };

  Locations locations = Locations::AddIfNotExist;
  TakenCityName takenCityName = TakenCityName::Refuse;
  CString cityNamePrefix;
  int source = 0;                      // data-source selector of the weather write
  Ostrel::CADODatabase* db = nullptr;  // null: the records' default database
  // The weather row's existence test, run after the record's CId became the city's ID: DBS_EXIST
  // updates the row of the record's ID, DBS_ERROR ends the store, anything else inserts a row.
  // Unset: CVODiduvor::IsExist, which looks at the design-code table.
  std::function<DBStatusCode(CVODiduvor& weather)> lookUpWeather;
  // Set: the weather write stores the city id and only these columns (CVODiduvor::WriteColumns),
  // so that a column nobody gave keeps what the row holds, or no value in a new row. Unset: every
  // column, as the record's UpdateData and InsertData write it.
  std::optional<WeatherColumnSet> writtenColumns;
  // With writtenColumns: these columns are stored as no value (NULL), such as values the user
  // cleared.
  WeatherColumnSet clearedColumns;
  // The weather row's provenance after the write, in the same step. Unset: the row is marked
  // changed by a user now (MarkWeatherRowChanged), as every way in of a user's values does.
  std::optional<tagWeatherProvenance> provenance;
  // The weather row is written back with the values it held (a rename, an OK without a change):
  // its provenance stays as it is.
  bool valuesUnchanged = false;
};

struct CityWeatherStoreResult {
  CityWeatherStep failedStep = CityWeatherStep::None;
  // The failed step's outcome: DBS_ERROR, or DBS_EXIST when the city's name is taken (Refuse).
  DBStatusCode status = DBS_ERROR;
  bool locationRowWritten = false;  // the country's or the province's row was added or updated
  bool cityStored = false;          // the city step passed: its row was added, updated or found
  bool cityAdded = false;           // the city's row is new
  bool weatherRowExisted = false;   // the weather write was an update
  // The failure was another connection holding the store's writer lock past the busy time-out:
  // trying again later may succeed.
  bool writerLockBusy = false;
  // Why the failed step failed: the store's LastErrorText() (empty on success and for a name
  // refused), for the user's message (records/StoreFailure.h).
  CString failure;

  bool Succeeded() const { return failedStep == CityWeatherStep::None; }
};

VODIDUVOR_API CityWeatherStoreResult StoreCityWeather(CQVCountry& country, CQVProvince& province, CQVCity& city,
                                                      CVODiduvor& weather, const CityWeatherStoreOptions& options);

}  // namespace Quelmor
