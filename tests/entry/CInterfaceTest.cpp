// The C interface (vodiduvor.h) on real SQLite files: records with their has-value flags from the
// stored rows, look-ups by id and names, the lists, and what a caller gets for bad arguments and
// databases. Without a window; the picker has tests of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "entry/vodiduvor.h"
#include "support/BackendTest.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDatabase.h"
#include "zovo/WeatherColumns.h"

// A host written in C99 (CHeaderC99.c): prints the city's version line, or the status and message.
extern "C" int vdv_c99_host_prints_city(const char* uri, int64_t cityId);

namespace {

constexpr double kPi = 3.14159265358979323846;

using vdv_test::ScopedEnvironment;

// A handle closed at the end of the scope.
struct Handle {
  explicit Handle(const char* uri) { status = vdv_open(uri, &catalogue); }
  ~Handle() { vdv_close(catalogue); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  std::string Message() const { return vdv_message(catalogue); }

  vdv_catalogue* catalogue = nullptr;
  vdv_status status = VDV_OK;
};

vdv_record NewRecord() {
  vdv_record record;
  std::memset(&record, 0, sizeof record);
  record.struct_size = sizeof record;
  return record;
}

// A record's weather field by its column name.
const vdv_value& Field(const vdv_record& record, const char* name) {
  const auto columns = Quelmor::WeatherColumnsInFieldOrder();
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (std::strcmp(columns[k]->name, name) == 0) return (&record.JD)[k];
  ADD_FAILURE() << "no weather field " << name;
  static const vdv_value none{};
  return none;
}

// Every item of the handle's list.
std::vector<vdv_place> Items(vdv_catalogue* catalogue, int32_t count) {
  std::vector<vdv_place> items;
  for (int32_t k = 0; k < count; ++k) {
    vdv_place place;
    std::memset(&place, 0, sizeof place);
    place.struct_size = sizeof place;
    EXPECT_EQ(vdv_item(catalogue, k, &place), VDV_OK) << vdv_message(catalogue);
    items.push_back(place);
  }
  return items;
}

// The default database made on first use, in a scratch data folder: the national catalogue.
class NationalCatalogueC : public ::testing::Test {
 protected:
  NationalCatalogueC()
      : m_data("XDG_DATA_HOME", m_scratch.Folder() + "/data"), m_noDb("VODIDUVOR_DB", std::nullopt) {
    // The scratch database is not the one these tests read.
    CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
  }

