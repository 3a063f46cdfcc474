#include "records/CatalogueLevels.h"

#include "ostrel/ADORecordset.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

bool Failed(const Ostrel::CADORecordset& rs, const std::string& what, std::string& error) {
  const std::string reason = rs.LastErrorText().str();
  error = "cannot read " + what + ": " + (reason.empty() ? std::string("the database gave no reason") : reason);
  return false;
}

// Runs sql and gives each row's first column (an id) and second (a name).
bool ReadPlaces(const CString& sql, const Ostrel::Params& params, const std::string& what, std::vector<Place>& places,
                std::string& error) {
  places.clear();
  Ostrel::CADORecordset rs(Settings()->GetUserDatabase());
  if (!rs.Open(sql, params)) return Failed(rs, what, error);
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    Place place;
    CString name;
    rs.ReadFieldAt(0, place.id);
    rs.ReadFieldAt(1, name);
    place.name = name.str();
    places.push_back(std::move(place));
  }
  if (!rs.LastErrorText().IsEmpty()) return Failed(rs, what, error);
  return true;
}

long FirstIdOf(const CString& sql, const Ostrel::Params& params, const std::string& what, std::string& error) {
  std::vector<Place> found;
  if (!ReadPlaces(sql, params, what, found, error)) return -1;
  return found.empty() ? 0 : found.front().id;
}

// The query that reads city paths: the city's id and the three names, for the cities in the tree.
CString PathQuery(const char* tail) {
  CString sql;
  sql.Format("select ci.Id,co.Name,p.Name,ci.Name from %s ci join %s p on p.Id=ci.PId join %s co on co.Id=p.CId %s",
             Settings()->GetCityTableName(), Settings()->GetProvinceTableName(), Settings()->GetCountryTableName(),
             tail);
  return sql;
}

bool ReadPaths(const CString& sql, const Ostrel::Params& params, std::vector<CityPath>& paths, std::string& error) {
  paths.clear();
  Ostrel::CADORecordset rs(Settings()->GetUserDatabase());
  if (!rs.Open(sql, params)) return Failed(rs, "the cities", error);
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    CityPath path;
    CString country, province, city;
    rs.ReadFieldAt(0, path.cityId);
    rs.ReadFieldAt(1, country);
    rs.ReadFieldAt(2, province);
    rs.ReadFieldAt(3, city);
    path.country = country.str();
    path.province = province.str();
    path.city = city.str();
    paths.push_back(std::move(path));
  }
  if (!rs.LastErrorText().IsEmpty()) return Failed(rs, "the cities", error);
  return true;
}

}  // namespace

bool ListCountries(std::vector<Place>& countries, std::string& error) {
  CString sql;
  sql.Format("select Id,Name from %s order by Id", Settings()->GetCountryTableName());
  return ReadPlaces(sql, {}, "the countries", countries, error);
}

bool ListProvinces(long countryId, std::vector<Place>& provinces, std::string& error) {
  CString sql;
  sql.Format("select Id,Name from %s where CId=? order by Id", Settings()->GetProvinceTableName());
  return ReadPlaces(sql, {Ostrel::Value(countryId)}, "the provinces", provinces, error);
}

bool ListCities(long provinceId, std::vector<ListedCity>& cities, std::string& error) {
  cities.clear();
  const CString city = Settings()->GetCityTableName();
  CString sql;
  sql.Format(
      "select c.Id,c.Name,"
      "case when exists (select 1 from %s w where w.CId=c.Id) then 1 else 0 end,"
      "case when exists (select 1 from %s h where h.CId=c.Id) then 1 else 0 end "
      "from %s c where c.PId=? order by c.Id",
      Settings()->GetWeatherTableName(), Settings()->GetWeatherNewTableName(), city);
  Ostrel::CADORecordset rs(Settings()->GetUserDatabase());
  if (!rs.Open(sql, {Ostrel::Value(provinceId)})) return Failed(rs, "the cities", error);
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    ListedCity listed;
    CString name;
    int designCode = 0, handbook = 0;
    rs.ReadFieldAt(0, listed.id);
    rs.ReadFieldAt(1, name);
    rs.ReadFieldAt(2, designCode);
    rs.ReadFieldAt(3, handbook);
    listed.name = name.str();
    listed.hasRow[0] = designCode != 0;
    listed.hasRow[1] = handbook != 0;
    cities.push_back(std::move(listed));
  }
  if (!rs.LastErrorText().IsEmpty()) return Failed(rs, "the cities", error);
  return true;
}

long CountryIdByName(const std::string& name, std::string& error) {
  CString sql;
  sql.Format("select Id,Name from %s where Name=? order by Id", Settings()->GetCountryTableName());
  return FirstIdOf(sql, {Ostrel::Value(name)}, "the countries", error);
}

long ProvinceIdByName(long countryId, const std::string& name, std::string& error) {
  CString sql;
  sql.Format("select Id,Name from %s where CId=? and Name=? order by Id", Settings()->GetProvinceTableName());
  return FirstIdOf(sql, {Ostrel::Value(countryId), Ostrel::Value(name)}, "the provinces", error);
}

int CountryById(long countryId, Place& country, std::string& error) {
  CString sql;
  sql.Format("select Id,Name from %s where Id=?", Settings()->GetCountryTableName());
  std::vector<Place> found;
  if (!ReadPlaces(sql, {Ostrel::Value(countryId)}, "the countries", found, error)) return -1;
  if (found.empty()) return 0;
  country = found.front();
  return 1;
}

int ProvinceById(long provinceId, Place& country, Place& province, std::string& error) {
  CString sql;
  sql.Format("select p.Id,p.Name,co.Id,co.Name from %s p join %s co on co.Id=p.CId where p.Id=?",
             Settings()->GetProvinceTableName(), Settings()->GetCountryTableName());
  Ostrel::CADORecordset rs(Settings()->GetUserDatabase());
  const auto failed = [&rs, &error] {
    Failed(rs, "the provinces", error);
    return -1;
  };
  if (!rs.Open(sql, {Ostrel::Value(provinceId)})) return failed();
  if (rs.IsEOF()) return rs.LastErrorText().IsEmpty() ? 0 : failed();
  CString provinceName, countryName;
  rs.ReadFieldAt(0, province.id);
  rs.ReadFieldAt(1, provinceName);
  rs.ReadFieldAt(2, country.id);
  rs.ReadFieldAt(3, countryName);
  if (!rs.LastErrorText().IsEmpty()) return failed();
  province.name = provinceName.str();
  country.name = countryName.str();
  return 1;
}

bool CityPathOf(long cityId, CityPath& path, std::string& error) {
  std::vector<CityPath> paths;
  error.clear();
  if (!ReadPaths(PathQuery("where ci.Id=?"), {Ostrel::Value(cityId)}, paths, error) || paths.empty()) return false;
  path = paths.front();
  return true;
}

bool AllCityPaths(std::vector<CityPath>& paths, std::string& error) {
  return ReadPaths(PathQuery("order by co.Id,p.Id,ci.Id"), {}, paths, error);
}

}  // namespace Quelmor
