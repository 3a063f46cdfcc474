// A station's design days into the catalogue, on both engines: the rows it adds or updates in the
// table of the data source, in the table's units; what it keeps; and that a bad file, a value no
// station has or a write the database refuses leaves every table as it was.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "records/DesignDayImport.h"
#include "records/DesignDayText.h"
#include "support/BackendTest.h"

namespace {

using Quelmor::DesignDayImportOptions;
using Quelmor::DesignDayImportResult;
using vdv_test::TempDatabase;

class DesignDayImportTest : public vdv_test::BackendTest {
 protected:
  bool Import(const std::string& path, DesignDayImportResult& result, const DesignDayImportOptions& how = {}) {
    return Quelmor::ImportDesignDays(path, how, result);
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = Db().Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Every row of the five tables, as text, to compare before and after.
  std::string Everything() {
    std::string all;
    for (const std::string& table : {TempDatabase::CountryTable(), TempDatabase::ProvinceTable(), TempDatabase::CityTable(),
                                     TempDatabase::WeatherTable(), TempDatabase::WeatherNewTable()}) {
      for (const auto& row : Db().Rows("select * from " + table + " order by 1")) {
        for (const auto& cell : row) all += cell.value_or("NULL") + ",";
        all += "\n";
      }
      all += "--\n";
    }
    return all;
  }
  long long CityId(const std::string& country, const std::string& province, const std::string& city) {
    return Db().Integer("select ci.Id from " + TempDatabase::CityTable() + " ci join " + TempDatabase::ProvinceTable() +
                            " p on p.Id = ci.PId join " + TempDatabase::CountryTable() +
                            " co on co.Id = p.CId where co.Name = ? and p.Name = ? and ci.Name = ?",
                        {country, province, city});
  }
};

TEST_P(DesignDayImportTest, AddsTheStationWithItsRowInTheTablesUnits) {
  DesignDayImportResult result;
  ASSERT_TRUE(Import(ddytest::Fixture("chicago-ohare.ddy"), result)) << result.errorText;
  EXPECT_TRUE(result.cityAdded);
  EXPECT_FALSE(result.rowUpdated);
  EXPECT_EQ(result.countryName, "USA");
  const long long city = CityId("USA", "IL", "Chicago Ohare Intl Ap");
  ASSERT_GT(city, 0);
  EXPECT_EQ(result.cityId, city);

  const std::string row = "select %s from " + TempDatabase::WeatherTable() + " where CId=" + std::to_string(city);
  auto column = [&](const char* name) {
    std::string sql = row;
    sql.replace(sql.find("%s"), 2, name);
    return Db().Real(sql);
  };
  EXPECT_NEAR(column("XjDqy"), 989.34, 1e-9);  // 98934 Pa as hPa
  EXPECT_NEAR(column("DjDqy"), 989.34, 1e-9);
  EXPECT_NEAR(column("JD"), -87.92, 1e-12);  // degrees, west negative
  EXPECT_NEAR(column("WD"), 41.98, 1e-12);
  // The interpolation at 50 unmet hours, at the days' 0.1 °C: 32.8161 and 24.7869.
  EXPECT_DOUBLE_EQ(column("XjKtSwGqWd"), 32.8);
  EXPECT_DOUBLE_EQ(column("XjKtSwSqWd"), 24.8);
  EXPECT_NEAR(column("DjCnSwGqWd"), -16.6, 1e-12);
  EXPECT_NEAR(column("DjKtSwGqWd"), -20.0, 1e-12);
  EXPECT_NEAR(column("XjSwPjFs"), 5.2, 1e-12);
  EXPECT_NEAR(column("DjSwPjFs"), 4.9, 1e-12);
  EXPECT_NEAR(column("XjJsRJC"), 10.5, 1e-12);
  EXPECT_EQ(Db().Count(TempDatabase::WeatherNewTable()), 0);
  // What the file cannot give holds no value, not 0.
  const auto rest = Db().Rows("select DistrictCode, XjKtRPjWd, DjTfSwGqWd, DjLfStCxXz_N from " + TempDatabase::WeatherTable() +
                              " where CId=" + std::to_string(city));
  ASSERT_EQ(rest.size(), 1u);
  for (const auto& cell : rest[0]) EXPECT_FALSE(cell.has_value()) << *cell;
  EXPECT_EQ(result.conditions.missing.size(), 21u);
}

TEST_P(DesignDayImportTest, ASecondImportUpdatesTheRowAndKeepsWhatTheFileDoesNotGive) {
  const long long country = Db().AddCountry("USA");
  const long long province = Db().AddProvince(country, "IL");
  const long long city = Db().AddCity(province, "Chicago Ohare Intl Ap");
  Db().AddWeather(city, {{"XjDqy", 1000.0}, {"DjTfSwGqWd", -5.7}, {"XjKtRPjWd", 29.6}});

  DesignDayImportResult result;
  ASSERT_TRUE(Import(ddytest::Fixture("chicago-ohare.epw"), result)) << result.errorText;
  EXPECT_FALSE(result.cityAdded);
  EXPECT_TRUE(result.rowUpdated);
  EXPECT_EQ(result.cityId, city);
  const std::string where = " from " + TempDatabase::WeatherTable() + " where CId=" + std::to_string(city);
  EXPECT_EQ(Db().Count(TempDatabase::WeatherTable()), 1);
  EXPECT_NEAR(Db().Real("select XjDqy" + where), 989.34, 1e-9);  // the standard atmosphere at 201 m, to the pascal
  EXPECT_NEAR(Db().Real("select DjTfSwGqWd" + where), -5.7, 1e-12);
  EXPECT_NEAR(Db().Real("select XjKtRPjWd" + where), 29.6, 1e-12);
}

TEST_P(DesignDayImportTest, TheHandbookTableAndNamesGivenByTheCaller) {
  DesignDayImportOptions how;
  how.source = 1;
  how.names = std::array<CString, 3>{"冰岛", "首都区", "雷克雅未克"};
  how.choice.coolingPercentile = 1.0;
  DesignDayImportResult result;
  ASSERT_TRUE(Import(ddytest::Fixture("reykjavik.ddy"), result, how)) << result.errorText;
  const long long city = CityId("冰岛", "首都区", "雷克雅未克");
  ASSERT_GT(city, 0);
  EXPECT_EQ(Db().Count(TempDatabase::WeatherTable()), 0);
  const std::string where = " from " + TempDatabase::WeatherNewTable() + " where CId=" + std::to_string(city);
  EXPECT_NEAR(Db().Real("select XjKtSwGqWd" + where), 15.4, 1e-12);
  EXPECT_NEAR(Db().Real("select XjKtSwSqWd" + where), 12.0, 1e-12);  // the 1 % day's coincident wet bulb
}

// Names from the caller or from the file are one line of text.
TEST_P(DesignDayImportTest, ANameWithAControlCharacterIsRefused) {
  const std::string before = Everything();
  DesignDayImportOptions how;
  how.names = std::array<CString, 3>{"冰岛", "首都\t区", "雷克雅未克"};
  DesignDayImportResult result;
  EXPECT_FALSE(Import(ddytest::Fixture("reykjavik.ddy"), result, how));
  EXPECT_NE(result.errorText.find("the province's name \"首都\\x09区\" holds a tab (U+0009)"), std::string::npos)
      << result.errorText;
  EXPECT_EQ(Everything(), before);

  // The file's location name, refused at the location's line.
  std::ifstream in(ddytest::Fixture("chicago-ohare.ddy"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find("Chicago Ohare");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string("Chicago Ohare").size(), "Chicago\x7FOhare");
  EXPECT_FALSE(Import(File("chicago.ddy", text), result));
  EXPECT_NE(result.errorText.find("chicago.ddy:7:1: Site:Location: the city's name \"Chicago\\x7FOhare Intl Ap\" holds "
                                  "the control character U+007F"),
            std::string::npos)
      << result.errorText;
  EXPECT_EQ(Everything(), before);
}

TEST_P(DesignDayImportTest, ALocationWithoutAProvinceNeedsTheNames) {
  const std::string before = Everything();
  DesignDayImportResult result;
  EXPECT_FALSE(Import(ddytest::Fixture("reykjavik.ddy"), result));
  EXPECT_NE(result.errorText.find("reykjavik.ddy:7:1: Site:Location: the location name \"Reykjavik_ISL Design_Conditions\" "
                                  "does not give a country, a province and a city"),
            std::string::npos)
      << result.errorText;
  EXPECT_EQ(Everything(), before);
}

TEST_P(DesignDayImportTest, ABadFileOrAValueNoStationHasChangesNothing) {
  Db().AddWeather(Db().AddCity(Db().AddProvince(Db().AddCountry("USA"), "IL"), "Chicago Ohare Intl Ap"), {{"XjDqy", 1000.0}});
  const std::string before = Everything();
  const std::string location = ddytest::Location();
  const std::string days = ddytest::CodeDays();
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"a number that does not read", location + ddytest::DayText{"S Ann Clg 2% Condns DB=>MWB", "3O.0"}.Text() + days,
       "test.ddy:7:3: design day \"S Ann Clg 2% Condns DB=>MWB\": Maximum Dry-Bulb Temperature \"3O.0\" is not a number"},
      {"a temperature no station has",
       location + ddytest::DayText{"S Ann Htg 99.6% Condns DB", "-20.0", "0.0", "Wetbulb", "-20.0", "98934.", "4.9"}.Text() +
           ddytest::DayText{"S Ann Htg 99% Condns DB", "-16.6", "0.0", "Wetbulb", "-16.6", "98934.", "4.9"}.Text() +
           ddytest::DayText{"S Ann Clg .4% Condns DB=>MWB", "75"}.Text() + ddytest::DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text(),
       "test.ddy: XjKtSwGqWd: 62.6 is outside -70 to 60 °C, where every station's value lies (from the "
       "interpolation between the 0.4 % and 1 % cooling dry-bulb days); nothing was imported"},
      {"a pressure in kPa", ddytest::Location() +
                                ddytest::DayText{"S Ann Htg 99.6% Condns DB", "-20.0", "0.0", "Wetbulb", "-20.0", "98.934", "4.9"}.Text() +
                                ddytest::DayText{"S Ann Htg 99% Condns DB", "-16.6", "0.0", "Wetbulb", "-16.6", "98934.", "4.9"}.Text() +
                                ddytest::Day("S Ann Clg .4% Condns DB=>MWB") + ddytest::DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text(),
       "test.ddy: DjDqy: 0.98934 is outside 300 to 1100 hPa, where every station's value lies (from the 99.6 % heating day)"},
      {"a latitude no station has", "Site:Location, Here_P_C, 95, -87.92, -6, 201;\n" + days, "WD: 95 is outside -90 to 90 degrees"},
  };
  for (const Case& c : cases) {
    DesignDayImportResult result;
    EXPECT_FALSE(Import(File("test.ddy", c.text), result)) << c.what;
    EXPECT_NE(result.errorText.find(c.says), std::string::npos) << c.what << ": " << result.errorText;
    EXPECT_NE(result.errorText.find("test.ddy"), std::string::npos) << c.what << ": " << result.errorText;
    EXPECT_EQ(result.errorText.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(result.cityId, 0) << c.what;
    EXPECT_EQ(Everything(), before) << c.what;
  }
}

TEST_P(DesignDayImportTest, AWriteTheDatabaseRefusesLeavesNoCountryProvinceOrCity) {
  ASSERT_TRUE(Db().RefuseWrites(TempDatabase::WeatherTable(), "insert", "1=1"));
  const std::string before = Everything();
  DesignDayImportResult result;
  EXPECT_FALSE(Import(ddytest::Fixture("sydney-airport.ddy"), result));
  EXPECT_NE(result.errorText.find("could not store the weather row of \"Sydney Intl Airport\""), std::string::npos)
      << result.errorText;
  EXPECT_NE(result.errorText.find("nothing was imported"), std::string::npos) << result.errorText;
  EXPECT_EQ(Everything(), before);
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable()), 0);
}

