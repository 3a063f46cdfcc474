// Climate-zone codes and texts, and the array form of the infiltration corrections; the zones by
// degree-days, and the shipped catalogue's zones against the zones' table of representative cities
// and against the degree-days estimated from its values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/ClimateZone.h"
#include "zovo/VODiduvorData.h"

namespace {

TEST(ClimateZoneTest, TheFiveTextsMapToCodesOneToFiveAndBack) {
  const char* const texts[] = {"严寒地区A区", "严寒地区B区", "寒冷地区", "夏热冬冷地区", "夏热冬暖地区"};
  for (int code = 1; code <= 5; ++code) {
    EXPECT_EQ(CVODiduvorData::DistrictCodeToStr(code), texts[code - 1]);
    EXPECT_EQ(CVODiduvorData::StrToDistrictCode(texts[code - 1]), code);
  }
}

TEST(ClimateZoneTest, UnknownCodesAndTextsHaveNoCounterpart) {
  for (int code : {0, -1, 6, 100}) EXPECT_TRUE(CVODiduvorData::DistrictCodeToStr(code).IsEmpty()) << code;
  const char* const others[] = {"", "温和地区", "寒冷地区 ", "严寒地区", nullptr};
  for (const char* text : others)
    EXPECT_EQ(CVODiduvorData::StrToDistrictCode(text), 0) << (text ? text : "(null)");
}

TEST(ClimateZoneTest, FlushCopiesTheEightCorrectionsNorthFirstClockwise) {
  CVODiduvorData d;
  d.DjLfStCxXz_N = 0.1;
  d.DjLfStCxXz_NE = 0.2;
  d.DjLfStCxXz_E = 0.3;
  d.DjLfStCxXz_SE = 0.4;
  d.DjLfStCxXz_S = 0.5;
  d.DjLfStCxXz_SW = 0.6;
  d.DjLfStCxXz_W = 0.7;
  d.DjLfStCxXz_NW = 0.8;
  d.FlushDjLfStCxXz();
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(d.DjLfStCxXz[i], 0.1 * (i + 1)) << i;
}

}  // namespace

// --- the zones by degree-days, and the shipped catalogue's zones ---------------------------------

