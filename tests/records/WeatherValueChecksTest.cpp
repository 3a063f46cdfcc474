// What every way into the tables checks of a city's values: the editor's ranges, the ranges every
// station lies in, and the contradictions that are only warned of.
#include "records/WeatherValueChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quelmor::CheckWeatherValues;
using Quelmor::FindWeatherColumn;
using Quelmor::WeatherColumnSet;
using Quelmor::WeatherValueFinding;

// A record holding value (in the table's unit) in column, and only that column given.
struct OneValue {
  CVODiduvorData record;
  WeatherColumnSet given;
  OneValue(const char* column, double tableValue) {
    const Quelmor::WeatherColumn* c = FindWeatherColumn(column);
    EXPECT_NE(c, nullptr) << column;
    if (!c) return;
    Quelmor::SetFromTableValue(record, *c, tableValue);
    given.set(Quelmor::WeatherColumnIndex(*c));
  }
};

TEST(WeatherValueChecks, ValuesNoStationCanHaveAreRefusedAndTheEdgesPass) {
  struct Case {
    const char* column;
    double tableValue;  // hPa, percent, °C, degrees, factor
    const char* refusedSaying;  // null: accepted
  };
  const Case cases[] = {
      {"DjLfStCxXz_N", 5, "5 is outside 0 to 1, the range the city editor accepts"},
      {"DjLfStCxXz_NW", -0.1, "the range the city editor accepts"},
      {"DjLfStCxXz_SE", 1, nullptr},
      {"DjLfStCxXz_S", 0, nullptr},
      {"JD", 1190, "1190 is outside -180 to 180 degrees, where every station's value lies"},
      {"JD", -180, nullptr},
      {"WD", 95, "95 is outside -90 to 90 degrees"},
      {"WD", -90, nullptr},
      {"XjTfSwXdSd", 450, "450 is outside 0 to 100 %"},
      {"ZlYPjXdSd", 100, nullptr},
      {"DjKtSwXdSd", -1, "outside 0 to 100 %"},
      {"XjDqy", 1200, "1200 is outside 300 to 1100 hPa"},
      {"DjDqy", 299.9, "299.9 is outside 300 to 1100 hPa"},
      {"DjDqy", 583.9, nullptr},  // the highest station of the national catalogue
      {"DjCnSwGqWd", -70.5, "-70.5 is outside -70 to 60 °C"},
      {"XjKtSwGqWd", 61, "outside -70 to 60 °C"},
      {"DBMZRYPJWD", 60, nullptr},
      {"DjSwPjFs", -1, "-1 is outside 0 to 60 m/s"},
      {"XjJsRJC", -2, "outside 0 to 50 °C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + std::to_string(c.tableValue));
    const OneValue one(c.column, c.tableValue);
    const auto findings = CheckWeatherValues(one.record, one.given);
    if (!c.refusedSaying) {
      EXPECT_TRUE(findings.empty()) << findings.front().text;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_TRUE(findings[0].Refused());
    EXPECT_STREQ(findings[0].column->name, c.column);
    EXPECT_NE(findings[0].text.find(c.refusedSaying), std::string::npos) << findings[0].text;
  }
}

TEST(WeatherValueChecks, OnlyTheGivenColumnsAreLookedAt) {
  // A record's defaults (pressures 0 Pa) lie outside the ranges: they are not the source's values.
  CVODiduvorData record;
  record.DjLfStCxXz_E = 7;  // not given either
  EXPECT_TRUE(CheckWeatherValues(record, WeatherColumnSet()).empty());
  // Every column given with the defaults: the pressures are refused, in the order of the columns.
  const auto findings = CheckWeatherValues(CVODiduvorData(), WeatherColumnSet().set());
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_STREQ(findings[0].column->name, "DjDqy");
  EXPECT_STREQ(findings[1].column->name, "XjDqy");
}

TEST(WeatherValueChecks, ContradictionsAreWarningsWhenBothValuesAreGiven) {
  struct Case {
    const char* name;
    const char* lower;
    double lowerValue;
    const char* higher;
    double higherValue;
    const char* saying;  // null: no warning
  };
  const Case cases[] = {
      {"wet bulb above dry bulb", "XjKtSwSqWd", 31.0, "XjKtSwGqWd", 30.7,
       "the summer wet-bulb temperature is above the dry-bulb temperature (XjKtSwSqWd 31 > XjKtSwGqWd 30.7 °C)"},
      {"wet bulb equal to dry bulb", "XjKtSwSqWd", 30.7, "XjKtSwGqWd", 30.7, nullptr},
      {"winter air conditioning above heating (安庆)", "DjKtSwGqWd", 2.9, "DjCnSwGqWd", -0.2,
       "the winter air-conditioning temperature is above the heating temperature (DjKtSwGqWd 2.9 > DjCnSwGqWd -0.2 °C)"},
      {"winter air conditioning below heating", "DjKtSwGqWd", -27.1, "DjCnSwGqWd", -24.2, nullptr},
      {"ventilation below heating", "DjCnSwGqWd", -5, "DjTfSwGqWd", -6,
       "the winter ventilation temperature is below the heating temperature (DjCnSwGqWd -5 > DjTfSwGqWd -6 °C)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneValue both(c.lower, c.lowerValue);
    const OneValue other(c.higher, c.higherValue);
    both.record.*FindWeatherColumn(c.higher)->real = other.record.*FindWeatherColumn(c.higher)->real;
    both.given |= other.given;
    const auto findings = CheckWeatherValues(both.record, both.given);
    if (!c.saying) {
      EXPECT_TRUE(findings.empty()) << findings.front().text;
    } else {
      ASSERT_EQ(findings.size(), 1u);
      EXPECT_EQ(findings[0].kind, WeatherValueFinding::Kind::Warning);
      EXPECT_EQ(findings[0].text, c.saying);
    }
    // Either value alone says nothing.
    const OneValue alone(c.lower, c.lowerValue);
    EXPECT_TRUE(CheckWeatherValues(alone.record, alone.given).empty());
  }
}

}  // namespace
