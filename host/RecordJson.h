#pragma once
// The weather record a host receives, as one JSON object.
//
// Its keys are the record's field names (CId, CountryName, ProvinceName, CityName, the parameter
// fields, DataSource), in the record's order and units: JD and WD as the record holds them
// (radians once the manager handed them out), pressures in Pa, relative humidities as fractions.
// Numbers have at most 15 significant digits, as export writes them, so that the round-off of the
// unit conversions does not show. A parameter that the catalogue holds no value for is null (the
// host receives the record's default there).

#include <nlohmann/json.hpp>

#include "zovo/VODiduvorData.h"
#include "zovo/WeatherColumns.h"

namespace host {

// missing: the columns to write as null.
nlohmann::ordered_json RecordJson(const CVODiduvorData& record, const Quelmor::WeatherColumnSet& missing = {});

// Where the city's row in the table of source comes from, and its station's details from the
// shipped catalogue, as fields of their own: SourceTitle, SourceEdition, StatisticsPeriod,
// StationId, StationName, UserChanged, UserChangedAt, then StationElevationM (m),
// StationAnnualMeanTempC, StationExtremeMaxC, StationExtremeMinC (°C), StationMaxFrostDepthCm (cm)
// and StationWinterSunshinePct (percent). null where it is not known.
nlohmann::ordered_json ProvenanceJson(long cityId, int source);

}  // namespace host
