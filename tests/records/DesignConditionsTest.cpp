// From a station's design days to the weather columns: the design code's values (the
// interpolation at 50 unmet hours, the wet bulb's two sources), a chosen percentile's days as they
// stand, the standard atmosphere where no pressure is given, and the errors naming what is missing.
// Expected values are worked out by hand from the fixtures' figures.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "records/DesignConditions.h"
#include "records/DesignDayText.h"

namespace {

using Quelmor::DesignConditions;
using Quelmor::DesignDayChoice;
using Quelmor::DesignDayFile;
using Quelmor::DesignDayFileError;
using Quelmor::WetBulbSource;
using ddytest::DayText;

// The weight of the 1 % day at the design code's 50 h: (50/8760 × 100 − 0.4) / (1 − 0.4).
const double kWeight = (50.0 / 8760.0 * 100.0 - 0.4) / 0.6;

// The interpolation at the days' 0.1 °C.
double Tenths(double value) { return std::round(value * 10.0) / 10.0; }

DesignConditions Map(const std::string& fixture, DesignDayChoice choice = {}) {
  DesignDayFile file;
  DesignDayFileError error;
  DesignConditions conditions;
  EXPECT_TRUE(Quelmor::ReadDesignDayFile(ddytest::Fixture(fixture), file, error)) << error.Text();
  EXPECT_TRUE(Quelmor::MapDesignConditions(file, choice, conditions, error)) << error.Text();
  return conditions;
}

// Every column the mapping gave, by name, in the record's units.
std::map<std::string, double> Values(const DesignConditions& conditions) {
  std::map<std::string, double> values;
  for (const auto& value : conditions.values) values[value.column->name] = value.recordValue;
  return values;
}

void ExpectValues(const DesignConditions& conditions, const std::map<std::string, double>& expected) {
  const std::map<std::string, double> values = Values(conditions);
  EXPECT_EQ(values.size(), expected.size());
  for (const auto& [column, value] : expected) {
    ASSERT_EQ(values.count(column), 1u) << column;
    EXPECT_NEAR(values.at(column), value, 1e-9) << column;
  }
}

TEST(DesignConditions, TheDesignCodesValuesOfAStationWithWetBulbDays) {
  const DesignConditions chicago = Map("chicago-ohare.ddy");
  EXPECT_NEAR(kWeight, 0.284627, 1e-6);
  ExpectValues(chicago, {
                            {"JD", -87.92},
                            {"WD", 41.98},
                            {"XjKtSwGqWd", Tenths(33.3 + kWeight * (31.6 - 33.3))},  // 32.8161 as 32.8
                            {"XjKtSwSqWd", Tenths(25.1 + kWeight * (24.0 - 25.1))},  // 24.7869 as 24.8, the wet-bulb days
                            {"XjJsRJC", 10.5},
                            {"XjDqy", 98934.0},  // Pa
                            {"XjSwPjFs", 5.2},
                            {"DjKtSwGqWd", -20.0},  // 99.6 %
                            {"DjCnSwGqWd", -16.6},  // 99 %
                            {"DjDqy", 98934.0},
                            {"DjSwPjFs", 4.9},
                        });
  // Stored at the design days' precision, not as 32.8161339421613.
  EXPECT_DOUBLE_EQ(chicago.Find("XjKtSwGqWd")->recordValue, 32.8);
  EXPECT_DOUBLE_EQ(chicago.Find("XjKtSwSqWd")->recordValue, 24.8);
  EXPECT_EQ(chicago.wetBulbSource, WetBulbSource::WetBulbDays);
  EXPECT_FALSE(chicago.summerPressureFromElevation);
  EXPECT_FALSE(chicago.winterPressureFromElevation);
  // The other 21 columns are ones the file cannot give.
  EXPECT_EQ(chicago.missing.size(), Quelmor::WeatherColumns().size() - 11);
  for (const auto* column : chicago.missing) EXPECT_EQ(chicago.Find(column->name), nullptr) << column->name;
  EXPECT_EQ(chicago.Find("DistrictCode"), nullptr);
  EXPECT_EQ(chicago.Find("XjKtRPjWd"), nullptr);
}

TEST(DesignConditions, WithoutWetBulbDaysTheCoincidentWetBulbsAreInterpolated) {
  const DesignConditions reykjavik = Map("reykjavik.ddy");
  EXPECT_EQ(reykjavik.wetBulbSource, WetBulbSource::CoincidentWetBulbs);
  const auto values = Values(reykjavik);
  EXPECT_DOUBLE_EQ(values.at("XjKtSwGqWd"), 16.5);  // 16.9 + 0.2846 × (15.4 − 16.9) = 16.4731
  EXPECT_DOUBLE_EQ(values.at("XjKtSwSqWd"), 12.4);  // 12.6 + 0.2846 × (12.0 − 12.6) = 12.4292
  EXPECT_NEAR(values.at("JD"), -21.90, 1e-12);

  // A chosen percentile takes its dry-bulb day's coincident wet bulb as it stands.
  DesignDayChoice two;
  two.coolingPercentile = 2.0;
  const auto chosen = Values(Map("reykjavik.ddy", two));
  EXPECT_DOUBLE_EQ(chosen.at("XjKtSwGqWd"), 14.2);
  EXPECT_DOUBLE_EQ(chosen.at("XjKtSwSqWd"), 11.4);
}

TEST(DesignConditions, AChosenPercentileTakesThatDayAsItStands) {
  DesignDayChoice choice;
  choice.heatingPercentile = 99.0;
  choice.coolingPercentile = 2.0;
  const DesignConditions sydney = Map("sydney-airport.ddy", choice);
  ExpectValues(sydney, {
                           {"JD", 151.17},
                           {"WD", -33.95},  // south negative
                           {"XjKtSwGqWd", 28.1},
                           {"XjKtSwSqWd", 22.3},  // the 2 % wet-bulb day's wet bulb, not 20.6 coincident
                           {"XjJsRJC", 6.9},
                           {"XjDqy", 101289.0},
                           {"XjSwPjFs", 6.4},
                           {"DjKtSwGqWd", 7.4},  // both winter temperatures from the 99 % day
                           {"DjCnSwGqWd", 7.4},
                           {"DjDqy", 101289.0},
                           {"DjSwPjFs", 2.0},
                       });
  EXPECT_EQ(sydney.wetBulbSource, WetBulbSource::WetBulbDays);
  EXPECT_EQ(sydney.coolingPercentile, 2.0);

  choice.heatingPercentile = 99.6;
  choice.coolingPercentile = 0.4;
  const auto warmest = Values(Map("sydney-airport.ddy", choice));
  EXPECT_DOUBLE_EQ(warmest.at("DjCnSwGqWd"), 6.4);
  EXPECT_DOUBLE_EQ(warmest.at("XjKtSwGqWd"), 33.4);
  EXPECT_DOUBLE_EQ(warmest.at("XjKtSwSqWd"), 23.6);
}

TEST(DesignConditions, AWeatherFileHeaderMapsAsItsDesignDayFileWithTheStandardAtmosphere) {
  const DesignConditions fromDays = Map("chicago-ohare.ddy");
  const DesignConditions fromHeader = Map("chicago-ohare.epw");
  EXPECT_TRUE(fromHeader.summerPressureFromElevation);
  EXPECT_TRUE(fromHeader.winterPressureFromElevation);
  EXPECT_EQ(fromHeader.wetBulbSource, WetBulbSource::WetBulbDays);
  const auto days = Values(fromDays);
  const auto header = Values(fromHeader);
  ASSERT_EQ(days.size(), header.size());
  // The design-day file's pressure is the same standard atmosphere, to the pascal, as the header's.
  for (const auto& [column, value] : days) EXPECT_DOUBLE_EQ(header.at(column), value) << column;
  // 101 325 Pa × (1 − 2.25577e-5 × 201)^5.2559 = 101 325 × 0.995466^5.2559 = 98 933.5 Pa: 98 934 Pa
  EXPECT_DOUBLE_EQ(header.at("XjDqy"), 98934.0);
}

TEST(DesignConditions, StandardAtmospherePressure) {
  EXPECT_DOUBLE_EQ(Quelmor::StandardAtmospherePressure(0.0), 101325.0);
  EXPECT_NEAR(Quelmor::StandardAtmospherePressure(1500.0), 84556.0, 1.0);  // 84.556 kPa at 1500 m
  EXPECT_NEAR(Quelmor::StandardAtmospherePressure(-500.0), 107478.0, 1.0);  // 107.478 kPa below the sea
}

TEST(DesignConditions, ADayWithoutPressureGetsTheStandardAtmosphereAtTheElevation) {
  const std::string days = DayText{"S Ann Htg 99.6% Condns DB", "-20.0", "0.0", "Wetbulb", "-20.0", "98934.", "4.9"}.Text() +
                           DayText{"S Ann Htg 99% Condns DB", "-16.6", "0.0", "Wetbulb", "-16.6", "98934.", "4.9"}.Text() +
                           DayText{"S Ann Clg .4% Condns DB=>MWB", "33.3", "10.5", "Wetbulb", "23.7", ""}.Text() +
                           DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6", "10.5", "Wetbulb", "23.0"}.Text();
  DesignDayFile file;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ParseDesignDays(ddytest::Location("1500") + days, file, error)) << error.Text();
  DesignConditions conditions;
  ASSERT_TRUE(Quelmor::MapDesignConditions(file, {}, conditions, error)) << error.Text();
  EXPECT_TRUE(conditions.summerPressureFromElevation);
  EXPECT_FALSE(conditions.winterPressureFromElevation);
  EXPECT_NEAR(conditions.Find("XjDqy")->recordValue, 84556.0, 1.0);
  EXPECT_DOUBLE_EQ(conditions.Find("DjDqy")->recordValue, 98934.0);

