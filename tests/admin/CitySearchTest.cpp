// Finding cities by a part of their names and by distance from a point, on both engines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "admin/CitySearch.h"
#include "support/BackendTest.h"

namespace {

using Quelmor::tagFoundCity;
using vdv_test::TempDatabase;

std::string Path(const tagFoundCity& city) {
  return city.CountryName.str() + "/" + city.ProvinceName.str() + "/" + city.CityName.str();
}

// "path match" for each city found by name.
std::vector<std::string> Found(const std::vector<tagFoundCity>& cities) {
  std::vector<std::string> out;
  for (const tagFoundCity& city : cities) out.push_back(Path(city) + " " + std::to_string(city.Match));
  return out;
}

std::vector<std::string> Names(const std::vector<tagFoundCity>& cities) {
  std::vector<std::string> out;
  for (const tagFoundCity& city : cities) out.push_back(city.CityName.str());
  return out;
}

// --- Finding by name ----------------------------------------------------------------------------

class FindCitiesTest : public vdv_test::BackendTest {
 protected:
  void SetUp() override {
    vdv_test::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const long long china = Db().AddCountry("中国");
    const long long beijing = Db().AddProvince(china, "北京");
    beijingCity_ = Db().AddCity(beijing, "北京");
    haidian_ = Db().AddCity(beijing, "海淀");
    const long long hebei = Db().AddProvince(china, "河北");
    Db().AddCity(hebei, "北京西");
    Db().AddCity(hebei, "石家庄");
    const long long jiangsu = Db().AddProvince(china, "江苏");
    Db().AddCity(jiangsu, "南京");
    Db().AddCity(jiangsu, "东北京");
    const long long ivory = Db().AddCountry("Côte d'Ivoire");
    const long long lagunes = Db().AddProvince(ivory, "Lagunes");
    Db().AddCity(lagunes, "Abidjan");
    Db().AddCity(lagunes, "ÉBRIÉ");
    const long long spain = Db().AddCountry("España");
    Db().AddCity(Db().AddProvince(spain, "Castilla"), "Ávila");
    Db().AddCity(Db().AddProvince(Db().AddCountry("Việt Nam"), "Hà Nội"), "Hà Đông");
    Db().AddCity(Db().AddProvince(Db().AddCountry("Ελλάδα"), "Αττική"), "ΑΘΗΝΑ");
    const long long percent = Db().AddCountry("100% Land");
    Db().AddCity(Db().AddProvince(percent, "A_B"), "x");
    // A city whose province is gone is not in the tree.
    Db().AddCity(99999, "北京孤城");
  }

