#pragma once
// The catalogue one level at a time, as list and the shell completion read it: the countries,
// the provinces of a country, the cities of a province, and the path of names to a city. Read on
// the settings' user database; names are looked up as the records do (the first row of that name
// within its parent, by id).

#include <string>
#include <vector>

namespace host {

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
bool ListCountries(std::vector<Place>& countries, std::string& error);
bool ListProvinces(long countryId, std::vector<Place>& provinces, std::string& error);
bool ListCities(long provinceId, std::vector<ListedCity>& cities, std::string& error);

// The id of the first country of that name, or of the first province of that name in the country;
// 0 when there is none, -1 when the look-up failed.
long CountryIdByName(const std::string& name, std::string& error);
long ProvinceIdByName(long countryId, const std::string& name, std::string& error);

// The path to a city that the location tree holds; false with error empty when the city, its
// province or its country is missing.
bool CityPathOf(long cityId, CityPath& path, std::string& error);

// Every city that the location tree holds, in the order of the catalogue (country, province and
// city ids).
bool AllCityPaths(std::vector<CityPath>& paths, std::string& error);

}  // namespace host
