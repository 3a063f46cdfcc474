#pragma once
// Where a city's weather row comes from, and what the national design code says of its station.
//
// The provenance table (CQVDBGlobalSetting::GetProvenanceTableName()) holds one row per city and
// data source: the source's title and edition, the statistics period, the station's national id
// and name, whether a user changed the row and when. The national catalogue a new default database
// is filled with gets its provenance in the same transaction; a write of a user (the editor, a
// copy, an import, design days) marks the row changed; restoring the code's values
// (records/CodeValues.h) marks it unchanged again.
//
//   Quelmor::tagWeatherProvenance origin;
//   if (Quelmor::ReadWeatherProvenance(cityId, 0, origin) && origin.Known) ... origin.Edition ...
//   if (const Quelmor::tagStationDetails* station = Quelmor::FindShippedStation(origin.StationId)) ...
//
// The station details come from the shipped file design-code-station-details.csv (beside the
// module, records/NewCatalogue.h), read once per process.

#include <optional>
#include <string>
#include <vector>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "records/Export.h"
#include "records/WeatherCsv.h"
#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace Quelmor {

// The national design code whose values the design-code table of the national catalogue holds.
inline constexpr const char* kDesignCodeTitle = "民用建筑供暖通风与空气调节设计规范";
inline constexpr const char* kDesignCodeEdition = "GB 50736-2012";
// The shipped file of the stations' details.
inline constexpr const char* kStationDetailsFile = "design-code-station-details.csv";

struct VODIDUVOR_API tagWeatherProvenance {
  bool Known = false;      // the table has a row for the city in this source
  CString Title;           // the source's title, empty when not known
  CString Edition;         // "GB 50736-2012"
  CString Period;          // statistics period, "1971-2000"
  long StationId = 0;      // national station number; 0 for none
  CString StationName;     // "霸州"
  bool Changed = false;    // a user changed the row
  CString ChangedAt;       // UTC, ISO 8601; empty when not changed or not known
};

// The provenance of the city's row in the table of source (0 design code, any other value the
// handbook). 1 also when there is none (Known false; an older catalogue opened for reading has no
// table for it); 0 when the query failed.
VODIDUVOR_API int ReadWeatherProvenance(long cityId, int source, tagWeatherProvenance& provenance,
                                        Ostrel::CADODatabase* db = nullptr);

// Marks the row changed by a user now; a row without provenance gets one that says only that. 0
// when a statement failed (db says why).
VODIDUVOR_API int MarkWeatherRowChanged(Ostrel::CADODatabase& db, long cityId, int source);
// Replaces the row's provenance with provenance (Known is not looked at). 0 when a statement failed.
VODIDUVOR_API int WriteWeatherProvenance(Ostrel::CADODatabase& db, long cityId, int source,
                                         const tagWeatherProvenance& provenance);

// What the national design code says of a station besides its design values.
struct VODIDUVOR_API tagStationDetails {
  std::string Country, Province, City;  // the city of the national catalogue: 中国, 河北, 廊坊（霸州）
  long StationId = 0;
  std::string StationName;
  std::string StatisticsPeriod;
  std::optional<double> ElevationM;        // m above sea level
  std::optional<double> AnnualMeanTempC;   // °C
  std::optional<double> ExtremeMaxC;       // °C
  std::optional<double> ExtremeMinC;       // °C
  std::optional<double> MaxFrostDepthCm;   // cm; none where the ground does not freeze
  std::optional<double> WinterSunshinePct; // percent
};

// The shipped details of every station, read once; empty (with error) when the file is not
// installed or does not read.
VODIDUVOR_API const std::vector<tagStationDetails>& ShippedStationDetails(std::string* error = nullptr);
VODIDUVOR_API const tagStationDetails* FindShippedStation(long stationId);
VODIDUVOR_API const tagStationDetails* FindShippedStation(const std::string& country, const std::string& province,
                                                          const std::string& city);

// The station's row of the shipped national catalogue (design-code-stations.csv), its values as
// the code gives them; null (with error) when it is not there or the file does not read.
VODIDUVOR_API const WeatherCsvRow* FindShippedCodeRow(const tagStationDetails& station, std::string* error = nullptr);

// The columns of the stored record (record units; missing: the columns it holds no value for)
// that are not the code's: a value the code gives that the row holds otherwise or not at all, and
// a value the row holds where the code gives none.
VODIDUVOR_API WeatherColumnSet ColumnsDifferingFromCode(const CVODiduvorData& stored, const WeatherColumnSet& missing,
                                                        const WeatherCsvRow& code);

// The provenance of a station's code values, as the national catalogue holds it.
VODIDUVOR_API tagWeatherProvenance CodeProvenanceOf(const tagStationDetails& station);

// Gives each city of db that is a station of the shipped national catalogue (by its three names)
// and whose design-code row holds exactly the code's values, but has no provenance yet, the
// code's provenance. Used when a catalogue is filled from the national file and when an older
// catalogue gets the provenance table. recorded: how many rows got one. False with error when a
// statement failed or the shipped files do not read.
VODIDUVOR_API bool RecordCodeProvenance(Ostrel::CADODatabase& db, int& recorded, std::string& error);

}  // namespace Quelmor
