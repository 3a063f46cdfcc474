// Where a weather row comes from, on both engines: the national catalogue's rows say the code's
// edition, period and station; a user's write marks its row changed; the code's values can be
// restored from the shipped catalogue; an older catalogue learns which of its rows are the code's.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "ostrel/ADOTransaction.h"
#include "records/CityWeatherStore.h"
#include "records/CodeValues.h"
#include "records/NewCatalogue.h"
#include "records/WeatherProvenance.h"
#include "support/BackendTest.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

using vdv_test::TempDatabase;

class ProvenanceTest : public vdv_test::BackendTest {
 protected:
  static CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }
  static std::string Provenance() { return Settings()->GetProvenanceTableName().str(); }

  // The national catalogue, as a new default database gets it.
  void FillNational() {
    Ostrel::CADODatabase& db = *Settings()->GetUserDatabase();
    Ostrel::CADOTransaction transaction(db);
    ASSERT_TRUE(transaction.IsActive());
    CString notice, error;
    ASSERT_TRUE(Quelmor::FillNewCatalogue(db, "the test's database", notice, error)) << error.GetString();
    ASSERT_TRUE(transaction.Commit());
  }

  long CityId(const char* province, const char* city) {
    return static_cast<long>(Db().Integer("select c.Id from " + TempDatabase::CityTable() + " c join " +
                                              TempDatabase::ProvinceTable() + " p on p.Id=c.PId where p.Name=? and c.Name=?",
                                          {province, city}));
  }
  Quelmor::tagWeatherProvenance Origin(long cityId, int source = 0) {
    Quelmor::tagWeatherProvenance origin;
    EXPECT_EQ(Quelmor::ReadWeatherProvenance(cityId, source, origin), 1);
    return origin;
  }
  // The stored value in the table's units; NaN for no value.
  double Value(long cityId, const char* column) {
    const std::string where = "CId=" + std::to_string(cityId);
    if (Db().Count(TempDatabase::WeatherTable(), where + " and " + column + " is null") == 1) return std::nan("");
    return Db().Real("select " + std::string(column) + " from " + TempDatabase::WeatherTable() + " where " + where);
  }
};

TEST_P(ProvenanceTest, TheNationalCatalogueSaysTheCodesEditionPeriodAndStation) {
  FillNational();
  EXPECT_EQ(Db().Count(Provenance(), "Source=0 and Changed=0"), 294);
  const Quelmor::tagWeatherProvenance bazhou = Origin(CityId("河北", "廊坊（霸州）"));
  ASSERT_TRUE(bazhou.Known);
  EXPECT_EQ(bazhou.Title, "民用建筑供暖通风与空气调节设计规范");
  EXPECT_EQ(bazhou.Edition, "GB 50736-2012");
  EXPECT_EQ(bazhou.Period, "1971-2000");
  EXPECT_EQ(bazhou.StationId, 54518);
  EXPECT_EQ(bazhou.StationName, "霸州");
  EXPECT_FALSE(bazhou.Changed);
  EXPECT_EQ(bazhou.ChangedAt, "");
  // A shorter period is the station's own.
  EXPECT_EQ(Origin(CityId("上海", "上海")).Period, "1971-1998");
  EXPECT_EQ(Origin(CityId("上海", "上海")).StationName, "上海徐家汇");
  // The handbook table has none.
  EXPECT_FALSE(Origin(CityId("河北", "廊坊（霸州）"), 1).Known);

  const Quelmor::tagStationDetails* station = Quelmor::FindShippedStation(54518);
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->ElevationM, 9.0);
  EXPECT_EQ(station->ExtremeMinC, -21.5);
  EXPECT_EQ(station->MaxFrostDepthCm, 67.0);
  // Empty cells are no value: an elevation the transcription cannot have right.
  const Quelmor::tagStationDetails* cona = Quelmor::FindShippedStation("中国", "西藏", "山南地区（错那）");
  ASSERT_NE(cona, nullptr);
  EXPECT_FALSE(cona->ElevationM.has_value());
  EXPECT_EQ(Quelmor::ShippedStationDetails().size(), 294u);
}

