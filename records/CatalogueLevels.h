#pragma once
// The catalogue one level at a time, as the host command's list and completion and the C
// interface's lists read it: the countries, the provinces of a country, the cities of a province,
// and the path of names to a city. Read on the settings' user database; names are looked up as
// the records do (the first row of that name within its parent, by id).

#include <string>
#include <vector>

#include "records/Export.h"

namespace Quelmor {

struct Place {
  long id = 0;
  std::string name;
};

struct ListedCity {
  long id = 0;
  std::string name;
  bool hasRow[2] = {false, false};  // a row in the design-code table (0), in the handbook table (1)
};

// The names from a country to a city.
struct CityPath {
  long cityId = 0;
  std::string country;
  std::string province;
  std::string city;

  std::string Text() const { return country + "/" + province + "/" + city; }
};

// Each false (or -1) with error set to one line when a query failed.
VODIDUVOR_API bool ListCountries(std::vector<Place>& countries, std::string& error);
VODIDUVOR_API bool ListProvinces(long countryId, std::vector<Place>& provinces, std::string& error);
VODIDUVOR_API bool ListCities(long provinceId, std::vector<ListedCity>& cities, std::string& error);

// The id of the first country of that name, or of the first province of that name in the country;
// 0 when there is none, -1 when the look-up failed.
VODIDUVOR_API long CountryIdByName(const std::string& name, std::string& error);
VODIDUVOR_API long ProvinceIdByName(long countryId, const std::string& name, std::string& error);

// The country of that id, and the province of that id with its country: 1 found, 0 when there is
// none (or the province's country is missing), -1 when the look-up failed.
VODIDUVOR_API int CountryById(long countryId, Place& country, std::string& error);
VODIDUVOR_API int ProvinceById(long provinceId, Place& country, Place& province, std::string& error);

// The path to a city that the location tree holds; false with error empty when the city, its
// province or its country is missing.
VODIDUVOR_API bool CityPathOf(long cityId, CityPath& path, std::string& error);

// Every city that the location tree holds, in the order of the catalogue (country, province and
// city ids).
VODIDUVOR_API bool AllCityPaths(std::vector<CityPath>& paths, std::string& error);

}  // namespace Quelmor
