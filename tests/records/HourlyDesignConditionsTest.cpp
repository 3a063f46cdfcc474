// The design code's columns from hourly records: a real typical year of a catalogue station
// (Zhengzhou's standard weather data) against its catalogue row, and made-up years whose answers
// are known by construction: the ranks the definitions take, several years, missing hours, too few
// hours, and files that cannot be read.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "records/ClimateZone.h"
#include "records/HourlyDesignConditions.h"
#include "records/HourlyWeather.h"
#include "records/MoistAir.h"
#include "support/TempDatabase.h"
#include "zovo/VODiduvorData.h"

namespace {

using Quelmor::HourlyDesignConditions;
using Quelmor::HourlyWeatherFile;

const std::string kZhengzhou = std::string(VDV_HOURLY_FIXTURE_DIR) + "/CHN_Henan.Zhengzhou.570830_CSWD.epw";

// The catalogue's row of a station, by column name, in the tables' units.
std::map<std::string, double> CatalogueRow(const std::string& province, const std::string& city) {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/data/design-code-stations.csv");
  std::string header, line;
  std::getline(in, header);
  auto split = [](const std::string& text) {
    std::vector<std::string> fields;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    return fields;
  };
  const std::vector<std::string> names = split(header);
  std::map<std::string, double> row;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = split(line);
    if (fields.size() < 3 || fields[1] != province || fields[2] != city) continue;
    for (std::size_t k = 4; k < fields.size() && k < names.size(); ++k)
      if (!fields[k].empty()) row[names[k]] = std::stod(fields[k]);
  }
  return row;
}

HourlyDesignConditions Compute(const std::vector<std::string>& paths) {
  std::vector<HourlyWeatherFile> years(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k) {
    Quelmor::DesignDayFileError error;
    EXPECT_TRUE(Quelmor::ReadHourlyWeatherFile(paths[k], years[k], error)) << error.Text();
  }
  HourlyDesignConditions conditions;
  std::string error;
  EXPECT_TRUE(Quelmor::ComputeHourlyDesignConditions(years, conditions, error)) << error;
  return conditions;
}

// The value in the tables' units (hPa, percent); NaN when there is none.
double TableValue(const HourlyDesignConditions& conditions, const char* column) {
  const Quelmor::HourlyColumnValue* value = conditions.Find(column);
  if (value == nullptr || !value->recordValue) return NAN;
  return *value->recordValue * value->column->Units().recordToTable;
}