  vdv_test::TempDatabase m_scratch;
  ScopedEnvironment m_data;
  ScopedEnvironment m_noDb;
};

TEST_F(NationalCatalogueC, HarbinHasTheCatalogueValuesInTheRecordUnitsAndItsWindSpeedsFlaggedMissing) {
  Handle h(nullptr);
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  vdv_record byNames = NewRecord();
  ASSERT_EQ(vdv_city_by_names(h.catalogue, "中国", "黑龙江", "哈尔滨", VDV_SOURCE_DESIGN_CODE, &byNames), VDV_OK)
      << h.Message();
  EXPECT_EQ(h.Message(), "");
  // The 56th station of data/design-code-stations.csv.
  EXPECT_EQ(byNames.CId, 56);
  EXPECT_STREQ(byNames.CountryName, "中国");
  EXPECT_STREQ(byNames.ProvinceName, "黑龙江");
  EXPECT_STREQ(byNames.CityName, "哈尔滨");
  EXPECT_EQ(byNames.has_row, 1);
  EXPECT_EQ(byNames.DataSource, VDV_SOURCE_DESIGN_CODE);
  // 987.7 hPa, 45.75 degrees north, 73 percent, as the file gives them.
  EXPECT_NEAR(byNames.XjDqy.value, 98770.0, 1e-6);
  EXPECT_EQ(byNames.XjDqy.has_value, 1);
  EXPECT_NEAR(byNames.WD.value, 45.75 * kPi / 180.0, 1e-12);
  EXPECT_NEAR(byNames.JD.value, 126.7667 * kPi / 180.0, 1e-12);
  EXPECT_NEAR(byNames.DjKtSwXdSd.value, 0.73, 1e-12);
  EXPECT_NEAR(byNames.DjCnSwGqWd.value, -24.2, 1e-12);
  EXPECT_EQ(byNames.DistrictCode.value, 1.0);  // 严寒地区A区, the zones table's
  EXPECT_EQ(byNames.DistrictCode.has_value, 1);
  for (const char* missing : {"XjSwPjFs", "DjSwPjFs", "DjSwZdFxPjFs", "XjJsRJC", "ZRYPjXdSd", "XjKtDqTmDDj",
                              "DjLfStCxXz_N", "DjLfStCxXz_NW", "DBMNPJWD"}) {
    EXPECT_EQ(Field(byNames, missing).has_value, 0) << missing;
    EXPECT_EQ(Field(byNames, missing).value, 0.0) << missing;
  }
  // The design points' moist air: 30.7 and 23.9 °C at 987.7 hPa; -27.1 °C and 73 % at 1004.2 hPa.
  EXPECT_NEAR(byNames.SummerHumidityRatio.value, 16.38, 0.01);  // g/kg
  EXPECT_NEAR(byNames.SummerEnthalpy.value, 72.79, 0.01);       // kJ/kg
  EXPECT_NEAR(byNames.WinterHumidityRatio.value, 0.302, 0.001);
  EXPECT_NEAR(byNames.WinterEnthalpy.value, -26.52, 0.01);
  for (const vdv_value* value : {&byNames.SummerHumidityRatio, &byNames.SummerEnthalpy, &byNames.SummerDewPoint,
                                 &byNames.WinterHumidityRatio, &byNames.WinterEnthalpy})
    EXPECT_EQ(value->has_value, 1);
  EXPECT_LT(byNames.SummerDewPoint.value, 23.9);

  vdv_record byId = NewRecord();
  ASSERT_EQ(vdv_city_by_id(h.catalogue, 56, VDV_SOURCE_DESIGN_CODE, &byId), VDV_OK) << h.Message();
  EXPECT_STREQ(byId.CityName, "哈尔滨");
  EXPECT_EQ(std::memcmp(&byId.JD, &byNames.JD, sizeof(vdv_value) * Quelmor::kWeatherColumnCount), 0);
}

TEST_F(NationalCatalogueC, AHostWrittenInC99ReadsHarbin) {
  testing::internal::CaptureStdout();
  const int status = vdv_c99_host_prints_city(nullptr, 56);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(VDV_EXPECTED_VERSION) + " 哈尔滨 98770 0\n");
  EXPECT_EQ(status, VDV_OK);
}

TEST_F(NationalCatalogueC, ACityWithoutAHandbookRowHasNoValueAtAllNotTheFirstClimateZone) {
  Handle h(nullptr);
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  vdv_record record = NewRecord();
  ASSERT_EQ(vdv_city_by_names(h.catalogue, "中国", "广东", "广州", VDV_SOURCE_HANDBOOK, &record), VDV_OK)
      << h.Message();
  EXPECT_EQ(record.has_row, 0);
  EXPECT_EQ(record.DataSource, VDV_SOURCE_HANDBOOK);
  EXPECT_STREQ(record.CityName, "广州");
  // The C++ record holds code 1 (严寒地区A区) there; the flag says it is no value.
  EXPECT_EQ(record.DistrictCode.value, 1.0);
  for (const vdv_value* value = &record.JD; value <= &record.DBMZLYPJWD; ++value) EXPECT_EQ(value->has_value, 0);
  // Nor are there moist-air values without a row.
  for (const vdv_value* value = &record.SummerHumidityRatio; value <= &record.WinterEnthalpy; ++value)
    EXPECT_EQ(value->has_value, 0);
}

// The record says where its values come from and what the code says of the station; a host built
// against the first published header gets its fields and nothing beyond them.
TEST_F(NationalCatalogueC, TheRecordNamesItsSourceEditionPeriodAndStation) {
  Handle h(nullptr);
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  vdv_record record = NewRecord();
  ASSERT_EQ(vdv_city_by_names(h.catalogue, "中国", "河北", "廊坊（霸州）", VDV_SOURCE_DESIGN_CODE, &record), VDV_OK)
      << h.Message();
  EXPECT_EQ(record.has_provenance, 1);
  EXPECT_STREQ(record.SourceTitle, "民用建筑供暖通风与空气调节设计规范");
  EXPECT_STREQ(record.SourceEdition, "GB 50736-2012");
  EXPECT_STREQ(record.StatisticsPeriod, "1971-2000");
  EXPECT_STREQ(record.StationName, "霸州");
  EXPECT_EQ(record.StationId, 54518);
  EXPECT_EQ(record.UserChanged, 0);
  EXPECT_EQ(record.UserChangedAt, nullptr);
  EXPECT_EQ(record.StationElevationM.value, 9.0);
  EXPECT_EQ(record.StationElevationM.has_value, 1);
  EXPECT_EQ(record.StationExtremeMinC.value, -21.5);
  EXPECT_EQ(record.StationMaxFrostDepthCm.value, 67.0);
  EXPECT_EQ(record.StationWinterSunshinePct.value, 57.0);

  // No provenance for the handbook table, whose rows a user adds.
  vdv_record handbook = NewRecord();
  ASSERT_EQ(vdv_city_by_names(h.catalogue, "中国", "河北", "廊坊（霸州）", VDV_SOURCE_HANDBOOK, &handbook), VDV_OK);
  EXPECT_EQ(handbook.has_provenance, 0);
  EXPECT_EQ(handbook.SourceEdition, nullptr);
  EXPECT_EQ(handbook.StationId, 0);
  EXPECT_EQ(handbook.StationElevationM.has_value, 0);

  struct First {
    unsigned char bytes[offsetof(vdv_record, DBMZLYPJWD) + sizeof(vdv_value)];
    unsigned char after[sizeof(vdv_record)];
  } first;
  std::memset(&first, 0xAB, sizeof first);
  const uint32_t firstSize = sizeof first.bytes;
  std::memcpy(first.bytes, &firstSize, sizeof firstSize);
  ASSERT_EQ(vdv_city_by_names(h.catalogue, "中国", "河北", "廊坊（霸州）", VDV_SOURCE_DESIGN_CODE,
                              reinterpret_cast<vdv_record*>(&first)),
            VDV_OK)
      << h.Message();
  EXPECT_EQ(std::memcmp(first.bytes + sizeof(uint32_t), reinterpret_cast<const unsigned char*>(&record) + sizeof(uint32_t),
                        firstSize - sizeof(uint32_t)),
            0);
  for (unsigned char byte : first.after) EXPECT_EQ(byte, 0xAB);
}

TEST_F(NationalCatalogueC, TheListsWalkFromTheCountriesToTheCitiesOfAProvince) {
  Handle h(nullptr);
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  int32_t count = -1;
  ASSERT_EQ(vdv_countries(h.catalogue, &count), VDV_OK) << h.Message();
  const std::vector<vdv_place> countries = Items(h.catalogue, count);
  ASSERT_EQ(countries.size(), 1u);
  EXPECT_EQ(countries[0].level, VDV_LEVEL_COUNTRY);
  EXPECT_STREQ(countries[0].CountryName, "中国");
  EXPECT_STREQ(countries[0].ProvinceName, "");

  ASSERT_EQ(vdv_provinces(h.catalogue, countries[0].CountryId, &count), VDV_OK) << h.Message();
  // The earlier list's texts are gone with it; the items are read again.
  const std::vector<vdv_place> provinces = Items(h.catalogue, count);
  const vdv_place* heilongjiang = nullptr;
  for (const vdv_place& province : provinces) {
    EXPECT_EQ(province.level, VDV_LEVEL_PROVINCE);
    EXPECT_STREQ(province.CountryName, "中国");
    if (std::strcmp(province.ProvinceName, "黑龙江") == 0) heilongjiang = &province;
  }
  ASSERT_NE(heilongjiang, nullptr);
  const int64_t provinceId = heilongjiang->ProvinceId;

  ASSERT_EQ(vdv_cities(h.catalogue, provinceId, &count), VDV_OK) << h.Message();
  bool harbin = false;
  for (const vdv_place& city : Items(h.catalogue, count)) {
    EXPECT_EQ(city.level, VDV_LEVEL_CITY);
    EXPECT_EQ(city.ProvinceId, provinceId);
    EXPECT_STREQ(city.ProvinceName, "黑龙江");
    harbin = harbin || (city.CityId == 56 && std::strcmp(city.CityName, "哈尔滨") == 0);
  }
  EXPECT_TRUE(harbin);

  EXPECT_EQ(vdv_provinces(h.catalogue, 999999, &count), VDV_NOT_FOUND);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(h.Message(), "no country has the id 999999");
  EXPECT_EQ(vdv_cities(h.catalogue, 999999, &count), VDV_NOT_FOUND);
  EXPECT_EQ(h.Message(), "no province of a country has the id 999999");
}

TEST_F(NationalCatalogueC, FindAndNearestListCitiesWithTheirPaths) {
  Handle h(nullptr);
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  int32_t count = 0;
  ASSERT_EQ(vdv_find(h.catalogue, "哈尔滨", -1, &count), VDV_OK) << h.Message();
  ASSERT_GE(count, 1);
  vdv_place first = Items(h.catalogue, 1)[0];
  EXPECT_EQ(first.CityId, 56);
  EXPECT_STREQ(first.ProvinceName, "黑龙江");
  EXPECT_EQ(first.match, VDV_MATCH_CITY_NAME);
  EXPECT_EQ(first.has_place, 0);

  // What people type: the pinyin, whole or by its initials, in any case, as the command finds it.
  for (const char* typed : {"haerbin", "HAERBIN", "heb"}) {
    ASSERT_EQ(vdv_find(h.catalogue, typed, -1, &count), VDV_OK) << h.Message();
    ASSERT_GE(count, 1) << typed;
    EXPECT_EQ(Items(h.catalogue, 1)[0].CityId, 56) << typed;
  }

  // The handbook table holds no rows in a new catalogue.
  ASSERT_EQ(vdv_find(h.catalogue, "哈尔滨", VDV_SOURCE_HANDBOOK, &count), VDV_OK) << h.Message();
  EXPECT_EQ(count, 0);

  ASSERT_EQ(vdv_nearest(h.catalogue, 45.75, 126.7667, 3, VDV_SOURCE_DESIGN_CODE, &count), VDV_OK) << h.Message();
  ASSERT_EQ(count, 3);
  const std::vector<vdv_place> near = Items(h.catalogue, count);
  EXPECT_EQ(near[0].CityId, 56);
  EXPECT_EQ(near[0].has_place, 1);
  EXPECT_NEAR(near[0].distance_km, 0.0, 1e-6);
  EXPECT_NEAR(near[0].latitude_deg, 45.75, 1e-9);
  EXPECT_LE(near[1].distance_km, near[2].distance_km);
  EXPECT_GT(near[1].distance_km, 0.0);

  vdv_place beyond;
  beyond.struct_size = sizeof beyond;
  EXPECT_EQ(vdv_item(h.catalogue, 3, &beyond), VDV_INVALID_ARGUMENT);
  EXPECT_EQ(h.Message(), "the item 3 is not in the list of 3");
}

// Records on a catalogue of our own, on each engine, where a cell is NULL or holds 0.
class CatalogueC : public vdv_test::BackendTest {
 protected:
  void SetUp() override {
    vdv_test::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const long long country = Db().AddCountry("中国");
    const long long province = Db().AddProvince(country, "广东");
    m_cityId = Db().AddCity(province, "广州");
    // Table units: hPa and percent. The wind speed is a stored 0, not a missing one.
    Db().AddWeather(m_cityId, {{"XjDqy", 1004.0}, {"ZlYPjXdSd", 72.0}, {"XjSwPjFs", 0.0}, {"DistrictCode", 5}});
    ASSERT_TRUE(Db().AllowEmptyCells(vdv_test::TempDatabase::WeatherTable()));
    ASSERT_TRUE(Db().Exec("update " + vdv_test::TempDatabase::WeatherTable() +
                          " set DjDqy=NULL, DjSwPjFs=NULL, JD=NULL, WD=NULL where CId=" + std::to_string(m_cityId)));
    CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
  }
  std::string Uri() { return Db().Uri(); }