  long long beijingCity_ = 0;
  long long haidian_ = 0;
};

TEST_P(FindCitiesTest, BestMatchFirstThenCatalogueOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"北京",
       {"中国/北京/北京 0", "中国/河北/北京西 1", "中国/江苏/东北京 2", "中国/北京/海淀 3"}},
      {"中国",
       {"中国/北京/北京 6", "中国/北京/海淀 6", "中国/河北/北京西 6", "中国/河北/石家庄 6", "中国/江苏/南京 6",
        "中国/江苏/东北京 6"}},
      {"lagun", {"Côte d'Ivoire/Lagunes/Abidjan 4", "Côte d'Ivoire/Lagunes/ÉBRIÉ 4"}},
      {"ivoire", {"Côte d'Ivoire/Lagunes/Abidjan 8", "Côte d'Ivoire/Lagunes/ÉBRIÉ 8"}},
      // Han names by their pinyin, whole or from a syllable on, in any case, and by the initials.
      {"beijing",
       {"中国/北京/北京 0", "中国/河北/北京西 1", "中国/江苏/东北京 2", "中国/北京/海淀 3"}},
      {"BJ", {"中国/北京/北京 0", "中国/河北/北京西 1", "中国/江苏/东北京 2", "中国/北京/海淀 3"}},
      {"shijiaz", {"中国/河北/石家庄 1"}},
      {"hebei", {"中国/河北/北京西 3", "中国/河北/石家庄 3"}},
      // Letters without regard to case or accents, also beyond ASCII.
      {"avila", {"España/Castilla/Ávila 0"}},
      {"viet", {"Việt Nam/Hà Nội/Hà Đông 7"}},
      {"HA DONG", {"Việt Nam/Hà Nội/Hà Đông 0"}},
      {"αθηνα", {"Ελλάδα/Αττική/ΑΘΗΝΑ 0"}},
      {"ελλαδα", {"Ελλάδα/Αττική/ΑΘΗΝΑ 6"}},
      {"ebrie", {"Côte d'Ivoire/Lagunes/ÉBRIÉ 0"}},
      {"ébrié", {"Côte d'Ivoire/Lagunes/ÉBRIÉ 0"}},
      {"ESPAÑA", {"España/Castilla/Ávila 6"}},
      {"ÁVILA", {"España/Castilla/Ávila 0"}},
      {"CÔTE", {"Côte d'Ivoire/Lagunes/Abidjan 7", "Côte d'Ivoire/Lagunes/ÉBRIÉ 7"}},
      // Characters that SQL patterns give a meaning stand for themselves.
      {"%", {"100% Land/A_B/x 8"}},
      {"_", {"100% Land/A_B/x 5"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<tagFoundCity> cities;
    CString error;
    ASSERT_EQ(Quelmor::FindCities(c.text, cities, error), 1) << error.str();
    EXPECT_EQ(Found(cities), c.found);
  }
}

// A search after a rename finds the city by its new name's pinyin, not by the old one's.
TEST_P(FindCitiesTest, PinyinFollowsARename) {
  std::vector<tagFoundCity> cities;
  CString error;
  ASSERT_EQ(Quelmor::FindCities("haidian", cities, error), 1) << error.str();
  EXPECT_EQ(Names(cities), std::vector<std::string>{"海淀"});
  ASSERT_TRUE(Db().Exec("update " + TempDatabase::CityTable() + " set Name='朝阳' where Id=" + std::to_string(haidian_)));
  ASSERT_EQ(Quelmor::FindCities("haidian", cities, error), 1) << error.str();
  EXPECT_TRUE(cities.empty());
  ASSERT_EQ(Quelmor::FindCities("chaoyang", cities, error), 1) << error.str();
  EXPECT_EQ(Names(cities), std::vector<std::string>{"朝阳"});
}

TEST_P(FindCitiesTest, EachCityCarriesItsIds) {
  std::vector<tagFoundCity> cities;
  CString error;
  ASSERT_EQ(Quelmor::FindCities("海淀", cities, error), 1) << error.str();
  ASSERT_EQ(cities.size(), 1u);
  EXPECT_EQ(cities[0].CityId, haidian_);
  EXPECT_EQ(cities[0].ProvinceId, Db().Integer("select PId from " + TempDatabase::CityTable() + " where Id=" +
                                               std::to_string(haidian_)));
  EXPECT_EQ(cities[0].CountryId, Db().Integer("select Id from " + TempDatabase::CountryTable() + " where Name='中国'"));
}

TEST_P(FindCitiesTest, WithRowKeepsTheCitiesOfThatTable) {
  Db().AddWeather(beijingCity_);
  Db().AddWeather(haidian_, {}, /*handbook=*/true);
  std::vector<tagFoundCity> cities;
  CString error;
  ASSERT_EQ(Quelmor::FindCitiesWithRow("北京", 0, cities, error), 1) << error.str();
  EXPECT_EQ(Names(cities), std::vector<std::string>{"北京"});
  ASSERT_EQ(Quelmor::FindCitiesWithRow("北京", 1, cities, error), 1) << error.str();
  EXPECT_EQ(Names(cities), std::vector<std::string>{"海淀"});
  ASSERT_EQ(Quelmor::FindCitiesWithRow("Abidjan", 1, cities, error), 1) << error.str();
  EXPECT_TRUE(cities.empty());
}

TEST_P(FindCitiesTest, EmptyTextAndFailedQueriesAreRefused) {
  std::vector<tagFoundCity> cities;
  CString error;
  EXPECT_EQ(Quelmor::FindCities("", cities, error), 0);
  EXPECT_EQ(error.str(), "the text to find is empty");

  ASSERT_TRUE(Db().Exec("alter table " + TempDatabase::ProvinceTable() + " rename to ProvinceAside"));
  cities.push_back({});
  EXPECT_EQ(Quelmor::FindCities("北京", cities, error), 0);
  EXPECT_TRUE(cities.empty());
  EXPECT_NE(error.Find(("cannot read the province table " + TempDatabase::ProvinceTable()).c_str()), -1) << error.str();
}

VDV_INSTANTIATE_BACKENDS(FindCitiesTest);

// --- Distances ----------------------------------------------------------------------------------

TEST(GreatCircleDistance, KnownDistances) {
  const double degreeKm = Quelmor::kEarthRadiusKm * std::numbers::pi / 180.0;
  struct Case {
    const char* what;
    double lat1, lon1, lat2, lon2;
    double km;
    double toleranceKm;
  };
  const std::vector<Case> cases = {
      {"one degree along the equator", 0, 0, 0, 1, degreeKm, 1e-6},
      {"one degree along a meridian", 10, 20, 11, 20, degreeKm, 1e-6},
      {"across the antimeridian", 0, 179.5, 0, -179.5, degreeKm, 1e-6},
      {"pole to pole", 90, 0, -90, 0, Quelmor::kEarthRadiusKm * std::numbers::pi, 1e-6},
      {"antipodes", 30, 40, -30, -140, Quelmor::kEarthRadiusKm * std::numbers::pi, 1e-6},
      {"the same point", -33.92, 18.42, -33.92, 18.42, 0, 0},
      {"Beijing to Shanghai", 39.90, 116.41, 31.23, 121.47, 1067, 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Quelmor::GreatCircleDistanceKm(c.lat1, c.lon1, c.lat2, c.lon2), c.km, c.toleranceKm) << c.what;
    EXPECT_NEAR(Quelmor::GreatCircleDistanceKm(c.lat2, c.lon2, c.lat1, c.lon1), c.km, c.toleranceKm) << c.what;
  }
}

// --- Nearest ------------------------------------------------------------------------------------

class NearestCitiesTest : public vdv_test::BackendTest {
 protected:
  void SetUp() override {
    vdv_test::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const long long world = Db().AddCountry("World");
    province_ = Db().AddProvince(world, "All");
    Placed("Buenos Aires", -34.60, -58.38);
    Placed("Montevideo", -34.90, -56.16);
    // Buenos Aires with a sign lost: a fault in the signs finds one of these instead.
    Placed("Mirror N", 34.60, -58.38);
    Placed("Mirror E", -34.60, 58.38);
    Placed("Mirror NE", 34.60, 58.38);
    Placed("Auckland", -36.85, 174.76);
    Placed("Suva", -18.14, 178.44);
    Placed("Apia", -13.83, -171.76);
    Placed("Sydney", -33.87, 151.21);
  }

