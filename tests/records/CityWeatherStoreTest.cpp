// Storing a city with its weather row: what each step adds or finds, what a taken city name does,
// and which step a failure names.

#include <gtest/gtest.h>

#include <string>

#include "records/CityWeatherStore.h"
#include "support/BackendTest.h"

namespace {

using Quelmor::CityWeatherStep;
using Quelmor::CityWeatherStoreOptions;
using Quelmor::CityWeatherStoreResult;
using Locations = CityWeatherStoreOptions::Locations;
using Taken = CityWeatherStoreOptions::TakenCityName;

// The records for one store, by names.
struct Location {
  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  CVODiduvor weather;

  Location(const char* countryName, const char* provinceName, const char* cityName, double summerPressurePa = 0.0) {
    country.Name = countryName;
    province.Name = provinceName;
    city.Name = cityName;
    weather.XjDqy = summerPressurePa;
  }
  CityWeatherStoreResult Store(const CityWeatherStoreOptions& how) {
    return Quelmor::StoreCityWeather(country, province, city, weather, how);
  }
};

CityWeatherStoreOptions Adding(Taken taken = Taken::Refuse, int source = 0) {
  CityWeatherStoreOptions how;
  how.locations = Locations::AddIfNotExist;
  how.takenCityName = taken;
  how.source = source;
  return how;
}

class CityWeatherStoreTest : public vdv_test::BackendTest {
 protected:
  long long Rows(const std::string& table) { return Db().Count(table); }
  double StoredSummerPressure(const std::string& table, long long cityId) {
    return Db().Real("select XjDqy from " + table + " where CId=" + std::to_string(cityId));
  }
  // Statements on the table fail from now on until Restore.
  void MoveAside(const std::string& table) { ASSERT_TRUE(Db().Exec("alter table " + table + " rename to kept")); }
  void Restore(const std::string& table) { ASSERT_TRUE(Db().Exec("alter table kept rename to " + table)); }
};

TEST_P(CityWeatherStoreTest, AddsWhatIsMissingAndFindsWhatExists) {
  Location first("中国", "广东", "广州", 100450.0);
  const CityWeatherStoreResult added = first.Store(Adding());
  ASSERT_TRUE(added.Succeeded());
  EXPECT_TRUE(added.locationRowWritten);
  EXPECT_TRUE(added.cityStored);
  EXPECT_TRUE(added.cityAdded);
  EXPECT_FALSE(added.weatherRowExisted);
  EXPECT_EQ(first.province.CId, first.country.ID);
  EXPECT_EQ(first.city.PId, first.province.ID);
  EXPECT_EQ(first.weather.CId, first.city.ID);
  EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), first.city.ID), 1004.5, 1e-9);

  // The same names again: nothing new but the values of the row.
  Location again("中国", "广东", "广州", 99000.0);
  const CityWeatherStoreResult found = again.Store(Adding(Taken::UseExisting));
  ASSERT_TRUE(found.Succeeded());
  EXPECT_FALSE(found.locationRowWritten);
  EXPECT_TRUE(found.cityStored);
  EXPECT_FALSE(found.cityAdded);
  EXPECT_TRUE(found.weatherRowExisted);
  EXPECT_EQ(again.city.ID, first.city.ID);
  EXPECT_EQ(again.weather.ID, first.weather.ID);
  for (const std::string& table : {Db().CountryTable(), Db().ProvinceTable(), Db().CityTable(), Db().WeatherTable()})
    EXPECT_EQ(Rows(table), 1) << table;
  EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), first.city.ID), 990.0, 1e-9);

  // The handbook source writes the handbook table only.
  Location handbook("中国", "广东", "广州", 98000.0);
  ASSERT_TRUE(handbook.Store(Adding(Taken::UseExisting, 1)).Succeeded());
  EXPECT_NEAR(StoredSummerPressure(Db().WeatherNewTable(), first.city.ID), 980.0, 1e-9);
  EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), first.city.ID), 990.0, 1e-9);
}

TEST_P(CityWeatherStoreTest, ATakenCityNameIsRefusedUsedOrPrefixed) {
  const long long province = Db().AddProvince(Db().AddCountry("中国"), "广东");
  const long long guangzhou = Db().AddCity(province, "广州");
  Db().AddCity(province, "复件 广州");
  Db().AddWeather(guangzhou, {{"XjDqy", 1000.0}});

  struct Case {
    Taken taken;
    bool succeeds;
    const char* storedName;  // the city the weather row went to
    long long newCities;
  };
  const Case cases[] = {
      {Taken::Refuse, false, nullptr, 0},
      {Taken::UseExisting, true, "广州", 0},
      {Taken::AddPrefix, true, "复件 复件 广州", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.taken));
    const long long citiesBefore = Rows(Db().CityTable());
    const long long weatherBefore = Rows(Db().WeatherTable());
    CityWeatherStoreOptions how = Adding(c.taken);
    how.cityNamePrefix = "复件 ";
    Location store("中国", "广东", "广州", 101000.0);
    const CityWeatherStoreResult result = store.Store(how);
    EXPECT_EQ(result.Succeeded(), c.succeeds);
    EXPECT_EQ(Rows(Db().CityTable()), citiesBefore + c.newCities);
    if (!c.succeeds) {
      EXPECT_EQ(result.failedStep, CityWeatherStep::City);
      EXPECT_EQ(result.status, Quelmor::DBS_EXIST);
      EXPECT_FALSE(result.cityStored);
      EXPECT_EQ(Rows(Db().WeatherTable()), weatherBefore);
      EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), guangzhou), 1000.0, 1e-9);
      continue;
    }
    EXPECT_EQ(store.city.Name.str(), c.storedName);
    EXPECT_EQ(Db().Integer("select PId from " + Db().CityTable() + " where Id=" + std::to_string(store.city.ID)), province);
    EXPECT_EQ(Db().Text("select Name from " + Db().CityTable() + " where Id=" + std::to_string(store.city.ID)).value_or(""),
              c.storedName);
    EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), store.city.ID), 1010.0, 1e-9);
    EXPECT_EQ(Rows(Db().WeatherTable()), weatherBefore + c.newCities);
  }
}

