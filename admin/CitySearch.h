#pragma once
// Finding cities in the catalogue without knowing their three exact names: by a text that the
// city's, its province's or its country's name contains, and by the distance of the city's
// weather row from a point on the globe.
//
//   std::vector<Quelmor::tagFoundCity> found;
//   CString error;
//   if (Quelmor::FindCities("北京", found, error) && !found.empty()) { ... found[0].CityId ... }  // 1 also when none matched
//   Quelmor::FindNearestCities(-33.92, 18.42, 5, 0, found, error);  // degrees; DistanceKm set
//
// Both read the record's default database, with the table names of CQVDBGlobalSetting. Only
// cities that the location tree holds are found: a city whose province or country is missing is
// not. Failures are return values (0) with a one-line reason; nothing is shown to the user.

#include <vector>

#include "afx/afxstr.h"
#include "records/Export.h"

namespace Quelmor {

// How well a city matched the text of FindCities; a lower value is a better match. Names are
// compared as people type them (textfold/TextSearch.h): without regard to case or accents
// ("côte", "CÔTE" and "cote" alike), and names in Han characters also by their pinyin, whole
// ("beijing", "bei jing"), from a syllable on ("beij", "jing") or by the syllables' initials ("bj").
enum CityMatch : int {
  CM_CITY_NAME = 0,       // the city's name is the text
  CM_CITY_NAME_START,     // the city's name starts with the text
  CM_CITY_NAME_PART,      // the city's name contains the text
  CM_PROVINCE_NAME,       // likewise for the province's name
  CM_PROVINCE_NAME_START,
  CM_PROVINCE_NAME_PART,
  CM_COUNTRY_NAME,        // likewise for the country's name
  CM_COUNTRY_NAME_START,
  CM_COUNTRY_NAME_PART,
};

// One city found, with the path of names that leads to it in the location tree.
struct tagFoundCity {
  long CityId = 0;
  long ProvinceId = 0;
  long CountryId = 0;
  CString CountryName;
  CString ProvinceName;
  CString CityName;
  CityMatch Match = CM_CITY_NAME;  // FindCities only
  // FindNearestCities only: the place of the city's weather row (its WD and JD) and its
  // great-circle distance from the point asked about.
  double LatitudeDeg = 0.0;   // degrees, north positive
  double LongitudeDeg = 0.0;  // degrees, east positive
  double DistanceKm = 0.0;
};

// Mean radius of the Earth used for distances, in km.
inline constexpr double kEarthRadiusKm = 6371.0088;

// Cities whose own, province's or country's name contains text, best match first (by CityMatch),
// then in the order of the catalogue (country, province and city ids). An empty text is refused,
// and so is one that folding leaves empty (only combining marks).
// 1 on success (also when nothing matched), 0 when the text is empty or a query failed.
VODIDUVOR_API int FindCities(const CString& text, std::vector<tagFoundCity>& cities, CString& errorText);

// The same, among the cities that have a row in the design-code table (dataSource 0) or in the
// handbook table (any other value).
VODIDUVOR_API int FindCitiesWithRow(const CString& text, int dataSource, std::vector<tagFoundCity>& cities,
                                    CString& errorText);

// Finds the cities nearest to a point.
//
// The count cities nearest to the point (latitudeDeg, longitudeDeg), nearest first (equal
// distances by city id), by great-circle distance on a sphere of kEarthRadiusKm. A city's place is
// the WD and JD of its row in the design-code table (dataSource 0) or the handbook table (any
// other value); a city with several rows there is placed by the first (lowest ID), as the
// dialogs read it. Rows without a usable place are passed over and counted in rowsWithoutPlace
// when given: an empty coordinate, both coordinates 0 (what a row given no place holds), or a
// latitude beyond ±90 or longitude beyond ±180 degrees.
// 1 on success (fewer than count cities when the table has fewer); 0 when the point is not on the
// globe (a latitude beyond ±90 or longitude beyond ±180 degrees, or not a finite number), count is
// below 1, a stored coordinate does not read as a number, or a query failed.
VODIDUVOR_API int FindNearestCities(double latitudeDeg, double longitudeDeg, int count, int dataSource,
                                    std::vector<tagFoundCity>& cities, CString& errorText,
                                    long* rowsWithoutPlace = nullptr);

// Great-circle distance between two points given in degrees (haversine formula), in km.
VODIDUVOR_API double GreatCircleDistanceKm(double latitude1Deg, double longitude1Deg, double latitude2Deg,
                                           double longitude2Deg);

}  // namespace Quelmor