  // Without an elevation there is no pressure to give.
  ASSERT_TRUE(Quelmor::ParseDesignDays(ddytest::Location("") + days, file, error)) << error.Text();
  EXPECT_FALSE(Quelmor::MapDesignConditions(file, {}, conditions, error));
  EXPECT_EQ(error.line, 1u);
  EXPECT_NE(error.Text().find("Site:Location: the location has no elevation, which the standard-atmosphere pressure needs "
                              "for XjDqy"),
            std::string::npos)
      << error.Text();

  // Above the standard atmosphere's top the formula has no pressure: the elevation is named, not
  // a "nan" pressure.
  for (const char* elevation : {"44331", "90000"}) {
    SCOPED_TRACE(elevation);
    ASSERT_TRUE(Quelmor::ParseDesignDays(ddytest::Location(elevation) + days, file, error)) << error.Text();
    EXPECT_FALSE(Quelmor::MapDesignConditions(file, {}, conditions, error));
    EXPECT_EQ(error.line, 1u);
    EXPECT_NE(error.Text().find(std::string("Site:Location: the elevation ") + elevation +
                                " m lies above 44330 m, where the standard atmosphere gives no pressure; it would give XjDqy"),
              std::string::npos)
        << error.Text();
    EXPECT_EQ(error.Text().find("nan"), std::string::npos) << error.Text();
  }
  // Just below it the pressure is a number, which the value checks then refuse as out of range.
  ASSERT_TRUE(Quelmor::ParseDesignDays(ddytest::Location("44330") + days, file, error)) << error.Text();
  ASSERT_TRUE(Quelmor::MapDesignConditions(file, {}, conditions, error)) << error.Text();
  EXPECT_TRUE(std::isfinite(conditions.Find("XjDqy")->recordValue));
}