TEST(HourlyDesignConditions, ATypicalYearOfACatalogueStationAgainstItsRow) {
  const HourlyDesignConditions zhengzhou = Compute({kZhengzhou});
  const auto row = CatalogueRow("河南", "郑州");
  ASSERT_FALSE(row.empty());
  EXPECT_TRUE(zhengzhou.typicalYear) << "the file's comments name the China Standard Weather Data";
  EXPECT_EQ(zhengzhou.years, 1u);
  EXPECT_EQ(zhengzhou.hours, 8760u);
  EXPECT_EQ(zhengzhou.hoursWithoutDryBulb, 0u);

  // Summer values within 1 K of the design code's, pressures within 2 hPa.
  for (const char* column : {"XjKtSwGqWd", "XjKtSwSqWd", "XjKtRPjWd", "XjTfSwGqWd"}) {
    SCOPED_TRACE(column);
    EXPECT_NEAR(TableValue(zhengzhou, column), row.at(column), 1.0);
  }
  for (const char* column : {"XjDqy", "DjDqy"}) {
    SCOPED_TRACE(column);
    EXPECT_NEAR(TableValue(zhengzhou, column), row.at(column), 2.0);
  }
  EXPECT_NEAR(TableValue(zhengzhou, "XjTfSwXdSd"), row.at("XjTfSwXdSd"), 5.0);
  // A typical year's winter is milder than the long record's: every winter temperature comes out
  // higher than the code's (by 1.4 to 2.6 K here).
  for (const char* column : {"DjCnSwGqWd", "DjKtSwGqWd", "DjTfSwGqWd"}) {
    SCOPED_TRACE(column);
    EXPECT_GT(TableValue(zhengzhou, column), row.at(column) + 1.0);
    EXPECT_LT(TableValue(zhengzhou, column), row.at(column) + 3.0);
  }
  // Every column the definitions give has a value and says what it came from.
  for (const char* column : {"DjCnSwGqWd", "DjKtSwGqWd", "DjTfSwGqWd", "ZlYPjXdSd", "DjKtSwXdSd", "XjKtSwGqWd", "XjKtSwSqWd",
                             "XjKtRPjWd", "XjJsRJC", "XjTfSwGqWd", "XjTfSwXdSd", "ZRYPjXdSd", "DjDqy", "XjDqy", "DjSwPjFs",
                             "XjSwPjFs", "DjSwZdFxPjFs", "DistrictCode", "JD", "WD"}) {
    const Quelmor::HourlyColumnValue* value = zhengzhou.Find(column);
    ASSERT_NE(value, nullptr) << column;
    EXPECT_TRUE(value->recordValue) << column << ": " << value->whyEmpty;
    EXPECT_FALSE(value->basis.empty()) << column;
  }
  EXPECT_EQ(zhengzhou.Find("DjCnSwGqWd")->basis,
            "the daily mean not exceeded on 5 days a year on average: the 6th lowest of 365 daily means (1 year)");
  EXPECT_EQ(zhengzhou.Find("XjKtSwGqWd")->hoursUsed, 8760u);
  // Its degree-days put it in the cold zone, where the zones' table has it.
  ASSERT_TRUE(zhengzhou.degreeDays);
  EXPECT_NEAR(zhengzhou.degreeDays->heating18, 2197.0, 1.0);
  EXPECT_EQ(TableValue(zhengzhou, "DistrictCode"), CVODiduvorData::kDistrictCold);
  // The estimate the catalogue's stations get, from the year's own annual and coldest-month
  // means, comes within 1 % of the degree-days of its daily means.
  HourlyWeatherFile file;
  Quelmor::DesignDayFileError readError;
  ASSERT_TRUE(Quelmor::ReadHourlyWeatherFile(kZhengzhou, file, readError));
  double sum = 0.0, january = 0.0;
  int januaryHours = 0;
  for (const Quelmor::HourlyRecord& hour : file.hours) {
    sum += *hour.dryBulbC;
    if (hour.month == 1) {
      january += *hour.dryBulbC;
      ++januaryHours;
    }
  }
  const auto estimate = Quelmor::EstimateDegreeDays(sum / 8760.0, january / januaryHours);
  ASSERT_TRUE(estimate);
  EXPECT_NEAR(estimate->heating18, zhengzhou.degreeDays->heating18, 0.01 * zhengzhou.degreeDays->heating18);
  EXPECT_NEAR(TableValue(zhengzhou, "WD"), 34.72, 1e-9);
  EXPECT_EQ(zhengzhou.Find("DBMNPJWD"), nullptr);
  EXPECT_FALSE(zhengzhou.notGiven.empty());
}

// A made-up year: every hour of day i (0 to 364) at -10 + 0.1 i °C, its dew point 5 K below, the
// humidity 40 % at 14:00 and 70 % otherwise, the pressure 100000 + 100 × month Pa, the wind from the
// north at 3 m/s until 14:00 and from the east at 5 m/s after.
struct MadeUpYear {
  double warmer = 0.0;  // K added to every dry bulb and dew point
  std::function<bool(int month, int day, int hour)> missing = [](int, int, int) { return false; };
  int lastMonth = 12;
  std::string station = "999990";