// The editor's store (and every other of a user's writes through it) marks the row changed, with
// the time; restoring the code's values makes it the shipped row again.
TEST_P(ProvenanceTest, AUsersWriteIsMarkedAndTheCodesValuesComeBack) {
  FillNational();
  const long bazhou = CityId("河北", "廊坊（霸州）");
  const double wetBulb = Value(bazhou, "XjKtSwSqWd");
  CVODiduvor weather;
  Quelmor::WeatherRowState state;
  bool found = false;
  ASSERT_TRUE(weather.ReadRowOfCity(bazhou, 0, state, found));
  ASSERT_TRUE(found);
  weather.XjKtSwGqWd = 36.0;
  weather.XjSwPjFs = 2.5;  // a value the code does not give
  Quelmor::CityWeatherStoreOptions how;
  how.locations = Quelmor::CityWeatherStoreOptions::Locations::None;
  how.writtenColumns = ~state.missing | Quelmor::WeatherColumnSet().set(Quelmor::WeatherColumnIndex(*Quelmor::FindWeatherColumn("XjSwPjFs")));
  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  city.ID = static_cast<int>(bazhou);
  ASSERT_TRUE(Quelmor::StoreCityWeather(country, province, city, weather, how).Succeeded());
  const Quelmor::tagWeatherProvenance changed = Origin(bazhou);
  EXPECT_TRUE(changed.Changed);
  EXPECT_EQ(changed.ChangedAt.GetLength(), 20) << changed.ChangedAt.GetString();
  EXPECT_EQ(changed.StationId, 54518) << "the station is still the row's";
  EXPECT_DOUBLE_EQ(Value(bazhou, "XjKtSwGqWd"), 36.0);

  const Quelmor::tagCodeValuesOutcome restored = Quelmor::RestoreCodeValues(bazhou);
  ASSERT_TRUE(restored.restored) << restored.message.GetString();
  EXPECT_EQ(restored.message, "中国/河北/廊坊（霸州）: the design-code row holds the values of GB 50736-2012 again "
                              "(station 54518 霸州, 1971-2000)");
  EXPECT_DOUBLE_EQ(Value(bazhou, "XjKtSwGqWd"), 34.4);
  EXPECT_DOUBLE_EQ(Value(bazhou, "XjKtSwSqWd"), wetBulb);
  EXPECT_TRUE(std::isnan(Value(bazhou, "XjSwPjFs"))) << "the code gives no wind speed";
  const Quelmor::tagWeatherProvenance back = Origin(bazhou);
  EXPECT_FALSE(back.Changed);
  EXPECT_EQ(back.ChangedAt, "");
  EXPECT_EQ(back.Edition, "GB 50736-2012");
  EXPECT_EQ(Db().Count(Provenance(), "CId=" + std::to_string(bazhou)), 1);
}

TEST_P(ProvenanceTest, ACityThatIsNoStationHasNoCodeValuesToRestore) {
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("德国"), "巴伐利亚"), "慕尼黑");
  Db().AddWeather(city, {{"DjDqy", 955.0}});
  const Quelmor::tagCodeValuesOutcome outcome = Quelmor::RestoreCodeValues(static_cast<long>(city));
  EXPECT_FALSE(outcome.restored);
  EXPECT_EQ(outcome.message,
            "德国/巴伐利亚/慕尼黑 is not a station of the national design code GB 50736-2012: there are no code values to restore");
  EXPECT_EQ(outcome.userMessage,
            "城市 [德国/巴伐利亚/慕尼黑] 不是《民用建筑供暖通风与空气调节设计规范》（GB 50736-2012）的气象台站，没有可恢复的规范值！");
  EXPECT_DOUBLE_EQ(Value(static_cast<long>(city), "DjDqy"), 955.0);
  EXPECT_EQ(Db().Count(Provenance()), 0);
}

// A catalogue of an older version gets the provenance table from its first writer, which gives the
// rows holding exactly the code's values the code's provenance, and leaves the others unknown.
TEST_P(ProvenanceTest, AnOlderCatalogueLearnsWhichRowsAreTheCodes) {
  const Quelmor::tagStationDetails* station = Quelmor::FindShippedStation(54518);
  ASSERT_NE(station, nullptr);
  const Quelmor::WeatherCsvRow* code = Quelmor::FindShippedCodeRow(*station);
  ASSERT_NE(code, nullptr);
  const long long hebei = Db().AddProvince(Db().AddCountry("中国"), "河北");
  const long long bazhou = Db().AddCity(hebei, "廊坊（霸州）");
  const long long shijiazhuang = Db().AddCity(hebei, "石家庄");
  std::map<std::string, double> columns;
  for (const Quelmor::WeatherCsvValue& value : code->values) columns[value.column->name] = value.tableValue;
  Db().AddWeather(bazhou, columns);
  Db().AddWeather(shijiazhuang, {{"XjKtSwGqWd", 35.1}});  // not the code's row
  Settings()->CloseDatabase();
  ASSERT_TRUE(Db().Exec("drop table " + Provenance()));

  ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
  EXPECT_EQ(Db().Count(Provenance()), 1);
  EXPECT_EQ(Origin(static_cast<long>(bazhou)).StationId, 54518);
  EXPECT_FALSE(Origin(static_cast<long>(shijiazhuang)).Known);
}

VDV_INSTANTIATE_BACKENDS(ProvenanceTest);

}  // namespace
