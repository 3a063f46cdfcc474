#include "host/RecordJson.h"

#include "host/NumberText.h"
#include "host/WeatherColumns.h"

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

}  // namespace host