  std::string Text() const {
    std::string text = "LOCATION,Madeup,Nowhere,XXX,Test," + station + ",40.00,116.00,8.0,50.0\n";
    text += "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\nHOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\n";
    text += "COMMENTS 1,a year of record made up for tests\nCOMMENTS 2,\nDATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dayOfYear = 0;
    char line[256];
    for (int month = 1; month <= lastMonth; ++month) {
      for (int day = 1; day <= kDays[month - 1]; ++day, ++dayOfYear) {
        for (int hour = 1; hour <= 24; ++hour) {
          const bool gone = missing(month, day, hour);
          const double t = -10.0 + 0.1 * dayOfYear + warmer;
          std::snprintf(line, sizeof line, "2001,%d,%d,%d,0,?9,%.1f,%.1f,%d,%d,0,0,0,0,0,0,0,0,0,0,%d,%.1f,0,0,0,0,0,0,0,0,0,0,0,0,0\n",
                        month, day, hour, gone ? 99.9 : t, gone ? 99.9 : t - 5.0, gone ? 999 : hour == 14 ? 40 : 70,
                        gone ? 999999 : 100000 + 100 * month, hour <= 14 ? 0 : 90, gone ? 999.0 : hour <= 14 ? 3.0 : 5.0);
          text += line;
        }
      }
    }
    return text;
  }
};

class MadeUpYears : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = m_db.Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  vdv_test::TempDatabase m_db;
};

TEST_F(MadeUpYears, EachColumnTakesTheValueItsDefinitionNames) {
  const HourlyDesignConditions year = Compute({Write("year.epw", MadeUpYear{}.Text())});
  EXPECT_FALSE(year.typicalYear);
  struct Expected {
    const char* column;
    double value;  // the tables' units
  };
  const Expected expected[] = {
      {"DjCnSwGqWd", -9.5},  // 5 days below: days 0 to 4; the 6th lowest is day 5
      {"DjKtSwGqWd", -9.9},  // 1 day below
      {"XjKtRPjWd", 25.9},   // the 6th highest daily mean, day 359
      {"XjKtSwGqWd", 26.2},  // 50 hours above: days 364 and 363 (48 hours) and 2 of day 362
      {"XjJsRJC", 0.6},      // (26.2 − 25.9) / 0.52
      {"DjTfSwGqWd", -8.5},  // January's mean, day 15
      {"XjTfSwGqWd", 24.9},  // December's 14:00 values, days 334 to 364
      {"ZlYPjXdSd", 69.0},   // (23 × 70 + 40) / 24 = 68.75 %
      {"DjKtSwXdSd", 69.0},
      {"ZRYPjXdSd", 69.0},
      {"XjTfSwXdSd", 40.0},  // at 14:00
      {"DjDqy", 1002.0},     // January to March: 1001, 1002 and 1003 hPa
      {"XjDqy", 1011.0},     // October to December
      {"DjSwPjFs", 3.8},     // (14 × 3 + 10 × 5) / 24 m/s
      {"XjSwPjFs", 3.8},
      {"DjSwZdFxPjFs", 3.0},  // the north, 14 hours of 24
      {"WD", 40.0},
      {"JD", 116.0},
  };
  for (const Expected& e : expected) EXPECT_NEAR(TableValue(year, e.column), e.value, 1e-9) << e.column;
  // The wet bulb of the 51st warmest hour: 26.2 °C, dew point 21.2 °C, 1012 hPa.
  const double w = *Quelmor::HumidityRatioKgPerKg(Quelmor::SaturationPressurePa(21.2), 101200.0);
  EXPECT_NEAR(TableValue(year, "XjKtSwSqWd"), std::round(*Quelmor::WetBulbC(26.2, w, 101200.0) * 10.0) / 10.0, 1e-9);
  // HDD18: the sum of 28 − 0.1 i over days 0 to 279, 3934 K·d: severe cold, zone B.
  ASSERT_TRUE(year.degreeDays);
  EXPECT_NEAR(year.degreeDays->heating18, 3934.0, 1e-6);
  EXPECT_NEAR(year.degreeDays->cooling26, 1.0, 1e-6);
  EXPECT_EQ(TableValue(year, "DistrictCode"), CVODiduvorData::kDistrictSevereColdB);
  EXPECT_NEAR(year.highest->dryBulbC, 26.4, 1e-9);
  EXPECT_EQ(year.highest->month, 12);
  EXPECT_NEAR(year.lowest->dryBulbC, -10.0, 1e-9);
}