  long long Placed(const std::string& name, double latitude, double longitude, bool handbook = false) {
    const long long city = Db().AddCity(province_, name);
    Db().AddWeather(city, {{"WD", latitude}, {"JD", longitude}}, handbook);
    return city;
  }

  std::vector<tagFoundCity> Nearest(double latitude, double longitude, int count, int source = 0) {
    std::vector<tagFoundCity> cities;
    CString error;
    EXPECT_EQ(Quelmor::FindNearestCities(latitude, longitude, count, source, cities, error), 1) << error.str();
    return cities;
  }

  long long province_ = 0;
};

TEST_P(NearestCitiesTest, WestAndSouthPointsAndTheAntimeridian) {
  struct Case {
    const char* what;
    double latitude, longitude;
    std::vector<std::string> nearest;
  };
  const std::vector<Case> cases = {
      {"Buenos Aires", -34.60, -58.38, {"Buenos Aires", "Montevideo", "Mirror N"}},
      {"off Montevideo", -35.2, -55.0, {"Montevideo", "Buenos Aires", "Mirror N"}},
      {"Auckland", -36.85, 174.76, {"Auckland", "Suva", "Sydney"}},
      {"Apia, west of the antimeridian", -13.83, -171.76, {"Apia", "Suva", "Auckland"}},
      {"east of the antimeridian", -15.0, 179.9, {"Suva", "Apia", "Auckland"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(Nearest(c.latitude, c.longitude, 3)), c.nearest);
  }
}

TEST_P(NearestCitiesTest, EachCityCarriesItsPlaceAndDistance) {
  const std::vector<tagFoundCity> cities = Nearest(-34.60, -58.38, 2);
  ASSERT_EQ(cities.size(), 2u);
  EXPECT_EQ(Path(cities[1]), "World/All/Montevideo");
  EXPECT_DOUBLE_EQ(cities[1].LatitudeDeg, -34.90);
  EXPECT_DOUBLE_EQ(cities[1].LongitudeDeg, -56.16);
  EXPECT_NEAR(cities[1].DistanceKm, 205.5, 0.5);
  EXPECT_EQ(cities[0].DistanceKm, 0.0);
  EXPECT_GT(cities[1].CityId, 0);
  EXPECT_EQ(cities[1].ProvinceId, province_);
}

TEST_P(NearestCitiesTest, RowsWithoutAPlaceAreCountedAndPassedOver) {
  // All near Buenos Aires by one coordinate or both, none with a usable place. An empty
  // coordinate needs a table that allows one (another program's, or an older one).
  ASSERT_TRUE(Db().AllowEmptyCells(TempDatabase::WeatherTable()));
  const long long nullLatitude = Db().AddCity(province_, "No latitude");
  ASSERT_TRUE(Db().Exec("insert into " + TempDatabase::WeatherTable() + " (CId,WD,JD) values (" +
                        std::to_string(nullLatitude) + ",null,-58.38)"));
  Placed("Nowhere", 0.0, 0.0);
  Placed("Too far south", -95.0, -58.38);
  Placed("Too far west", -34.60, -190.0);
  std::vector<tagFoundCity> cities;
  CString error;
  long withoutPlace = -1;
  ASSERT_EQ(Quelmor::FindNearestCities(0.0, 0.0, 100, 0, cities, error, &withoutPlace), 1) << error.str();
  EXPECT_EQ(withoutPlace, 4);
  // Every city with a place, fewer than asked for.
  std::vector<std::string> names = Names(cities);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Apia", "Auckland", "Buenos Aires", "Mirror E", "Mirror N", "Mirror NE",
                                             "Montevideo", "Suva", "Sydney"}));
}