  long long m_cityId = 0;
};
VDV_INSTANTIATE_BACKENDS(CatalogueC);

TEST_P(CatalogueC, TheFlagsComeFromTheStoredRowSoAStoredZeroIsAValue) {
  Handle h(Uri().c_str());
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  vdv_record record = NewRecord();
  ASSERT_EQ(vdv_city_by_id(h.catalogue, m_cityId, VDV_SOURCE_DESIGN_CODE, &record), VDV_OK) << h.Message();
  EXPECT_EQ(record.XjSwPjFs.has_value, 1);
  EXPECT_EQ(record.XjSwPjFs.value, 0.0);
  EXPECT_EQ(record.XjDqy.has_value, 1);
  EXPECT_EQ(record.XjDqy.value, 100400.0);
  EXPECT_NEAR(record.ZlYPjXdSd.value, 0.72, 1e-12);
  EXPECT_EQ(record.DistrictCode.value, 5.0);
  for (const char* missing : {"DjDqy", "DjSwPjFs", "JD", "WD"}) {
    EXPECT_EQ(Field(record, missing).has_value, 0) << missing;
    EXPECT_EQ(Field(record, missing).value, 0.0) << missing;
  }
}

TEST_P(CatalogueC, AnOlderHostsSmallerRecordIsFilledOnlyWithinItsSizeAndANewerOnesTailIsZeroed) {
  Handle h(Uri().c_str());
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  // An older header's record ended before DBMZLYPJWD: its last field, and the bytes after, are
  // the caller's.
  struct Older {
    unsigned char bytes[offsetof(vdv_record, DBMZLYPJWD)];
    unsigned char after[64];
  } older;
  std::memset(&older, 0xAB, sizeof older);
  const uint32_t olderSize = offsetof(vdv_record, DBMZLYPJWD);
  std::memcpy(older.bytes, &olderSize, sizeof olderSize);
  EXPECT_EQ(vdv_city_by_id(h.catalogue, m_cityId, VDV_SOURCE_DESIGN_CODE, reinterpret_cast<vdv_record*>(&older)),
            VDV_INVALID_ARGUMENT);
  EXPECT_NE(h.Message().find("struct_size is " + std::to_string(olderSize)), std::string::npos) << h.Message();

  // The smallest record accepted is today's; a newer host's is larger.
  struct Newer {
    vdv_record record;
    vdv_value fieldsOfANewerHeader[4];
    unsigned char after[16];
  } newer;
  std::memset(&newer, 0xAB, sizeof newer);
  newer.record.struct_size = offsetof(Newer, after);
  ASSERT_EQ(vdv_city_by_id(h.catalogue, m_cityId, VDV_SOURCE_DESIGN_CODE, &newer.record), VDV_OK) << h.Message();
  EXPECT_EQ(newer.record.struct_size, offsetof(Newer, after));
  EXPECT_EQ(newer.record.XjDqy.value, 100400.0);
  for (const vdv_value& unknown : newer.fieldsOfANewerHeader) {
    EXPECT_EQ(unknown.has_value, 0);
    EXPECT_EQ(unknown.value, 0.0);
  }
  for (unsigned char byte : newer.after) EXPECT_EQ(byte, 0xAB);
}

TEST_P(CatalogueC, ACityThatIsNotThereIsNotFoundAndSaysWhichLevelIsMissing) {
  Handle h(Uri().c_str());
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  struct Case {
    const char* country;
    const char* province;
    const char* city;
    const char* message;
  };
  const Case cases[] = {
      {"中国", "广东", "深圳", "no city of 中国/广东 is named \"深圳\""},
      {"中国", "广西", "广州", "no province of 中国 is named \"广西\""},
      {"China", "广东", "广州", "no country is named \"China\""},
  };
  for (const Case& c : cases) {
    vdv_record record = NewRecord();
    EXPECT_EQ(vdv_city_by_names(h.catalogue, c.country, c.province, c.city, 0, &record), VDV_NOT_FOUND) << c.city;
    EXPECT_EQ(h.Message(), c.message);
  }
  vdv_record record = NewRecord();
  EXPECT_EQ(vdv_city_by_id(h.catalogue, m_cityId + 100, 0, &record), VDV_NOT_FOUND);
  EXPECT_EQ(h.Message(), "no city has the id " + std::to_string(m_cityId + 100));
  // A later call that succeeds clears the message.
  EXPECT_EQ(vdv_city_by_id(h.catalogue, m_cityId, 0, &record), VDV_OK);
  EXPECT_EQ(h.Message(), "");
}

TEST_P(CatalogueC, ArgumentsThatCannotBeUsedAreRefusedWithAMessage) {
  Handle h(Uri().c_str());
  ASSERT_EQ(h.status, VDV_OK) << h.Message();
  vdv_record record = NewRecord();
  vdv_record unsized = NewRecord();
  unsized.struct_size = 0;
  int32_t count = 0;
  struct Case {
    const char* what;
    std::function<vdv_status()> call;
    const char* message;  // how the message starts
  };
  vdv_catalogue* c = h.catalogue;
  const long long id = m_cityId;
  const Case cases[] = {
      {"null record", [&] { return vdv_city_by_id(c, id, 0, nullptr); }, "the record to fill is NULL"},
      {"unsized record", [&] { return vdv_city_by_id(c, id, 0, &unsized); }, "the record's struct_size is 0, below"},
      {"source 2", [&] { return vdv_city_by_id(c, id, 2, &record); }, "the data source 2 is neither"},
      {"null name", [&] { return vdv_city_by_names(c, "中国", nullptr, "广州", 0, &record); }, "a name is NULL"},
      {"a line feed in a name", [&] { return vdv_city_by_names(c, "中国", "广东", "广\n州", 0, &record); },
       "the city's name holds a line feed (U+000A) at character 2"},
      {"a tab in a name to pick", [&] { return vdv_pick_by_names(c, "中\t国", "广东", "广州", 0, 0, &record); },
       "the country's name holds a tab (U+0009)"},
      // 广州 in GBK, as a host in that code page would pass it.
      {"a name in GBK", [&] { return vdv_city_by_names(c, "中国", "广东", "\xB9\xE3\xD6\xDD", 0, &record); },
       "the city's name is not UTF-8 text: the byte 0xB9 at byte 1 is not part of a UTF-8 character"},
      {"a name in GBK to pick", [&] { return vdv_pick_by_names(c, "中国", "\xB9\xE3\xB6\xAB", "广州", 0, 0, &record); },
       "the province's name is not UTF-8 text: the byte 0xB9 at byte 1"},
      {"a text to find in GBK", [&] { return vdv_find(c, "\xB9\xE3", -1, &count); },
       "the text to find is not UTF-8 text: the byte 0xB9 at byte 1"},
      {"empty text", [&] { return vdv_find(c, "", -1, &count); }, "the text to find is empty"},
      {"null text", [&] { return vdv_find(c, nullptr, -1, &count); }, "the text to find is empty"},
      {"find source", [&] { return vdv_find(c, "广", 5, &count); }, "the data source 5 is neither"},
      {"latitude", [&] { return vdv_nearest(c, 91.0, 0.0, 1, 0, &count); }, "the point is not on the globe"},
      {"NaN", [&] { return vdv_nearest(c, std::nan(""), 0.0, 1, 0, &count); }, "the point is not on the globe"},
      {"count", [&] { return vdv_nearest(c, 23.0, 113.0, 0, 0, &count); }, "the number of cities is 0, below 1"},
      {"null place", [&] { return vdv_item(c, 0, nullptr); }, "the place to fill is NULL"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(each.call(), VDV_INVALID_ARGUMENT) << each.what;
    EXPECT_EQ(h.Message().rfind(each.message, 0), 0u) << each.what << ": " << h.Message();
  }
  EXPECT_EQ(vdv_city_by_id(nullptr, 1, 0, &record), VDV_INVALID_ARGUMENT);
  EXPECT_STREQ(vdv_message(nullptr), "no catalogue handle (NULL)");
}

}  // namespace

namespace {

TEST(CatalogueOpening, ADatabaseThatCannotBeUsedGivesAHandleThatSaysWhy) {
  vdv_test::TempDatabase scratch;
  CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
  // Should a refusal below fail, the default database it opens instead is a scratch one.
  ScopedEnvironment data("XDG_DATA_HOME", scratch.Folder() + "/data");
  ScopedEnvironment noDb("VODIDUVOR_DB", std::nullopt);
  const std::string corrupt = scratch.Folder() + "/corrupt.db";
  std::ofstream(corrupt) << std::string(4096, 'x');
  struct Case {
    std::string uri;
    vdv_status status;
    std::string message;  // what the message holds
  };
  // A path without the scheme would make a new, empty catalogue of that name.
  const std::string bare = scratch.Folder() + "/typo.db";
  const Case cases[] = {
      {"sqlite:" + corrupt, VDV_DATABASE_ERROR, "file is not a database"},
      {"mysql://server/weather", VDV_INVALID_ARGUMENT, "mysql"},
      {"sqlite:", VDV_INVALID_ARGUMENT, ""},
      {bare, VDV_INVALID_ARGUMENT, "is not a database URI; use sqlite:PATH"},
      {"weather.db", VDV_INVALID_ARGUMENT, "(for a file: sqlite:weather.db)"},
      {"", VDV_INVALID_ARGUMENT, "the database URI is empty; pass NULL for the default database"},
      // 天气.db in GBK, as a host that passes the system's code page hands it in
      {"sqlite:" + scratch.Folder() + "/\xCC\xEC\xC6\xF8.db", VDV_INVALID_ARGUMENT,
       "the database URI is not UTF-8 text: the byte 0xCC at byte"},
  };
  for (const Case& c : cases) {
    Handle h(c.uri.c_str());
    EXPECT_EQ(h.status, c.status) << c.uri << ": " << h.Message();
    ASSERT_NE(h.catalogue, nullptr);
    EXPECT_NE(h.Message(), "") << c.uri;
    EXPECT_NE(h.Message().find(c.message), std::string::npos) << h.Message();
    // A handle that did not open refuses every call, and says so.
    vdv_record record = NewRecord();
    EXPECT_EQ(vdv_city_by_id(h.catalogue, 1, 0, &record), VDV_INVALID_ARGUMENT);
    EXPECT_EQ(h.Message(), "the catalogue is not open");
  }
  EXPECT_FALSE(std::filesystem::exists(bare));
  EXPECT_FALSE(std::filesystem::exists(scratch.Folder() + "/\xCC\xEC\xC6\xF8.db"));
  {
    // The default names the database by $VODIDUVOR_DB, which is held to the same rule.
    ScopedEnvironment slip("VODIDUVOR_DB", bare);
    Handle h(nullptr);
    EXPECT_EQ(h.status, VDV_INVALID_ARGUMENT) << h.Message();
    EXPECT_EQ(h.Message().rfind("$VODIDUVOR_DB: \"" + bare + "\" is not a database URI", 0), 0u) << h.Message();
    EXPECT_FALSE(std::filesystem::exists(bare));
  }
  // The file was left as it was.
  std::ifstream in(corrupt, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'x'));
  EXPECT_EQ(vdv_open("sqlite::memory:", nullptr), VDV_INVALID_ARGUMENT);
}

TEST(CatalogueOpening, HandlesOpenAtOnceShareTheOneConnectionSoTheyMustNameTheSameDatabase) {
  vdv_test::TempDatabase first;
  first.AddCountry("中国");
  CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
  const std::string other = "sqlite:" + first.Folder() + "/other.db";
  {
    Handle a(first.Uri().c_str());
    ASSERT_EQ(a.status, VDV_OK) << a.Message();
    Handle same(first.Uri().c_str());
    EXPECT_EQ(same.status, VDV_OK) << same.Message();
    Handle b(other.c_str());
    EXPECT_EQ(b.status, VDV_BUSY);
    EXPECT_NE(b.Message().find("another catalogue is open"), std::string::npos) << b.Message();
    int32_t count = 0;
    EXPECT_EQ(vdv_countries(same.catalogue, &count), VDV_OK);
    EXPECT_EQ(count, 1);
  }
  // Once every handle is closed another database may be opened.
  Handle b(other.c_str());
  ASSERT_EQ(b.status, VDV_OK) << b.Message();
  int32_t count = -1;
  EXPECT_EQ(vdv_countries(b.catalogue, &count), VDV_OK);
  EXPECT_EQ(count, 0);
}

TEST(CatalogueOpening, StatusNamesAndTheVersion) {
  EXPECT_STREQ(vdv_status_name(VDV_OK), "VDV_OK");
  EXPECT_STREQ(vdv_status_name(VDV_WRONG_THREAD), "VDV_WRONG_THREAD");
  EXPECT_STREQ(vdv_status_name(99), "VDV_UNKNOWN");
  EXPECT_STREQ(vdv_version(), VDV_EXPECTED_VERSION);
}

}  // namespace
