// The weather record: row mapping with its units, existence test, writes by data source, and
// the handbook row found by city id.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "records/VODiduvor.h"
#include "support/BackendTest.h"

using Quelmor::DBS_EXIST;
using Quelmor::DBS_NOT_EXIST;

namespace {

// One weather column: its field, and the factor from the record's value to the stored one.
struct WeatherColumn {
  const char* column;
  double CVODiduvorData::*realField;  // null for the integer columns
  int CVODiduvorData::*intField;
  double storedPerRecord;
};

const std::vector<WeatherColumn>& AllColumns() {
  using D = CVODiduvorData;
  static const std::vector<WeatherColumn> columns = {
      {"DistrictCode", nullptr, &D::DistrictCode, 1.0}, {"WD", &D::WD, nullptr, 1.0},
      {"JD", &D::JD, nullptr, 1.0},                     {"DjDqy", &D::DjDqy, nullptr, 0.01},
      {"XjDqy", &D::XjDqy, nullptr, 0.01},              {"DjCnSwGqWd", &D::DjCnSwGqWd, nullptr, 1.0},
      {"DjKtSwGqWd", &D::DjKtSwGqWd, nullptr, 1.0},     {"XjKtSwGqWd", &D::XjKtSwGqWd, nullptr, 1.0},
      {"XjKtRPjWd", &D::XjKtRPjWd, nullptr, 1.0},       {"XjJsRJC", &D::XjJsRJC, nullptr, 1.0},
      {"XjKtSwSqWd", &D::XjKtSwSqWd, nullptr, 1.0},     {"ZlYPjXdSd", &D::ZlYPjXdSd, nullptr, 100.0},
      {"ZRYPjXdSd", &D::ZRYPjXdSd, nullptr, 100.0},     {"DjSwZdFxPjFs", &D::DjSwZdFxPjFs, nullptr, 1.0},
      {"XjSwPjFs", &D::XjSwPjFs, nullptr, 1.0},         {"XjKtDqTmDDj", nullptr, &D::XjKtDqTmDDj, 1.0},
      {"XjTfSwGqWd", &D::XjTfSwGqWd, nullptr, 1.0},     {"XjTfSwXdSd", &D::XjTfSwXdSd, nullptr, 100.0},
      {"DjTfSwGqWd", &D::DjTfSwGqWd, nullptr, 1.0},     {"DjKtSwXdSd", &D::DjKtSwXdSd, nullptr, 100.0},
      {"DjSwPjFs", &D::DjSwPjFs, nullptr, 1.0},         {"DjLfStCxXz_N", &D::DjLfStCxXz_N, nullptr, 1.0},
      {"DjLfStCxXz_NE", &D::DjLfStCxXz_NE, nullptr, 1.0}, {"DjLfStCxXz_E", &D::DjLfStCxXz_E, nullptr, 1.0},
      {"DjLfStCxXz_SE", &D::DjLfStCxXz_SE, nullptr, 1.0}, {"DjLfStCxXz_S", &D::DjLfStCxXz_S, nullptr, 1.0},
      {"DjLfStCxXz_SW", &D::DjLfStCxXz_SW, nullptr, 1.0}, {"DjLfStCxXz_W", &D::DjLfStCxXz_W, nullptr, 1.0},
      {"DjLfStCxXz_NW", &D::DjLfStCxXz_NW, nullptr, 1.0}, {"DBMNPJWD", &D::DBMNPJWD, nullptr, 1.0},
      {"DBMZRYPJWD", &D::DBMZRYPJWD, nullptr, 1.0},     {"DBMZLYPJWD", &D::DBMZLYPJWD, nullptr, 1.0},
  };
  return columns;
}

// A record whose every parameter differs from every other, in the record's units.
CVODiduvor DistinctRecord(long cityId, double shift = 0.0) {
  CVODiduvor r;
  r.CId = cityId;
  double value = 1.25 + shift;
  for (const WeatherColumn& c : AllColumns()) {
    if (c.intField) {
      r.*c.intField = c.column == std::string("DistrictCode") ? 4 : 3;
    } else {
      r.*c.realField = value / c.storedPerRecord;  // stored as value
      value += 1.5;
    }
  }
  return r;
}

void ExpectNear(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

class WeatherRecordTest : public vdv_test::BackendTest {
 protected:
  long NewCity(const std::string& name) {
    if (!m_province) m_province = Db().AddProvince(Db().AddCountry("中国"), "广东");
    return static_cast<long>(Db().AddCity(m_province, name));
  }

  // The stored value of a column in a weather row.
  double Stored(bool handbook, long long rowId, const char* column) {
    return Db().Real(std::string("select ") + column + " from " +
                     (handbook ? Db().WeatherNewTable() : Db().WeatherTable()) + " where ID=" + std::to_string(rowId));
  }

  long long m_province = 0;

  CVODiduvor ReadRow(bool handbook, long long rowId) {
    CVODiduvor r;
    Ostrel::CADORecordset rs;
    EXPECT_TRUE(r.ExecSql(CString("select * from " + (handbook ? Db().WeatherNewTable() : Db().WeatherTable()) +
                                  " where ID=?"),
                          {rowId}, &rs));
    EXPECT_EQ(r.MakeObjectFromRS(rs), 1);
    return r;
  }
};

TEST_P(WeatherRecordTest, StoredUnitsConvertToPascalsAndFractionsWhenRead) {
  struct Case {
    const char* column;
    double stored;
    double CVODiduvorData::*field;
    double inRecord;
  };
  const Case cases[] = {
      {"DjDqy", 1013.25, &CVODiduvorData::DjDqy, 101325.0},
      {"XjDqy", 998.6, &CVODiduvorData::XjDqy, 99860.0},
      {"ZlYPjXdSd", 45.0, &CVODiduvorData::ZlYPjXdSd, 0.45},
      {"ZRYPjXdSd", 83.0, &CVODiduvorData::ZRYPjXdSd, 0.83},
      {"XjTfSwXdSd", 65.0, &CVODiduvorData::XjTfSwXdSd, 0.65},
      {"DjKtSwXdSd", 75.0, &CVODiduvorData::DjKtSwXdSd, 0.75},
      {"XjKtSwGqWd", 33.5, &CVODiduvorData::XjKtSwGqWd, 33.5},
      {"JD", -116.41, &CVODiduvorData::JD, -116.41},
  };
  std::map<std::string, double> columns;
  for (const Case& c : cases) columns[c.column] = c.stored;
  const long city = NewCity("北京");
  const long long row = Db().AddWeather(city, columns);
  CVODiduvor r = ReadRow(false, row);
  EXPECT_EQ(r.ID, row);
  EXPECT_EQ(r.CId, city);
  for (const Case& c : cases) ExpectNear(r.*c.field, c.inRecord, c.column);
}

// A column without a value reads as the record's default (climate zone 1, not 0), and the read
// with a state names it; WriteColumns writes only the columns given, and the cleared ones as no
// value, in both tables.
TEST_P(WeatherRecordTest, ColumnsWithoutAValueReadAsDefaultsAndWriteColumnsLeavesTheOthers) {
  using Quelmor::FindWeatherColumn;
  using Quelmor::WeatherColumnIndex;
  const long city = NewCity("韶关");
  for (bool handbook : {false, true}) {
    SCOPED_TRACE(handbook ? "handbook" : "design code");
    const int source = handbook ? 1 : 0;
    CVODiduvor first;
    first.CId = city;
    first.XjDqy = 100430.0;  // Pa
    first.DjLfStCxXz_N = 0.25;
    Quelmor::WeatherColumnSet given;
    given.set(WeatherColumnIndex(*FindWeatherColumn("XjDqy")));
    ASSERT_EQ(first.WriteColumns(given, false, nullptr, source), 1);  // a new row with XjDqy alone
    ASSERT_GE(first.ID, 1);
    const std::string table = handbook ? Db().WeatherNewTable() : Db().WeatherTable();
    EXPECT_EQ(Db().Count(table, "CId=" + std::to_string(city) + " and DistrictCode is null and DjLfStCxXz_N is null"), 1);
    ExpectNear(Stored(handbook, first.ID, "XjDqy"), 1004.3, "XjDqy");

    CVODiduvor read;
    read.DistrictCode = 5;
    read.DjDqy = 7.0;
    Quelmor::WeatherRowState state;
    bool found = false;
    ASSERT_EQ(read.ReadRowOfCity(city, source, state, found), 1);
    ASSERT_TRUE(found);
    EXPECT_TRUE(state.Readable());
    EXPECT_EQ(read.DistrictCode, CVODiduvorData::kDistrictSevereColdA);
    EXPECT_EQ(read.DjDqy, 0.0);
    ExpectNear(read.XjDqy, 100430.0, "XjDqy read");
    EXPECT_EQ(state.missing.count(), 31u);
    EXPECT_FALSE(state.missing.test(WeatherColumnIndex(*FindWeatherColumn("XjDqy"))));
    // The plain read of the Parts gives the same values.
    const CVODiduvor plain = ReadRow(handbook, first.ID);
    EXPECT_EQ(plain.DistrictCode, CVODiduvorData::kDistrictSevereColdA);

    // An update of DjDqy alone keeps XjDqy and leaves the others without a value.
    CVODiduvor second = read;
    second.XjDqy = 1.0;
    second.DjDqy = 102040.0;
    Quelmor::WeatherColumnSet winter;
    winter.set(WeatherColumnIndex(*FindWeatherColumn("DjDqy")));
    ASSERT_EQ(second.WriteColumns(winter, true, nullptr, source), 1);
    ExpectNear(Stored(handbook, first.ID, "XjDqy"), 1004.3, "XjDqy kept");
    ExpectNear(Stored(handbook, first.ID, "DjDqy"), 1020.4, "DjDqy written");
    EXPECT_EQ(Db().Count(table, "CId=" + std::to_string(city)), 1);
    EXPECT_EQ(Db().Count(table, "CId=" + std::to_string(city) + " and DistrictCode is null"), 1);
    // A cleared column is written as no value, whatever the record holds there.
    ASSERT_EQ(second.WriteColumns(Quelmor::WeatherColumnSet{}, true, nullptr, source, given), 1);
    EXPECT_EQ(Db().Count(table, "CId=" + std::to_string(city) + " and XjDqy is null"), 1);
    ExpectNear(Stored(handbook, first.ID, "DjDqy"), 1020.4, "DjDqy kept");
    // Without a row: found is false and the record is left alone.
    CVODiduvor none;
    none.DjDqy = 3.0;
    ASSERT_EQ(none.ReadRowOfCity(NewCity(handbook ? "无行乙" : "无行甲"), source, state, found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(none.DjDqy, 3.0);
  }
}

TEST_P(WeatherRecordTest, EveryColumnIsWrittenInTableUnitsAndReadBack) {
  const long city = NewCity("上海");
  CVODiduvor written = DistinctRecord(city);
  written.XjTfSwXdSd = 0.65;
  written.DjDqy = 101325.0;
  const CVODiduvor before = written;
  ASSERT_EQ(written.InsertData(nullptr, 0), 1);
  ASSERT_GE(written.ID, 1);

  ExpectNear(Stored(false, written.ID, "XjTfSwXdSd"), 65.0, "XjTfSwXdSd stored in percent");
  ExpectNear(Stored(false, written.ID, "DjDqy"), 1013.25, "DjDqy stored in hPa");
  EXPECT_EQ(Db().Integer("select CId from " + Db().WeatherTable() + " where ID=" + std::to_string(written.ID)), city);
  for (const WeatherColumn& c : AllColumns()) {
    const double inRecord = c.intField ? before.*c.intField : before.*c.realField;
    ExpectNear(Stored(false, written.ID, c.column), inRecord * c.storedPerRecord, c.column);
  }

  // The write leaves the record's own values alone.
  for (const WeatherColumn& c : AllColumns()) {
    if (c.realField) {
      EXPECT_EQ(written.*c.realField, before.*c.realField) << c.column;
    }
  }

  CVODiduvor read = ReadRow(false, written.ID);
  for (const WeatherColumn& c : AllColumns()) {
    if (c.intField) {
      EXPECT_EQ(read.*c.intField, before.*c.intField) << c.column;
    } else {
      ExpectNear(read.*c.realField, before.*c.realField, c.column);
    }
  }
}

TEST_P(WeatherRecordTest, WritingTwiceStoresTheSameValues) {
  const long city = NewCity("天津");
  CVODiduvor r = DistinctRecord(city);
  ASSERT_EQ(r.InsertData(nullptr, 0), 1);
  std::vector<double> first;
  for (const WeatherColumn& c : AllColumns()) first.push_back(Stored(false, r.ID, c.column));
  ASSERT_EQ(r.UpdateData(r.ID, nullptr, 0), 1);
  ASSERT_EQ(r.UpdateData(r.ID, nullptr, 0), 1);
  for (std::size_t i = 0; i < AllColumns().size(); ++i)
    EXPECT_EQ(Stored(false, r.ID, AllColumns()[i].column), first[i]) << AllColumns()[i].column;
  EXPECT_EQ(Db().Count(Db().WeatherTable()), 1);
}

TEST_P(WeatherRecordTest, IsExistLooksOnlyAtTheDesignCodeTable) {
  struct Case {
    const char* label;
    int designRows;
    int handbookRows;
    Quelmor::DBStatusCode expected;
    bool takesId;
  };
  const Case cases[] = {
      {"no row", 0, 0, DBS_NOT_EXIST, false},
      {"one row", 1, 0, DBS_EXIST, true},
      {"two rows", 2, 0, DBS_EXIST, false},
      {"handbook row only", 0, 1, DBS_NOT_EXIST, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const long city = NewCity(c.label);
    long long lastDesignRow = 0;
    for (int i = 0; i < c.designRows; ++i) lastDesignRow = Db().AddWeather(city);
    for (int i = 0; i < c.handbookRows; ++i) Db().AddWeather(city, {}, true);
    CVODiduvor r;
    r.CId = city;
    r.ID = -7;
    EXPECT_EQ(r.IsExist(nullptr), c.expected);
    EXPECT_EQ(r.ID, c.takesId ? lastDesignRow : -7);
  }
}

TEST_P(WeatherRecordTest, UpdateByIdOfTheDesignCodeTableAndItsMissingRow) {
  const long city = NewCity("重庆");
  const long long row = Db().AddWeather(city, {{"DjDqy", 990.0}});
  CVODiduvor r;
  r.CId = city;
  r.DjDqy = 100000.0;
  EXPECT_EQ(r.UpdateData(row, nullptr, 0), 1);
  ExpectNear(Stored(false, row, "DjDqy"), 1000.0, "DjDqy");

  EXPECT_EQ(r.UpdateData(row + 100, nullptr, 0), 0);
  EXPECT_EQ(Db().Count(Db().WeatherTable()), 1);
}

// The handbook table's row ids differ from the design-code table's: city B's handbook row has
// the id that city A's design-code row has. Saving A with the handbook source must land on A's
// own handbook row.
TEST_P(WeatherRecordTest, AHandbookSaveLandsOnTheCitysOwnRowWhateverTheRowIds) {
  const long cityA = NewCity("南京");
  const long cityB = NewCity("杭州");
  const long long designA = Db().AddWeather(cityA, {{"DjDqy", 1000.0}});
  const long long handbookB = Db().AddWeather(cityB, {{"DjDqy", 1111.0}}, true);
  const long long handbookA = Db().AddWeather(cityA, {{"DjDqy", 1000.0}}, true);
  ASSERT_EQ(designA, handbookB);  // the situation that used to misdirect the write
  ASSERT_NE(designA, handbookA);

  for (int source : {1, 5}) {
    SCOPED_TRACE(source);
    CVODiduvor save;
    save.CId = cityA;
    save.DjDqy = 102000.0 + source;
    ASSERT_EQ(save.IsExist(nullptr), DBS_EXIST);
    ASSERT_EQ(save.ID, designA);
    EXPECT_EQ(save.UpdateData(save.ID, nullptr, source), 1);

    ExpectNear(Stored(true, handbookA, "DjDqy"), 1020.0 + source * 0.01, "A's handbook row");
    ExpectNear(Stored(true, handbookB, "DjDqy"), 1111.0, "B's handbook row is untouched");
    EXPECT_EQ(Db().Integer("select CId from " + Db().WeatherNewTable() + " where ID=" + std::to_string(handbookB)),
              cityB);
    ExpectNear(Stored(false, designA, "DjDqy"), 1000.0, "the design-code row is untouched");
    EXPECT_EQ(Db().Count(Db().WeatherNewTable()), 2);
  }
}

TEST_P(WeatherRecordTest, ACityWithoutAHandbookRowGetsExactlyOneOverRepeatedSaves) {
  struct Case {
    const char* label;
    bool hasDesignRow;
  };
  for (const Case& c : {Case{"with a design-code row", true}, Case{"handbook only", false}}) {
    SCOPED_TRACE(c.label);
    const long city = NewCity(c.label);
    if (c.hasDesignRow) Db().AddWeather(city);
    Db().AddWeather(NewCity(std::string(c.label) + " 邻"), {}, true);  // another city's handbook row
    const long long handbookBefore = Db().Count(Db().WeatherNewTable());

    for (int save = 0; save < 3; ++save) {
      // The editor's save sequence.
      CVODiduvor r;
      r.CId = city;
      r.XjDqy = 99000.0 + save;
      if (r.IsExist(nullptr) == DBS_EXIST) {
        EXPECT_EQ(r.UpdateData(r.ID, nullptr, 1), 1);
      } else {
        EXPECT_EQ(r.InsertData(nullptr, 1), 1);
        EXPECT_EQ(r.ID, Db().Integer("select ID from " + Db().WeatherNewTable() + " where CId=" + std::to_string(city)));
      }
      EXPECT_EQ(Db().Count(Db().WeatherNewTable(), "CId=" + std::to_string(city)), 1);
      EXPECT_NEAR(Db().Real("select XjDqy from " + Db().WeatherNewTable() + " where CId=" + std::to_string(city)),
                  990.0 + save * 0.01, 1e-9);
    }
    EXPECT_EQ(Db().Count(Db().WeatherNewTable()), handbookBefore + 1);
    EXPECT_EQ(Db().Count(Db().WeatherTable(), "CId=" + std::to_string(city)), c.hasDesignRow ? 1 : 0);
  }
}

TEST_P(WeatherRecordTest, HandbookWritesNeedACityId) {
  Db().AddWeather(NewCity("某"), {}, true);
  for (long cityId : {0L, -4L}) {
    CVODiduvor r;
    r.CId = cityId;
    EXPECT_EQ(r.UpdateData(1, nullptr, 1), 0);
    EXPECT_EQ(r.InsertData(nullptr, 1), 0);
  }
  EXPECT_EQ(Db().Count(Db().WeatherNewTable()), 1);
  EXPECT_EQ(Db().Count(Db().WeatherNewTable(), "CId<1"), 0);
}

TEST_P(WeatherRecordTest, ReadingARowLeavesTheNamesAndTheDataSource) {
  const long city = NewCity("武汉");
  const long long row = Db().AddWeather(city, {{"WD", 30.5}});
  CVODiduvor r;
  r.CountryName = "中国";
  r.ProvinceName = "湖北";
  r.CityName = "武汉";
  r.DataSource = 1;
  Ostrel::CADORecordset rs;
  ASSERT_TRUE(r.ExecSql(CString("select * from " + Db().WeatherTable() + " where ID=?"), {row}, &rs));
  ASSERT_EQ(r.MakeObjectFromRS(rs), 1);
  EXPECT_DOUBLE_EQ(r.WD, 30.5);
  EXPECT_EQ(r.CountryName, "中国");
  EXPECT_EQ(r.ProvinceName, "湖北");
  EXPECT_EQ(r.CityName, "武汉");
  EXPECT_EQ(r.DataSource, 1);
}

TEST_P(WeatherRecordTest, DefaultsInitCopiesAndTheStaticOperation) {
  CVODiduvor fresh;
  EXPECT_EQ(fresh.DataSource, 0);
  EXPECT_EQ(fresh.DistrictCode, 1);
  EXPECT_EQ(fresh.CId, 0);
  EXPECT_LT(fresh.ID, 1);
  for (const WeatherColumn& c : AllColumns()) {
    if (c.realField) {
      EXPECT_EQ(fresh.*c.realField, 0.0) << c.column;
    }
  }

  CVODiduvor full = DistinctRecord(12);
  full.ID = 5;
  full.RecordFlag = 6;
  full.ErrorText = "x";
  full.CityName = "成都";
  full.DataSource = 1;
  CVODiduvor copy(full);
  CVODiduvor assigned;
  assigned = full;
  for (const CVODiduvor* r : {&copy, &assigned}) {
    EXPECT_EQ(r->ID, 5);
    EXPECT_EQ(r->RecordFlag, 6);
    EXPECT_EQ(r->ErrorText, "x");
    EXPECT_EQ(r->CId, 12);
    EXPECT_EQ(r->CityName, "成都");
    EXPECT_EQ(r->DataSource, 1);
    for (const WeatherColumn& c : AllColumns()) {
      if (c.realField) {
        EXPECT_EQ(r->*c.realField, full.*c.realField) << c.column;
      }
    }
  }

  full.Init();
  EXPECT_LT(full.ID, 1);
  EXPECT_EQ(full.CId, 0);
  EXPECT_EQ(full.DataSource, 0);
  EXPECT_TRUE(full.CityName.IsEmpty());
  for (const WeatherColumn& c : AllColumns()) {
    if (c.realField) {
      EXPECT_EQ(full.*c.realField, 0.0) << c.column;
    }
  }

  Db().AddWeather(NewCity("西安"));
  CVODiduvor::UpdateWeatherTableData(nullptr, nullptr);
  CVODiduvor::UpdateWeatherTableData(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase(), nullptr);
  EXPECT_EQ(Db().Count(Db().WeatherTable()), 1);
  EXPECT_EQ(Db().Count(Db().WeatherNewTable()), 0);
}

TEST_P(WeatherRecordTest, TheTwoTablesAreNamedByTheSettings) {
  CVODiduvor r;
  EXPECT_EQ(r.GetTableName(), CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherTableName());
  EXPECT_EQ(r.GetNewTableName(), CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherNewTableName());
  EXPECT_NE(r.GetTableName(), r.GetNewTableName());
}

VDV_INSTANTIATE_BACKENDS(WeatherRecordTest);

}  // namespace
