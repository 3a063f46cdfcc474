// Finding cities by name and by distance.
//
// Both read whole tables once and do the matching and the distances here rather than in SQL:
// SQLite's LIKE folds only ASCII, PostgreSQL's is case-sensitive and neither knows pinyin, and a
// distance ranking has no index to use, so one scan of the rows is the least either engine can do. Table names come
// from the settings, which accept plain identifiers only; ids are bound as parameters.

#include "admin/CitySearch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ostrel/ADORecordset.h"
#include "textfold/TextSearch.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

CString WeatherTable(int dataSource) {
  return dataSource == 0 ? Settings()->GetWeatherTableName() : Settings()->GetWeatherNewTableName();
}

// 0 the name is the text, 1 it starts with it, 2 it contains it, -1 none of these; by the rules of
// textfold/TextSearch.h (case, accents, pinyin). index: the row's place in its query, whose rows
// come in the same order call after call, so that the names' pinyin is worked out once.
int MatchOf(textfold::NameList& list, std::size_t index, const CString& name, const textfold::SearchText& text) {
  return static_cast<int>(list.Match(index, name.view(), text));
}

// The names of each query of the search as the last search read them: the countries, the
// provinces, the cities, and the cities with a row in each table.
textfold::NameList& NamesOf(int query) {
  thread_local textfold::NameList lists[5];
  return lists[query];
}

// Sets errorText to why the query on table failed and returns 0.
int QueryFailed(CString& errorText, const char* what, const CString& table, const Ostrel::CADORecordset& rs) {
  const CString reason = rs.LastErrorText();
  errorText = CString("cannot read the ") + what + " table " + table + ": " +
              (reason.IsEmpty() ? CString("the database gave no reason") : reason);
  return 0;
}

// Runs sql on db and hands each row, with its place in the result, to onRow. 0, with errorText
// naming what and its table, when the query fails or a row does not come.
template <typename OnRow>
int ForEachRow(Ostrel::CADODatabase* db, const CString& sql, const char* what, const CString& table, CString& errorText,
               OnRow onRow) {
  Ostrel::CADORecordset rs(db);
  if (!rs.Open(sql)) return QueryFailed(errorText, what, table, rs);
  for (std::size_t index = 0; !rs.IsEOF(); rs.MoveToNext(), ++index) onRow(rs, index);
  if (!rs.LastErrorText().IsEmpty()) return QueryFailed(errorText, what, table, rs);
  return 1;
}

struct CountryRow {
  CString name;
  int match = -1;  // MatchOf the country's name
};

struct ProvinceRow {
  long countryId = 0;
  CString name;
  int match = -1;  // the best CityMatch that the province or its country gives, -1 none
};

int SearchCities(const CString& text, const int* dataSource, std::vector<tagFoundCity>& cities, CString& errorText) {
  cities.clear();
  if (text.IsEmpty()) {
    errorText = "the text to find is empty";
    return 0;
  }
  const textfold::SearchText searched(text.view());
  if (searched.Empty()) {
    errorText = "the text to find is empty once folded";
    return 0;
  }
  Ostrel::CADODatabase* db = Settings()->GetUserDatabase();

  std::unordered_map<long, CountryRow> countries;
  {
    const CString table = Settings()->GetCountryTableName();
    textfold::NameList& names = NamesOf(0);
    const int read = ForEachRow(db, FormatString("select Id,Name from %s", table), "country", table, errorText,
                                [&](Ostrel::CADORecordset& rs, std::size_t index) {
                                  long id = 0;
                                  CountryRow row;
                                  rs.ReadFieldAt(0, id);
                                  rs.ReadFieldAt(1, row.name);
                                  row.match = MatchOf(names, index, row.name, searched);
                                  countries.try_emplace(id, std::move(row));
                                });
    if (!read) return 0;
  }

  std::unordered_map<long, ProvinceRow> provinces;
  {
    const CString table = Settings()->GetProvinceTableName();
    textfold::NameList& names = NamesOf(1);
    const int read = ForEachRow(db, FormatString("select Id,CId,Name from %s", table), "province", table, errorText,
                                [&](Ostrel::CADORecordset& rs, std::size_t index) {
                                  long id = 0;
                                  ProvinceRow row;
                                  rs.ReadFieldAt(0, id);
                                  rs.ReadFieldAt(1, row.countryId);
                                  rs.ReadFieldAt(2, row.name);
                                  const auto country = countries.find(row.countryId);
                                  if (country == countries.end()) return;  // not in the tree
                                  const int own = MatchOf(names, index, row.name, searched);
                                  if (own >= 0) row.match = CM_PROVINCE_NAME + own;
                                  else if (country->second.match >= 0) row.match = CM_COUNTRY_NAME + country->second.match;
                                  provinces.try_emplace(id, std::move(row));
                                });
    if (!read) return 0;
  }

  const CString table = Settings()->GetCityTableName();
  const CString sql =
      dataSource ? FormatString("select c.Id,c.PId,c.Name from %s c where exists (select 1 from %s w where w.CId=c.Id)",
                                table, WeatherTable(*dataSource))
                 : FormatString("select Id,PId,Name from %s", table);
  textfold::NameList& names = NamesOf(dataSource ? (*dataSource == 0 ? 3 : 4) : 2);
  const int read = ForEachRow(db, sql, "city", table, errorText, [&](Ostrel::CADORecordset& rs, std::size_t index) {
    long id = 0;
    long provinceId = 0;
    CString name;
    rs.ReadFieldAt(0, id);
    rs.ReadFieldAt(1, provinceId);
    rs.ReadFieldAt(2, name);
    const auto province = provinces.find(provinceId);
    if (province == provinces.end()) return;  // not in the tree
    const int own = MatchOf(names, index, name, searched);
    const int match = own >= 0 ? CM_CITY_NAME + own : province->second.match;
    if (match < 0) return;
    tagFoundCity city;
    city.CityId = id;
    city.ProvinceId = provinceId;
    city.CountryId = province->second.countryId;
    city.CityName = std::move(name);
    city.Match = static_cast<CityMatch>(match);
    cities.push_back(std::move(city));
  });
  if (!read) {
    cities.clear();
    return 0;
  }

  std::sort(cities.begin(), cities.end(), [](const tagFoundCity& a, const tagFoundCity& b) {
    if (a.Match != b.Match) return a.Match < b.Match;
    if (a.CountryId != b.CountryId) return a.CountryId < b.CountryId;
    if (a.ProvinceId != b.ProvinceId) return a.ProvinceId < b.ProvinceId;
    return a.CityId < b.CityId;
  });
  for (tagFoundCity& city : cities) {
    const ProvinceRow& province = provinces.at(city.ProvinceId);
    city.ProvinceName = province.name;
    city.CountryName = countries.at(province.countryId).name;
  }
  return 1;
}