TEST_F(MadeUpYears, SeveralFilesAreSeveralYears) {
  MadeUpYear warmer;
  warmer.warmer = 1.0;
  const HourlyDesignConditions two =
      Compute({Write("2001.epw", MadeUpYear{}.Text()), Write("2002.epw", warmer.Text())});
  EXPECT_EQ(two.years, 2u);
  EXPECT_EQ(two.expectedHours, 2u * 8760u);
  // Ten days of 730 below: -10.0 to -9.1 of the first year; the 11th lowest is -9.0 (either year).
  EXPECT_NEAR(TableValue(two, "DjCnSwGqWd"), -9.0, 1e-9);
  EXPECT_EQ(two.Find("DjCnSwGqWd")->basis,
            "the daily mean not exceeded on 5 days a year on average: the 11th lowest of 730 daily means (2 years)");
  // The coldest month's mean over both years: (-8.5 + -7.5) / 2.
  EXPECT_NEAR(TableValue(two, "DjTfSwGqWd"), -8.0, 1e-9);

  // Another station's year is refused.
  MadeUpYear elsewhere;
  elsewhere.station = "123450";
  std::vector<HourlyWeatherFile> years(2);
  Quelmor::DesignDayFileError readError;
  ASSERT_TRUE(Quelmor::ReadHourlyWeatherFile(Write("a.epw", MadeUpYear{}.Text()), years[0], readError));
  ASSERT_TRUE(Quelmor::ReadHourlyWeatherFile(Write("b.epw", elsewhere.Text()), years[1], readError));
  HourlyDesignConditions conditions;
  std::string error;
  EXPECT_FALSE(Quelmor::ComputeHourlyDesignConditions(years, conditions, error));
  EXPECT_NE(error.find("the files must be one station's years"), std::string::npos) << error;

  // The same year twice (a copy under another name) is no record of two years.
  ASSERT_TRUE(Quelmor::ReadHourlyWeatherFile(Write("copy.epw", MadeUpYear{}.Text()), years[1], readError));
  EXPECT_FALSE(Quelmor::ComputeHourlyDesignConditions(years, conditions, error));
  EXPECT_EQ(error, years[1].path + " holds the same hourly records as " + years[0].path +
                       ": each year of the station is given once");
}

TEST_F(MadeUpYears, MissingHoursAreSkippedAndCountedNeverReadAsValues) {
  // The warmest day, 31 December, is missing whole (99.9, 999 %, 999999 Pa, 999 m/s), and four
  // hours of 1 July.
  MadeUpYear gaps;
  gaps.missing = [](int month, int day, int hour) { return (month == 12 && day == 31) || (month == 7 && day == 1 && hour <= 4); };
  const HourlyDesignConditions year = Compute({Write("gaps.epw", gaps.Text())});
  EXPECT_EQ(year.hours, 8760u);
  EXPECT_EQ(year.hoursWithoutDryBulb, 28u);
  const Quelmor::HourlyColumnValue* dryBulb = year.Find("XjKtSwGqWd");
  EXPECT_EQ(dryBulb->hoursUsed, 8732u);
  EXPECT_EQ(dryBulb->hoursMissing, 28u);
  // round(50 × 8732 / 8760) = 50 hours above: days 363 and 362 and 2 of day 361.
  EXPECT_NEAR(TableValue(year, "XjKtSwGqWd"), 26.1, 1e-9);
  EXPECT_NEAR(year.highest->dryBulbC, 26.3, 1e-9) << "99.9 is no temperature";
  // 1 July keeps 20 of its hours, so 364 daily means; 31 December has none.
  EXPECT_NEAR(TableValue(year, "XjKtRPjWd"), 25.8, 1e-9);
  EXPECT_EQ(year.Find("XjKtRPjWd")->basis,
            "the daily mean exceeded on 5 days a year on average: the 6th highest of 364 daily means (1 year)");
  // December's pressure is the mean of the hours that have one.
  EXPECT_NEAR(TableValue(year, "XjDqy"), 1011.0, 1e-9);
  EXPECT_EQ(year.Find("XjDqy")->hoursMissing, 24u);
}

