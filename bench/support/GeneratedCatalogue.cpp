#include "support/GeneratedCatalogue.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "vurorozod/QVDBGlobalSetting.h"

namespace vdvbench {
namespace {

// Weather columns after ID, in table order.
const char* const kWeatherColumns[] = {
    "CId", "DistrictCode", "WD", "JD", "DjDqy", "XjDqy", "DjCnSwGqWd", "DjKtSwGqWd", "XjKtSwGqWd", "XjKtRPjWd",
    "XjJsRJC", "XjKtSwSqWd", "ZlYPjXdSd", "ZRYPjXdSd", "DjSwZdFxPjFs", "XjSwPjFs", "XjKtDqTmDDj", "XjTfSwGqWd",
    "XjTfSwXdSd", "DjTfSwGqWd", "DjKtSwXdSd", "DjSwPjFs", "DjLfStCxXz_N", "DjLfStCxXz_NE", "DjLfStCxXz_E",
    "DjLfStCxXz_SE", "DjLfStCxXz_S", "DjLfStCxXz_SW", "DjLfStCxXz_W", "DjLfStCxXz_NW", "DBMNPJWD", "DBMZRYPJWD",
    "DBMZLYPJWD",
};

void Check(bool ok, const char* what, sqlite3* db = nullptr) {
  if (!ok) {
    std::fprintf(stderr, "generating the benchmark catalogue failed: %s%s%s\n", what, db ? ": " : "",
                 db ? sqlite3_errmsg(db) : "");
    std::exit(1);
  }
}

void Exec(sqlite3* db, const std::string& sql) {
  Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str(), db);
}

}  // namespace

std::string EveryCityWeatherSql(const std::string& weatherTable, const std::string& cityTable) {
  std::string columns = "CId";
  std::string values = "Id";
  for (std::size_t c = 1; c < std::size(kWeatherColumns); ++c) {
    columns += std::string(",") + kWeatherColumns[c];
    values += ", (Id % 97) + " + std::to_string(c) + ".25";
  }
  return "insert into " + weatherTable + " (" + columns + ") select " + values + " from " + cityTable + " order by Id";
}

std::string NumberedCountryName(long long id) { return "国家" + std::to_string(id); }
std::string NumberedProvinceName(long long id) { return "省份" + std::to_string(id); }
std::string NumberedCityName(long long id) { return "城市" + std::to_string(id); }

GeneratedCatalogue::GeneratedCatalogue(const CatalogueShape& shape) : m_shape(shape) {
  char folder[] = "/tmp/vodiduvor-bench-XXXXXX";
  Check(mkdtemp(folder) != nullptr, "cannot make a temporary folder");
  m_folder = folder;
  m_path = m_folder + "/weather.db";
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  Check(settings->SetConnectionUri(CString("sqlite:" + m_path)) != 0, "bad connection URI");
  Check(settings->GetUserDatabase()->IsOpen() != 0, "cannot create the catalogue's tables");
  Fill();
}

GeneratedCatalogue::~GeneratedCatalogue() {
  CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri("sqlite::memory:");
  std::error_code ec;
  std::filesystem::remove_all(m_folder, ec);
}

void GeneratedCatalogue::Fill() {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  const std::string countryTable = settings->GetCountryTableName().str();
  const std::string provinceTable = settings->GetProvinceTableName().str();
  const std::string cityTable = settings->GetCityTableName().str();
  const std::string weatherTable = settings->GetWeatherTableName().str();

  sqlite3* db = nullptr;
  Check(sqlite3_open(m_path.c_str(), &db) == SQLITE_OK, "cannot open the catalogue", db);
  sqlite3_busy_timeout(db, 5000);  // ms
  Exec(db, "begin");
  auto prepare = [&](const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK, sql.c_str(), db);
    return statement;
  };
  sqlite3_stmt* country = prepare("insert into " + countryTable + " (Id,Name) values (?,?)");
  sqlite3_stmt* province = prepare("insert into " + provinceTable + " (Id,CId,Name) values (?,?,?)");
  sqlite3_stmt* city = prepare("insert into " + cityTable + " (Id,PId,Name) values (?,?,?)");
  // Binds the id, the parent's id where the statement has one, and the name.
  auto insert = [&](sqlite3_stmt* statement, long long id, long long parent, const std::string& name) {
    const int nameColumn = sqlite3_bind_parameter_count(statement);
    sqlite3_bind_int64(statement, 1, id);
    if (nameColumn == 3) sqlite3_bind_int64(statement, 2, parent);
    sqlite3_bind_text(statement, nameColumn, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(statement) == SQLITE_DONE, "inserting a location", db);
    sqlite3_reset(statement);
  };

  const bool shuffled = m_shape.ids == IdOrder::Shuffled;
  const long long countries = m_shape.countries;
  const long long provinces = countries * m_shape.provincesPerCountry;
  long long lastProvinceId = 0;
  long long lastCityId = 0;
  for (long long c = 0; c < countries; ++c) {
    const long long countryId = shuffled ? countries - c : c + 1;
    insert(country, countryId, 0, m_shape.countryName(countryId));
    for (long long p = 0; p < m_shape.provincesPerCountry; ++p) {
      const long long provinceId = shuffled ? 1 + p * countries + c : ++lastProvinceId;
      insert(province, provinceId, countryId, m_shape.provinceName(provinceId));
      for (long long k = 0; k < m_shape.citiesPerProvince; ++k) {
        const long long cityId = shuffled ? 1 + k * provinces + (provinceId - 1) : ++lastCityId;
        insert(city, cityId, provinceId, m_shape.cityName(cityId));
      }
    }
  }
  sqlite3_finalize(country);
  sqlite3_finalize(province);
  sqlite3_finalize(city);

  switch (m_shape.weather) {
    case WeatherRows::None:
      break;
    case WeatherRows::FirstCity:
      Exec(db, "insert into " + weatherTable + " (CId,JD,WD,XjDqy,DjDqy,DistrictCode) values (" +
                   std::to_string(kFirstCityId) + ",116.41,39.9,998.6,1020.4,3)");
      break;
    case WeatherRows::EveryCity:
      Exec(db, EveryCityWeatherSql(weatherTable, cityTable));
      break;
  }
  Exec(db, "commit");
  if (m_shape.analyze) Exec(db, "analyze");
  sqlite3_close(db);
}

}  // namespace vdvbench