bool OnTheGlobe(double latitudeDeg, double longitudeDeg) {
  return std::isfinite(latitudeDeg) && std::isfinite(longitudeDeg) && std::fabs(latitudeDeg) <= 90.0 &&
         std::fabs(longitudeDeg) <= 180.0;
}

// The haversine of the central angle between two points; it grows with the distance, so rows
// are ranked by it and the distance itself is worked out for the winners only.
struct Haversine {
  Haversine(double latitudeDeg, double longitudeDeg)
      : latitudeRad(latitudeDeg * kRadiansPerDegree),
        longitudeRad(longitudeDeg * kRadiansPerDegree),
        cosLatitude(std::cos(latitudeRad)) {}

  double To(double latitudeDeg, double longitudeDeg) const {
    const double latitude = latitudeDeg * kRadiansPerDegree;
    const double sinHalfLatitude = std::sin((latitude - latitudeRad) * 0.5);
    const double sinHalfLongitude = std::sin((longitudeDeg * kRadiansPerDegree - longitudeRad) * 0.5);
    return sinHalfLatitude * sinHalfLatitude + cosLatitude * std::cos(latitude) * sinHalfLongitude * sinHalfLongitude;
  }

  static double DistanceKm(double haversine) {
    return 2.0 * kEarthRadiusKm * std::asin(std::sqrt(std::clamp(haversine, 0.0, 1.0)));
  }

  double latitudeRad;
  double longitudeRad;
  double cosLatitude;
};

// One weather row that has a place.
struct PlacedRow {
  double haversine;
  long cityId;
  long rowId;
  double latitudeDeg;
  double longitudeDeg;
};

// Nearer first; equal distances by city id, then row id.
bool Nearer(const PlacedRow& a, const PlacedRow& b) {
  if (a.haversine != b.haversine) return a.haversine < b.haversine;
  if (a.cityId != b.cityId) return a.cityId < b.cityId;
  return a.rowId < b.rowId;
}

}  // namespace

int FindCities(const CString& text, std::vector<tagFoundCity>& cities, CString& errorText) {
  return SearchCities(text, nullptr, cities, errorText);
}

int FindCitiesWithRow(const CString& text, int dataSource, std::vector<tagFoundCity>& cities, CString& errorText) {
  return SearchCities(text, &dataSource, cities, errorText);
}

double GreatCircleDistanceKm(double latitude1Deg, double longitude1Deg, double latitude2Deg, double longitude2Deg) {
  return Haversine::DistanceKm(Haversine(latitude1Deg, longitude1Deg).To(latitude2Deg, longitude2Deg));
}