TEST_F(MadeUpYears, TooFewHoursLeaveAColumnEmptyAndSayWhy) {
  MadeUpYear half;
  half.lastMonth = 6;
  const HourlyDesignConditions year = Compute({Write("half.epw", half.Text())});
  EXPECT_EQ(year.hours, 4344u);
  const Quelmor::HourlyColumnValue* dryBulb = year.Find("XjKtSwGqWd");
  ASSERT_NE(dryBulb, nullptr);
  EXPECT_FALSE(dryBulb->recordValue);
  EXPECT_EQ(dryBulb->whyEmpty, "only 4344 of 8760 hours have a dry bulb (80 % needed)");
  EXPECT_EQ(year.Find("DjCnSwGqWd")->whyEmpty, "only 181 of 365 days have 20 or more hours with a dry bulb (80 % of the days needed)");
  EXPECT_EQ(year.Find("DjTfSwGqWd")->whyEmpty,
            "no year's July has 80 % of its hours with a dry bulb, so the coldest and hottest months cannot be told");
  EXPECT_FALSE(year.Find("DistrictCode")->recordValue);
  // The location is there all the same, and only the columns with a value are stored.
  EXPECT_NEAR(TableValue(year, "WD"), 40.0, 1e-9);
  const Quelmor::DesignConditions stored = year.Conditions();
  EXPECT_EQ(stored.values.size(), 2u);
  EXPECT_NE(stored.Find("JD"), nullptr);
  EXPECT_EQ(stored.Find("XjKtSwGqWd"), nullptr);
}

TEST_F(MadeUpYears, AFileThatDoesNotReadIsRefusedWithItsPlace) {
  const std::string good = MadeUpYear{}.Text();
  std::string badNumber = good;
  badNumber.replace(badNumber.find("2001,1,1,2,0,?9,-10.0"), 21, "2001,1,1,2,0,?9,-1O.0");
  std::string twice = good;
  const std::size_t second = twice.find("2001,1,1,2,");
  twice.replace(second, 11, "2001,1,1,1,");
  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
    const char* says;
  };
  const Case cases[] = {
      {"a number that does not read", badNumber, 10, "the dry bulb \"-1O.0\" is not a number"},
      {"an hour twice", twice, 10, "a second line for month 1, day 1, hour 1: a file holds one year"},
      {"no DATA PERIODS", "LOCATION,A,B,C,D,1,40,116,8,50\n2001,1,1,1,0,?9,1.0\n", 2, "no DATA PERIODS line"},
      {"not a weather file", "Country,Province,City\n", 1, "a weather file begins with its LOCATION line"},
      {"a short line", "LOCATION,A,B,C,D,1,40,116,8,50\nDATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n2001,1,1,1,0,?9,1.0\n", 3,
       "an hourly line has 7 fields"},
      {"hour 25", "LOCATION,A,B,C,D,1,40,116,8,50\nDATA PERIODS,1\n2001,1,1,25,0,?9,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0\n", 3,
       "month 1, day 1, hour 25 is not an hour of a year"},
  };
  for (const Case& c : cases) {
    HourlyWeatherFile file;
    Quelmor::DesignDayFileError error;
    EXPECT_FALSE(Quelmor::ReadHourlyWeatherFile(Write("bad.epw", c.text), file, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.Text();
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << c.what << ": " << error.Text();
  }
  HourlyWeatherFile file;
  Quelmor::DesignDayFileError error;
  EXPECT_FALSE(Quelmor::ReadHourlyWeatherFile(m_db.Folder() + "/none.epw", file, error));
  EXPECT_EQ(error.message, "cannot open the file");
}

}  // namespace