namespace {

using Quelmor::ClimateZoneOf;
using Quelmor::DegreeDays;

TEST(ClimateZoneTest, TheDegreeDayBoundsOfTheFiveZones) {
  struct Case {
    double hdd18, cdd26;
    int zone;
    bool mild;
  };
  const Case cases[] = {
      {6000, 10, CVODiduvorData::kDistrictSevereColdA, false},   {5000, 10, CVODiduvorData::kDistrictSevereColdA, false},
      {4999.9, 10, CVODiduvorData::kDistrictSevereColdB, false}, {3800, 10, CVODiduvorData::kDistrictSevereColdB, false},
      {3799.9, 90, CVODiduvorData::kDistrictCold, false},        {2000, 200, CVODiduvorData::kDistrictCold, false},
      {1999.9, 150, CVODiduvorData::kDistrictHotSummerColdWinter, false},
      {700, 150, CVODiduvorData::kDistrictHotSummerColdWinter, false},
      {699.9, 300, CVODiduvorData::kDistrictHotSummerWarmWinter, false},
      {0, 400, CVODiduvorData::kDistrictHotSummerWarmWinter, false},
      // Mild: no summer to speak of; the zone its winter gives.
      {1439, 0, CVODiduvorData::kDistrictHotSummerColdWinter, true},
      {650, 9.9, CVODiduvorData::kDistrictHotSummerWarmWinter, true},
      {2100, 0, CVODiduvorData::kDistrictCold, false},
  };
  for (const Case& c : cases) {
    const DegreeDays days{c.hdd18, c.cdd26};
    EXPECT_EQ(ClimateZoneOf(days), c.zone) << c.hdd18 << " " << c.cdd26;
    EXPECT_EQ(Quelmor::IsMildClimate(days), c.mild) << c.hdd18 << " " << c.cdd26;
  }
}

TEST(ClimateZoneTest, TheEstimateFromTheAnnualAndColdestMonthsMeans) {
  // A year warmer than 18 °C every day has no heating degree-days; one below, 365 × (18 − mean).
  EXPECT_DOUBLE_EQ(Quelmor::EstimateDegreeDays(25.0, 20.0)->heating18, 0.0);
  EXPECT_DOUBLE_EQ(Quelmor::EstimateDegreeDays(0.0, -10.0)->heating18, 365.0 * 18.0);
  EXPECT_DOUBLE_EQ(Quelmor::EstimateDegreeDays(0.0, -10.0)->cooling26, 0.0);
  // The closed form against the sine summed day by day.
  const double annual = 12.3, coldest = -3.6;
  double heating = 0.0, cooling = 0.0;
  for (int day = 0; day < 365; ++day) {
    const double t = annual - (annual - coldest) * std::cos(2.0 * 3.14159265358979323846 * (day + 0.5) / 365.0);
    heating += std::max(0.0, 18.0 - t);
    cooling += std::max(0.0, t - 26.0);
  }
  EXPECT_NEAR(Quelmor::EstimateDegreeDays(annual, coldest)->heating18, heating, 1.0);
  EXPECT_NEAR(Quelmor::EstimateDegreeDays(annual, coldest)->cooling26, cooling, 1.0);
  EXPECT_FALSE(Quelmor::EstimateDegreeDays(10.0, 10.0)) << "no coldest month below the year's mean";
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// The rows of a shipped catalogue file by province and city, each field by its column's name.
std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> Rows(const std::string& file) {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/data/" + file);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> names = Fields(line);
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = Fields(line);
    auto& row = rows[{fields.at(1), fields.at(2)}];
    for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) row[names[k]] = fields[k];
  }
  return rows;
}

// The representative cities of the zones' table (the 2005 public-building energy-efficiency
// standard), as the catalogue names their stations.
const std::map<std::string, std::vector<std::string>>& ZoneTable() {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"严寒地区A区", {"海伦", "博克图", "伊春", "呼玛", "海拉尔", "满洲里", "齐齐哈尔", "富锦", "哈尔滨", "牡丹江", "克拉玛依", "佳木斯", "安达"}},
      {"严寒地区B区", {"长春", "乌鲁木齐", "延吉", "通辽", "通化", "四平", "呼和浩特", "抚顺", "大柴旦", "沈阳", "大同",
                       "本溪", "阜新", "哈密", "鞍山", "张家口", "酒泉", "伊宁", "吐鲁番", "西宁", "银川", "丹东"}},
      {"寒冷地区", {"兰州", "太原", "唐山", "阿坝", "喀什", "北京", "天津", "大连", "阳泉", "平凉", "石家庄", "德州",
                    "晋城", "天水", "西安", "拉萨", "康定", "济南", "青岛", "安阳", "郑州", "洛阳", "宝鸡", "徐州"}},
      {"夏热冬冷地区", {"南京", "蚌埠", "盐城", "南通", "合肥", "安庆", "九江", "武汉", "黄石", "岳阳", "汉中", "安康",
                        "上海", "杭州", "宁波", "宜昌", "长沙", "南昌", "株洲", "永州", "赣州", "韶关", "桂林", "重庆",
                        "达县", "万州", "涪陵", "南充", "宜宾", "成都", "贵阳", "遵义", "凯里", "绵阳"}},
      {"夏热冬暖地区", {"福州", "莆田", "龙岩", "梅州", "兴宁", "英德", "河池", "柳州", "贺州", "泉州", "厦门", "广州",
                        "深圳", "湛江", "汕头", "海口", "南宁", "北海", "梧州"}},
  };
  return table;
}