TEST_P(DesignDayImportTest, AWarningNamesTheValuesAtTheDaysPrecision) {
  // Wet-bulb days above the dry-bulb days: the interpolations give 32.8161 and 33.5015 °C, stored
  // and named as 32.8 and 33.5.
  using ddytest::DayText;
  const std::string days = DayText{"S Ann Htg 99.6% Condns DB", "-20.0", "0.0", "Wetbulb", "-20.0", "98934.", "4.9"}.Text() +
                           DayText{"S Ann Htg 99% Condns DB", "-16.6", "0.0", "Wetbulb", "-16.6", "98934.", "4.9"}.Text() +
                           DayText{"S Ann Clg .4% Condns DB=>MWB", "33.3"}.Text() + DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text() +
                           DayText{"S Ann Clg .4% Condns WB=>MDB", "33.9", "10.5", "Wetbulb", "33.9"}.Text() +
                           DayText{"S Ann Clg 1% Condns WB=>MDB", "32.5", "10.5", "Wetbulb", "32.5"}.Text();
  DesignDayImportResult result;
  ASSERT_TRUE(Import(File("humid.ddy", ddytest::Location() + days), result)) << result.errorText;
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0],
            "the summer wet-bulb temperature is above the dry-bulb temperature (XjKtSwSqWd 33.5 > XjKtSwGqWd 32.8 °C)");
}