TEST(DesignConditions, WhatTheValuesNeedAndTheFileLacksIsNamed) {
  const std::string location = ddytest::Location();
  const std::string heating = DayText{"S Ann Htg 99.6% Condns DB", "-20.0", "0.0", "Wetbulb", "-20.0", "98934.", "4.9"}.Text();
  const std::string cooling = DayText{"S Ann Clg .4% Condns DB=>MWB"}.Text() + DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text();
  DesignDayChoice heating996;
  heating996.heatingPercentile = 99.6;
  DesignDayChoice cooling2;
  cooling2.coolingPercentile = 2.0;
  DesignDayChoice unknown;
  unknown.coolingPercentile = 5.0;
  struct Case {
    const char* what;
    std::string text;
    DesignDayChoice choice;
    std::size_t line;
    const char* says;
  };
  const Case cases[] = {
      {"no 99 % day", location + heating + cooling, {}, 0,
       "the file has no 99 % heating dry-bulb design day, which gives DjCnSwGqWd (winter outdoor design dry-bulb "
       "temperature for heating)"},
      {"no 2 % day", location + ddytest::CodeDays(), cooling2, 0, "the file has no 2 % cooling dry-bulb design day"},
      {"no cooling days", location + heating, heating996, 0, "no 0.4 % cooling dry-bulb design day, which gives XjKtSwGqWd"},
      {"a day without its wind", location + heating + DayText{"S Ann Clg .4% Condns DB=>MWB", "33.3", "10.5", "Wetbulb", "23.7", "98934.", ""}.Text() +
                                     DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text(),
       heating996, 16, "design day \"S Ann Clg .4% Condns DB=>MWB\": Wind Speed is empty or missing; it gives XjSwPjFs"},
      {"a day without its dry bulb", location + heating + DayText{"S Ann Clg .4% Condns DB=>MWB", ""}.Text() +
                                         DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text(),
       heating996, 14, "Maximum Dry-Bulb Temperature is empty or missing; it gives XjKtSwGqWd"},
      {"a dew point where the wet bulb is needed",
       location + heating + DayText{"S Ann Clg .4% Condns DB=>MWB", "33.3", "10.5", "Dewpoint", "18.0"}.Text() +
           DayText{"S Ann Clg 1% Condns DB=>MWB", "31.6"}.Text(),
       heating996, 15, "the day's humidity is given as \"Dewpoint\", not as a wet bulb (Wetbulb); it gives XjKtSwSqWd"},
      {"an unknown chosen percentile", location + ddytest::CodeDays(), unknown, 0,
       "5 % is not a cooling percentile of the design tables (0.4 %, 1 %, 2 %)"},
  };
  for (const Case& c : cases) {
    DesignDayFile file;
    DesignDayFileError error;
    ASSERT_TRUE(Quelmor::ParseDesignDays(c.text, file, error)) << c.what << ": " << error.Text();
    DesignConditions conditions;
    EXPECT_FALSE(Quelmor::MapDesignConditions(file, c.choice, conditions, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.Text();
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << c.what << ": " << error.Text();
  }

  // The 99.6 % day alone gives both winter temperatures when that percentile is chosen.
  DesignDayFile file;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ParseDesignDays(location + heating + cooling, file, error));
  DesignConditions conditions;
  EXPECT_TRUE(Quelmor::MapDesignConditions(file, heating996, conditions, error)) << error.Text();
  EXPECT_DOUBLE_EQ(conditions.Find("DjCnSwGqWd")->recordValue, -20.0);
}

}  // namespace