TEST_P(NearestCitiesTest, ACityIsPlacedByItsFirstRowAndOnlyCitiesOfTheTreeCount) {
  const long long twice = Db().AddCity(province_, "Twice");
  Db().AddWeather(twice, {{"WD", 60.0}, {"JD", 10.0}});
  Db().AddWeather(twice, {{"WD", -34.61}, {"JD", -58.39}});  // a later row beside Buenos Aires
  Db().AddWeather(99999, {{"WD", -34.60}, {"JD", -58.38}});  // a row whose city is gone
  const long long orphan = Db().AddCity(88888, "Orphan");    // a city whose province is gone
  Db().AddWeather(orphan, {{"WD", -34.60}, {"JD", -58.38}});
  EXPECT_EQ(Names(Nearest(-34.60, -58.38, 2)), (std::vector<std::string>{"Buenos Aires", "Montevideo"}));
  EXPECT_EQ(Names(Nearest(60.0, 10.0, 1)), std::vector<std::string>{"Twice"});
}

// Only a few candidates are kept while the table is read: when more of the nearest rows than that
// do not count (their cities are gone), the next nearest cities are still found, in order.
TEST_P(NearestCitiesTest, ManyRowsThatDoNotCountBeforeTheNearestCities) {
  for (int i = 0; i < 150; ++i)
    Db().AddWeather(90000 + i, {{"WD", -34.60 + i * 0.0001}, {"JD", -58.38}});  // rows whose cities are gone
  EXPECT_EQ(Names(Nearest(-34.60, -58.38, 3)), (std::vector<std::string>{"Buenos Aires", "Montevideo", "Mirror N"}));
  EXPECT_EQ(Names(Nearest(-34.60, -58.38, 1)), std::vector<std::string>{"Buenos Aires"});
}