// The catalogue's station of a city: its own name, or the city's station in parentheses
// (延边（延吉）, 甘孜州（康定）, 盐城（射阳）), or a station of that name (万州 of 重庆).
std::vector<std::pair<std::string, std::string>> StationsOf(
    const std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>>& rows, const std::string& city) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& [key, row] : rows) {
    const std::string& name = key.second;
    if (name == city || name.rfind(city + "（", 0) == 0 || name.find("（" + city + "）") != std::string::npos)
      found.push_back(key);
  }
  return found;
}

TEST(ClimateZoneTest, EveryCityOfTheZonesTableInTheCatalogueCarriesItsZone) {
  const auto rows = Rows("design-code-stations.csv");
  ASSERT_EQ(rows.size(), 294u);
  std::set<std::string> absent;
  std::size_t checked = 0;
  for (const auto& [zone, cities] : ZoneTable()) {
    for (const std::string& city : cities) {
      const auto stations = StationsOf(rows, city);
      if (stations.empty()) {
        absent.insert(city);
        continue;
      }
      ASSERT_EQ(stations.size(), 1u) << city;
      EXPECT_EQ(rows.at(stations[0]).at("DistrictCode"), zone) << stations[0].first << "/" << stations[0].second;
      ++checked;
    }
  }
  // The table's cities that have no station of the design code (docs/design-conditions.md).
  EXPECT_EQ(absent, (std::set<std::string>{"海伦", "博克图", "呼玛", "富锦", "安达", "大柴旦", "阿坝", "株洲", "达县", "涪陵",
                                           "莆田", "兴宁", "英德", "泉州"}));
  EXPECT_EQ(checked, 98u);
  // The sample catalogue agrees where it has the city.
  for (const auto& [key, row] : Rows("sample-cities.csv")) {
    for (const auto& [zone, cities] : ZoneTable())
      for (const std::string& city : cities)
        if (city == key.second) {
          EXPECT_EQ(row.at("DistrictCode"), zone) << city;
        }
  }
}

TEST(ClimateZoneTest, EveryOtherStationHasTheZoneItsEstimatedDegreeDaysGive) {
  const auto rows = Rows("design-code-stations.csv");
  const auto details = Rows("design-code-station-details.csv");
  std::set<std::pair<std::string, std::string>> listed;
  for (const auto& [zone, cities] : ZoneTable())
    for (const std::string& city : cities)
      for (const auto& station : StationsOf(rows, city)) listed.insert(station);
  std::map<int, int> zones;
  for (const auto& [key, row] : rows) {
    if (listed.contains(key)) continue;
    SCOPED_TRACE(key.first + "/" + key.second);
    const auto estimate = Quelmor::EstimateDegreeDays(std::stod(details.at(key).at("AnnualMeanTempC")),
                                                      std::stod(row.at("DjTfSwGqWd")));
    ASSERT_TRUE(estimate);
    const int zone = ClimateZoneOf(*estimate);
    EXPECT_EQ(row.at("DistrictCode"), CVODiduvorData::DistrictCodeToStr(zone).str())
        << "HDD18 " << estimate->heating18 << ", CDD26 " << estimate->cooling26;
    ++zones[zone];
  }
  // The plateau's stations, whose coldest month is above -10 °C but whose winter is long, are
  // severe cold by their degree-days; the mild ones of the south-west get their winter's zone.
  auto zoneOf = [&](const char* province, const char* city) { return rows.at({province, city}).at("DistrictCode"); };
  EXPECT_EQ(zoneOf("青海", "玉树州（玉树）"), "严寒地区A区");
  EXPECT_EQ(zoneOf("青海", "海西州（格尔木）"), "严寒地区B区");
  EXPECT_EQ(zoneOf("西藏", "日喀则地区（日喀则）"), "严寒地区B区");
  EXPECT_EQ(zoneOf("甘肃", "张掖"), "严寒地区B区");
  EXPECT_EQ(zoneOf("云南", "昆明"), "夏热冬冷地区");
  EXPECT_EQ(zoneOf("云南", "大理州（大理）"), "夏热冬冷地区");
  EXPECT_EQ(zones.size(), 5u);
}

}  // namespace