TEST_P(CityWeatherStoreTest, ARenameToAnotherCitysNameKeepsTheRecordOnItsOwnRow) {
  const long long country = Db().AddCountry("中国");
  const long long province = Db().AddProvince(country, "广东");
  const long long shenzhen = Db().AddCity(province, "深圳");
  Db().AddCity(province, "广州");
  Db().AddWeather(shenzhen, {{"XjDqy", 1000.0}});

  Location rename("中国", "广东", "广州", 101000.0);
  rename.country.ID = static_cast<int>(country);
  rename.province.ID = static_cast<int>(province);
  rename.city.ID = static_cast<int>(shenzhen);
  rename.city.PId = static_cast<int>(province);
  CityWeatherStoreOptions how;
  how.locations = Locations::UpdateIfNoOther;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const CityWeatherStoreResult result = rename.Store(how);
    EXPECT_EQ(result.failedStep, CityWeatherStep::City);
    EXPECT_EQ(result.status, Quelmor::DBS_EXIST);
    EXPECT_EQ(rename.city.ID, shenzhen);
    EXPECT_EQ(rename.city.Name, "广州");
  }
  EXPECT_EQ(Db().Text("select Name from " + Db().CityTable() + " where Id=" + std::to_string(shenzhen)).value_or(""),
            "深圳");
  EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), shenzhen), 1000.0, 1e-9);
}

TEST_P(CityWeatherStoreTest, AFailingStepIsNamedAndTheStepsBeforeItStayStored) {
  struct Case {
    const char* label;
    CityWeatherStep step;
    std::string table;  // moved aside for the store
    bool refuseInsert;  // instead, the table refuses the insert
    long long countries, provinces, cities;  // rows of the store's names afterwards
  };
  const Case cases[] = {
      {"country", CityWeatherStep::Country, Db().CountryTable(), false, 0, 0, 0},
      {"province", CityWeatherStep::Province, Db().ProvinceTable(), false, 1, 0, 0},
      {"city", CityWeatherStep::City, Db().CityTable(), false, 1, 1, 0},
      {"weather look-up", CityWeatherStep::WeatherLookUp, Db().WeatherTable(), false, 1, 1, 1},
      {"weather write", CityWeatherStep::WeatherWrite, Db().WeatherTable(), true, 1, 1, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string country = "国" + std::to_string(++n);
    if (c.refuseInsert) {
      ASSERT_TRUE(Db().RefuseWrites(c.table, "insert", "1=1"));
    } else {
      MoveAside(c.table);
    }
    Location store(country.c_str(), "省", "城", 100000.0);
    const CityWeatherStoreResult result = store.Store(Adding());
    if (!c.refuseInsert) Restore(c.table);
    EXPECT_EQ(result.failedStep, c.step);
    EXPECT_EQ(result.status, Quelmor::DBS_ERROR);
    EXPECT_EQ(result.cityStored, c.cities == 1);
    EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='" + country + "'"), c.countries);
    if (c.countries == 1) {
      EXPECT_EQ(Db().Count(Db().ProvinceTable(), "CId=" + std::to_string(store.country.ID)), c.provinces);
    }
    if (c.provinces == 1) {
      EXPECT_EQ(Db().Count(Db().CityTable(), "PId=" + std::to_string(store.province.ID)), c.cities);
    }
    if (c.cities == 1) {
      EXPECT_EQ(Db().Count(Db().WeatherTable(), "CId=" + std::to_string(store.city.ID)), 0);
    }
  }
}

TEST_P(CityWeatherStoreTest, WithoutLocationStepsOnlyTheWeatherRowOfTheCityIsWritten) {
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("中国"), "广东"), "广州");
  Location store("不存在的国家", "不存在的省份", "不存在的城市", 100000.0);
  store.city.ID = static_cast<int>(city);
  CityWeatherStoreOptions how;
  how.locations = Locations::None;

  // The existence test the caller supplies replaces the record's own and sees the city's id.
  long seenCityId = 0;
  how.lookUpWeather = [&](CVODiduvor& weather) {
    seenCityId = weather.CId;
    return Quelmor::DBS_ERROR;
  };
  const CityWeatherStoreResult refused = store.Store(how);
  EXPECT_EQ(refused.failedStep, CityWeatherStep::WeatherLookUp);
  EXPECT_EQ(seenCityId, city);
  EXPECT_EQ(Rows(Db().WeatherTable()), 0);

  how.lookUpWeather = nullptr;
  ASSERT_TRUE(store.Store(how).Succeeded());
  EXPECT_NEAR(StoredSummerPressure(Db().WeatherTable(), city), 1000.0, 1e-9);
  EXPECT_EQ(Rows(Db().CountryTable()), 1);
  EXPECT_EQ(Rows(Db().ProvinceTable()), 1);
  EXPECT_EQ(Rows(Db().CityTable()), 1);
}

VDV_INSTANTIATE_BACKENDS(CityWeatherStoreTest);

}  // namespace
