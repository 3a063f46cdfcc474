#pragma once

// A catalogue of countries, provinces and cities (and weather rows) written with plain sqlite3
// into a file of its own, for benchmarks that need a large catalogue.

#include <string>

namespace vdvbench {

// How ids are given to the generated locations. Rows are written country by country, each
// country followed by its provinces, each province by its cities.
enum class IdOrder {
  Sequential,  // 1, 2, 3, ... in the order the rows are written
  // Countries descending; province ids interleaved over the countries and city ids over the
  // provinces, so that the ids of one parent's children are not contiguous and ordered queries
  // really sort.
  Shuffled,
};

// Which cities get a weather row.
enum class WeatherRows {
  None,
  // City 1 only (it exists in either id order), with coordinates (degrees), pressures (hPa) and
  // a district code.
  FirstCity,
  // Every city, in city id order; each column after CId holds (city id % 97) + its position + 0.25.
  EveryCity,
};

// The statement that gives every city of cityTable its row in weatherTable, as EveryCity does:
// plain SQL that both engines run, so that a benchmark fills a server with the same rows.
std::string EveryCityWeatherSql(const std::string& weatherTable, const std::string& cityTable);

// The stored name of a location from its id.
using LocationName = std::string (*)(long long id);

std::string NumberedCountryName(long long id);   // 国家<id>
std::string NumberedProvinceName(long long id);  // 省份<id>
std::string NumberedCityName(long long id);      // 城市<id>

struct CatalogueShape {
  int countries = 200;
  int provincesPerCountry = 20;
  int citiesPerProvince = 25;
  IdOrder ids = IdOrder::Sequential;
  WeatherRows weather = WeatherRows::None;
  bool analyze = true;  // planner statistics (sqlite_stat1) written after the rows
  LocationName countryName = NumberedCountryName;
  LocationName provinceName = NumberedProvinceName;
  LocationName cityName = NumberedCityName;
};

// Makes a new temporary folder, points the global settings at a database file in it (the store
// creates the tables) and writes the rows on a connection of its own, which it closes again.
// A failure prints what failed and ends the process: a benchmark cannot run without its data.
// The destructor points the settings at an in-memory database and removes the folder.
class GeneratedCatalogue {
 public:
  static constexpr long kFirstCityId = 1;

  explicit GeneratedCatalogue(const CatalogueShape& shape);
  ~GeneratedCatalogue();
  GeneratedCatalogue(const GeneratedCatalogue&) = delete;
  GeneratedCatalogue& operator=(const GeneratedCatalogue&) = delete;

  const std::string& Path() const { return m_path; }
  const CatalogueShape& Shape() const { return m_shape; }

 private:
  void Fill();

  CatalogueShape m_shape;
  std::string m_folder;
  std::string m_path;
};

}  // namespace vdvbench