int FindNearestCities(double latitudeDeg, double longitudeDeg, int count, int dataSource,
                      std::vector<tagFoundCity>& cities, CString& errorText, long* rowsWithoutPlace) {
  cities.clear();
  if (rowsWithoutPlace) *rowsWithoutPlace = 0;
  if (!std::isfinite(latitudeDeg) || std::fabs(latitudeDeg) > 90.0) {
    errorText.Format("the latitude %g is not between -90 and 90 degrees", latitudeDeg);
    return 0;
  }
  if (!std::isfinite(longitudeDeg) || std::fabs(longitudeDeg) > 180.0) {
    errorText.Format("the longitude %g is not between -180 and 180 degrees", longitudeDeg);
    return 0;
  }
  if (count < 1) {
    errorText.Format("the number of cities to find is %d; it must be 1 or more", count);
    return 0;
  }

  Ostrel::CADODatabase* db = Settings()->GetUserDatabase();
  const CString weatherTable = WeatherTable(dataSource);
  const Haversine fromPoint(latitudeDeg, longitudeDeg);
  CString sql;
  sql.Format(
      "select ci.Name,p.Id,p.Name,co.Id,co.Name,(select min(w.ID) from %s w where w.CId=ci.Id) "
      "from %s ci join %s p on p.Id=ci.PId join %s co on co.Id=p.CId where ci.Id=?",
      weatherTable, Settings()->GetCityTableName(), Settings()->GetProvinceTableName(),
      Settings()->GetCountryTableName());
  // Only the nearest rows are kept while the table is read, a few more than asked for, so that
  // memory stays small however large the catalogue: a row that does not count (its city is not in
  // the tree, or it is not the city's first row) gives its place to the next. When too many of them
  // do not count, the table is read again keeping four times as many.
  long unplaced = 0;
  for (std::size_t keep = static_cast<std::size_t>(count) + 16;; keep *= 4) {
    std::vector<PlacedRow> rows;  // a heap whose top is the farthest row kept
    rows.reserve(std::min<std::size_t>(keep, 4096));
    bool dropped = false;  // a placed row was left out for nearer ones
    unplaced = 0;
    {
      Ostrel::CADORecordset rs(db);
      CString scan;
      // An empty coordinate would read as 0, so the query tells it apart.
      scan.Format("select ID,CId,WD,JD,case when WD is null or JD is null then 1 else 0 end from %s", weatherTable);
      if (!rs.Open(scan)) return QueryFailed(errorText, "weather", weatherTable, rs);
      for (; !rs.IsEOF(); rs.MoveToNext()) {
        PlacedRow row{};
        int empty = 0;
        rs.ReadFieldAt(0, row.rowId);
        rs.ReadFieldAt(1, row.cityId);
        rs.ReadFieldAt(4, empty);
        if (empty) {
          ++unplaced;
          continue;
        }
        if (!rs.ReadFieldAt(2, row.latitudeDeg) || !rs.ReadFieldAt(3, row.longitudeDeg)) {
          errorText.Format("the weather row %ld of the city %ld in %s has a coordinate that does not read as a number: %s",
                           row.rowId, row.cityId, weatherTable, rs.LastErrorText());
          return 0;
        }
        if ((row.latitudeDeg == 0.0 && row.longitudeDeg == 0.0) || !OnTheGlobe(row.latitudeDeg, row.longitudeDeg)) {
          ++unplaced;
          continue;
        }
        row.haversine = fromPoint.To(row.latitudeDeg, row.longitudeDeg);
        if (rows.size() < keep) {
          rows.push_back(row);
          std::push_heap(rows.begin(), rows.end(), Nearer);
        } else if (Nearer(row, rows.front())) {
          std::pop_heap(rows.begin(), rows.end(), Nearer);
          rows.back() = row;
          std::push_heap(rows.begin(), rows.end(), Nearer);
          dropped = true;
        } else {
          dropped = true;
        }
      }
      if (!rs.LastErrorText().IsEmpty()) return QueryFailed(errorText, "weather", weatherTable, rs);
    }

    // Nearest first. A row counts only when its city is in the tree and it is the city's first
    // row; the next candidates take the place of the others.
    std::sort(rows.begin(), rows.end(), Nearer);
    cities.clear();
    for (const PlacedRow& row : rows) {
      if (static_cast<int>(cities.size()) == count) break;
      Ostrel::CADORecordset rs(db);
      if (!rs.Open(sql, {Ostrel::Value(row.cityId)})) {
        cities.clear();
        return QueryFailed(errorText, "city", Settings()->GetCityTableName(), rs);
      }
      if (rs.IsEOF()) {
        if (!rs.LastErrorText().IsEmpty()) {
          cities.clear();
          return QueryFailed(errorText, "city", Settings()->GetCityTableName(), rs);
        }
        continue;  // the city or its province or country is missing
      }
      tagFoundCity city;
      long firstRowId = 0;
      rs.ReadFieldAt(0, city.CityName);
      rs.ReadFieldAt(1, city.ProvinceId);
      rs.ReadFieldAt(2, city.ProvinceName);
      rs.ReadFieldAt(3, city.CountryId);
      rs.ReadFieldAt(4, city.CountryName);
      rs.ReadFieldAt(5, firstRowId);
      if (firstRowId != row.rowId) continue;  // a later row of a city placed by its first
      city.CityId = row.cityId;
      city.LatitudeDeg = row.latitudeDeg;
      city.LongitudeDeg = row.longitudeDeg;
      city.DistanceKm = Haversine::DistanceKm(row.haversine);
      cities.push_back(std::move(city));
    }
    if (static_cast<int>(cities.size()) == count || !dropped) break;
  }
  if (rowsWithoutPlace) *rowsWithoutPlace = unplaced;
  return 1;
}

}  // namespace Quelmor
