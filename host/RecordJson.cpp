#include "host/RecordJson.h"

#include "host/NumberText.h"
#include "host/WeatherColumns.h"
#include "records/WeatherProvenance.h"

namespace host {

nlohmann::ordered_json RecordJson(const CVODiduvorData& record, const Quelmor::WeatherColumnSet& missing) {
  nlohmann::ordered_json json;
  json["CId"] = record.CId;
  json["CountryName"] = record.CountryName.str();
  json["ProvinceName"] = record.ProvinceName.str();
  json["CityName"] = record.CityName.str();
  for (const WeatherColumn* column : WeatherColumns()) {
    if (missing.test(Quelmor::WeatherColumnIndex(*column))) json[column->name] = nullptr;
    else if (column->IsInteger()) json[column->name] = record.*column->integer;
    else json[column->name] = RoundedToTableDigits(record.*column->real);
  }
  json["DataSource"] = record.DataSource;
  return json;
}

nlohmann::ordered_json ProvenanceJson(long cityId, int source) {
  Quelmor::tagWeatherProvenance origin;
  const bool known = Quelmor::ReadWeatherProvenance(cityId, source, origin) != 0 && origin.Known;
  auto text = [&](const CString& value) -> nlohmann::ordered_json {
    if (!known || value.IsEmpty()) return nullptr;
    return value.str();
  };
  nlohmann::ordered_json json;
  json["SourceTitle"] = text(origin.Title);
  json["SourceEdition"] = text(origin.Edition);
  json["StatisticsPeriod"] = text(origin.Period);
  json["StationId"] = known && origin.StationId > 0 ? nlohmann::ordered_json(origin.StationId) : nullptr;
  json["StationName"] = text(origin.StationName);
  json["UserChanged"] = known ? nlohmann::ordered_json(origin.Changed) : nullptr;
  json["UserChangedAt"] = text(origin.ChangedAt);
  const Quelmor::tagStationDetails* station =
      known && origin.StationId > 0 ? Quelmor::FindShippedStation(origin.StationId) : nullptr;
  auto number = [&](const std::optional<double> Quelmor::tagStationDetails::*field) -> nlohmann::ordered_json {
    if (!station || !(station->*field)) return nullptr;
    return *(station->*field);
  };
  json["StationElevationM"] = number(&Quelmor::tagStationDetails::ElevationM);
  json["StationAnnualMeanTempC"] = number(&Quelmor::tagStationDetails::AnnualMeanTempC);
  json["StationExtremeMaxC"] = number(&Quelmor::tagStationDetails::ExtremeMaxC);
  json["StationExtremeMinC"] = number(&Quelmor::tagStationDetails::ExtremeMinC);
  json["StationMaxFrostDepthCm"] = number(&Quelmor::tagStationDetails::MaxFrostDepthCm);
  json["StationWinterSunshinePct"] = number(&Quelmor::tagStationDetails::WinterSunshinePct);
  return json;
}

}  // namespace host