TEST_P(NearestCitiesTest, EqualDistancesGoByCityIdAndTheSourceChoosesTheTable) {
  const long long first = Placed("Twin A", 10.0, 10.0);
  const long long second = Placed("Twin B", 10.0, 10.0);
  ASSERT_LT(first, second);
  EXPECT_EQ(Names(Nearest(10.0, 10.0, 2)), (std::vector<std::string>{"Twin A", "Twin B"}));

  Placed("Handbook only", 45.0, 45.0, /*handbook=*/true);
  EXPECT_EQ(Names(Nearest(-34.60, -58.38, 5, 1)), std::vector<std::string>{"Handbook only"});
  EXPECT_EQ(Names(Nearest(-34.60, -58.38, 5, 7)), std::vector<std::string>{"Handbook only"});
  EXPECT_EQ(Nearest(45.0, 45.0, 1, 0)[0].CityName.str(), "Mirror NE");
}

TEST_P(NearestCitiesTest, PointsOffTheGlobeAndCountsBelowOneAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double latitude, longitude;
    int count;
    const char* says;
  };
  const std::vector<Case> cases = {
      {90.01, 0, 1, "latitude"},  {-91, 0, 1, "latitude"},   {nan, 0, 1, "latitude"},
      {0, 180.5, 1, "longitude"}, {0, -181, 1, "longitude"}, {0, inf, 1, "longitude"},
      {0, 0, 0, "number of cities"}, {0, 0, -3, "number of cities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude) + " " + std::to_string(c.count));
    std::vector<tagFoundCity> cities(1);
    CString error;
    EXPECT_EQ(Quelmor::FindNearestCities(c.latitude, c.longitude, c.count, 0, cities, error), 0);
    EXPECT_TRUE(cities.empty());
    EXPECT_NE(error.Find(c.says), -1) << error.str();
  }
  // The edges of the globe are on it.
  EXPECT_EQ(Nearest(90, 180, 1).size(), 1u);
  EXPECT_EQ(Nearest(-90, -180, 1).size(), 1u);
}

TEST_P(NearestCitiesTest, ACoordinateThatDoesNotReadIsAnError) {
  if (!IsSQLite()) GTEST_SKIP() << "a PostgreSQL real column holds no text";
  const long long city = Db().AddCity(province_, "Comma");
  ASSERT_TRUE(Db().Exec("insert into " + TempDatabase::WeatherTable() + " (CId,WD,JD) values (" +
                        std::to_string(city) + ",'34,4',10)"));
  std::vector<tagFoundCity> cities;
  CString error;
  EXPECT_EQ(Quelmor::FindNearestCities(0, 0, 3, 0, cities, error), 0);
  EXPECT_NE(error.Find(("of the city " + std::to_string(city)).c_str()), -1) << error.str();
  EXPECT_NE(error.Find("does not read as a number"), -1) << error.str();
}

VDV_INSTANTIATE_BACKENDS(NearestCitiesTest);

}  // namespace