// Conditions from elsewhere (a station's hourly records) are stored as a file's are: only the
// columns they give, through the same checks, in one transaction.
TEST_P(DesignDayImportTest, ConditionsFromHourlyRecordsAreStoredAsAFilesAre) {
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("中国"), "河南"), "郑州");
  Db().AddWeather(city, {{"XjDqy", 992.3}, {"DjTfSwGqWd", 0.1}, {"XjKtRPjWd", 30.2}});
  auto value = [](const char* column, double recordValue) {
    return Quelmor::DesignConditionValue{Quelmor::FindWeatherColumn(column), recordValue, "the records"};
  };
  Quelmor::DesignConditions conditions;
  conditions.values = {value("XjDqy", 99250.0), value("XjKtSwGqWd", 34.7), value("DistrictCode", 3)};
  DesignDayImportOptions how;
  how.names = std::array<CString, 3>{"中国", "河南", "郑州"};
  DesignDayImportResult result;
  ASSERT_TRUE(Quelmor::StoreDesignConditions(conditions, "zhengzhou.epw", how, result)) << result.errorText;
  EXPECT_TRUE(result.rowUpdated);
  EXPECT_FALSE(result.cityAdded);
  EXPECT_EQ(result.cityId, city);
  const std::string where = " from " + TempDatabase::WeatherTable() + " where CId=" + std::to_string(city);
  EXPECT_NEAR(Db().Real("select XjDqy" + where), 992.5, 1e-9);  // hPa
  EXPECT_NEAR(Db().Real("select XjKtSwGqWd" + where), 34.7, 1e-12);
  EXPECT_EQ(Db().Integer("select DistrictCode" + where), 3);
  EXPECT_NEAR(Db().Real("select DjTfSwGqWd" + where), 0.1, 1e-12) << "a column the records do not give is kept";

  // A value no station has is refused with what it came from; nothing changes.
  const std::string before = Everything();
  conditions.values = {value("XjDqy", 200000.0)};
  EXPECT_FALSE(Quelmor::StoreDesignConditions(conditions, "zhengzhou.epw", how, result));
  EXPECT_EQ(result.errorText,
            "zhengzhou.epw: XjDqy: 2000 is outside 300 to 1100 hPa, where every station's value lies (from the records); "
            "nothing was stored");
  // So are missing names.
  conditions.values = {value("XjDqy", 99250.0)};
  how.names = std::array<CString, 3>{"中国", " ", "郑州"};
  EXPECT_FALSE(Quelmor::StoreDesignConditions(conditions, "zhengzhou.epw", how, result));
  EXPECT_TRUE(result.namesMissing);
  EXPECT_EQ(Everything(), before);
}

VDV_INSTANTIATE_BACKENDS(DesignDayImportTest);

}  // namespace
