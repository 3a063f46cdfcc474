// Moist air against published psychrometric figures: the saturation pressures of the ASHRAE
// Handbook of Fundamentals (2017, ch. 1, Table 3), its moist-air table at 101.325 kPa (Table 2) and
// its worked example; the design points at a station's own pressure, and what cannot be air.

#include <gtest/gtest.h>

#include <cmath>

#include "records/MoistAir.h"
#include "zovo/WeatherColumns.h"

namespace {

using namespace Quelmor;

constexpr double kSeaLevelPa = 101325.0;

TEST(MoistAir, SaturationPressuresMatchThePublishedTable) {
  // Table 3: over ice below 0 degrees C, over water above; the formulation is within 300 ppm.
  struct Point {
    double temperatureC;
    double pressurePa;
  };
  const Point points[] = {{-20.0, 103.24}, {-5.0, 401.74}, {5.0, 872.6}, {24.0, 2985.2},
                          {25.0, 3169.7},  {27.0, 3567.0}, {50.0, 12351.3}};
  for (const Point& point : points) {
    SCOPED_TRACE(point.temperatureC);
    EXPECT_NEAR(SaturationPressurePa(point.temperatureC), point.pressurePa, point.pressurePa * 3e-4);
  }
  // At the triple point both are 611.66 Pa; below it ice saturates at a lower pressure than
  // supercooled water, which is what a wet bulb that froze and a dew point below 0 see.
  EXPECT_NEAR(SaturationPressureOverIcePa(0.01), 611.66, 0.3);
  EXPECT_NEAR(SaturationPressureOverWaterPa(0.01), 611.66, 0.3);
  EXPECT_LT(SaturationPressurePa(-10.0), SaturationPressureOverWaterPa(-10.0));
  EXPECT_DOUBLE_EQ(SaturationPressurePa(-10.0), SaturationPressureOverIcePa(-10.0));
}

TEST(MoistAir, SaturatedAirMatchesTheTableAtStandardPressure) {
  // Table 2, 101.325 kPa: the saturation humidity ratio and enthalpy. The table's real-gas
  // enhancement of about 0.4 % is not in the ideal-gas relations the design points use, so the
  // humidity ratio is held to 0.5 % (under 0.1 g/kg at 25 degrees C) and the enthalpy to 0.25 kJ/kg.
  struct Row {
    double temperatureC;
    double humidityRatio;  // kg/kg
    double enthalpyKJPerKg;
  };
  const Row rows[] = {{-20.0, 0.0006373, -18.542}, {5.0, 0.005425, 18.639}, {25.0, 0.020173, 76.504}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.temperatureC);
    // At saturation the wet bulb is the dry bulb.
    const auto w = HumidityRatioFromWetBulbKgPerKg(row.temperatureC, row.temperatureC, kSeaLevelPa);
    ASSERT_TRUE(w);
    EXPECT_NEAR(*w, row.humidityRatio, row.humidityRatio * 5e-3);
    EXPECT_NEAR(MoistAirEnthalpyKJPerKg(row.temperatureC, *w), row.enthalpyKJPerKg, 0.25);
  }
  EXPECT_NEAR(*HumidityRatioFromWetBulbKgPerKg(25.0, 25.0, kSeaLevelPa) * 1000.0, 20.173, 0.1);
}

TEST(MoistAir, TheHandbooksWorkedExample) {
  // 40 degrees C dry bulb, 20 degrees C wet bulb, 101.325 kPa: W = 0.0065, h = 56.7 kJ/kg.
  const auto w = HumidityRatioFromWetBulbKgPerKg(40.0, 20.0, kSeaLevelPa);
  ASSERT_TRUE(w);
  EXPECT_NEAR(*w, 0.0065, 0.0001);  // the text's two digits
  EXPECT_NEAR(MoistAirEnthalpyKJPerKg(40.0, *w), 56.7, 0.1);
  // And back: the wet bulb of that air is 20 degrees C again, also below freezing (an ice bulb).
  EXPECT_NEAR(*WetBulbC(40.0, *w, kSeaLevelPa), 20.0, 1e-6);
  const auto frozen = HumidityRatioFromWetBulbKgPerKg(-1.0, -5.0, 95461.0);
  ASSERT_TRUE(frozen);
  EXPECT_NEAR(*WetBulbC(-1.0, *frozen, 95461.0), -5.0, 1e-6);
  // The dew point of a Table 3 saturation pressure is that table's temperature.
  EXPECT_NEAR(*DewPointC(872.6), 5.0, 0.01);
  EXPECT_NEAR(*DewPointC(3169.7), 25.0, 0.01);
  EXPECT_NEAR(*DewPointC(103.24), -20.0, 0.01);
}

TEST(MoistAir, BeijingsSummerPointAtItsOwnPressure) {
  // The design code's Beijing: 33.5 degrees C dry bulb, 26.4 degrees C wet bulb, 1000.2 hPa.
  // By hand from Table 3 (ln-interpolated between 26 and 27 degrees C): ps(26.4) = 3443.1 Pa,
  // Ws* = 0.621945 × 3443.1 / (100020 − 3443.1) = 0.022173;
  // W = ((2501 − 2.326 × 26.4) × 0.022173 − 1.006 × 7.1) / (2501 + 1.86 × 33.5 − 4.186 × 26.4)
  //   = 0.019142 (19.14 g/kg); h = 1.006 × 33.5 + 0.019142 × (2501 + 1.86 × 33.5) = 82.77 kJ/kg;
  // pw = 100020 × 0.019142 / 0.641087 = 2986.5 Pa, just above ps(24) = 2985.2 Pa: td = 24.0.
  const auto beijing = SummerDesignPoint(33.5, 26.4, 100020.0);
  ASSERT_TRUE(beijing);
  EXPECT_NEAR(beijing->humidityRatioGPerKg, 19.14, 0.1);
  EXPECT_NEAR(beijing->enthalpyKJPerKg, 82.77, 0.5);
  EXPECT_NEAR(beijing->dewPointC, 24.0, 0.1);

  // At sea level the same wet bulb means drier air, by more than the tolerance above: the
  // station's pressure matters (0.3 g/kg here, and far more on the plateau).
  const auto atSeaLevel = SummerDesignPoint(33.5, 26.4, kSeaLevelPa);
  ASSERT_TRUE(atSeaLevel);
  EXPECT_NEAR(beijing->humidityRatioGPerKg - atSeaLevel->humidityRatioGPerKg, 0.29, 0.05);
  // Lhasa, 652.9 hPa: 24.1 and 13.5 degrees C. Ws* = 0.621945 × 1547.5 / (65290 − 1547.5) = 0.015099;
  // W = ((2501 − 31.401) × 0.015099 − 1.006 × 10.6) / (2501 + 44.826 − 56.511) = 0.010696.
  const auto lhasa = SummerDesignPoint(24.1, 13.5, 65290.0);
  ASSERT_TRUE(lhasa);
  EXPECT_NEAR(lhasa->humidityRatioGPerKg, 10.70, 0.05);
}

TEST(MoistAir, TheWinterPointFromTemperatureAndRelativeHumidity) {
  // Beijing: -9.9 degrees C, 44 %, 1021.7 hPa. Relative humidity is with respect to water, as
  // stations measure it: ps,water(-9.9) = 288.8 Pa, pw = 127.1 Pa,
  // W = 0.621945 × 127.1 / (102170 − 127.1) = 0.000775 kg/kg; h = 1.006 × (−9.9) + 0.000775 × 2482.6.
  const auto beijing = WinterDesignPoint(-9.9, 0.44, 102170.0);
  ASSERT_TRUE(beijing);
  EXPECT_NEAR(beijing->humidityRatioGPerKg, 0.775, 0.005);
  EXPECT_NEAR(beijing->enthalpyKJPerKg, -8.04, 0.02);
  // Saturated winter air holds the saturation humidity ratio; dry air holds none.
  EXPECT_NEAR(WinterDesignPoint(5.0, 1.0, kSeaLevelPa)->humidityRatioGPerKg, 5.425, 0.03);
  EXPECT_DOUBLE_EQ(WinterDesignPoint(5.0, 0.0, kSeaLevelPa)->humidityRatioGPerKg, 0.0);
}

TEST(MoistAir, InputsThatCannotBeAirGiveNoValue) {
  EXPECT_FALSE(SummerDesignPoint(26.0, 27.0, 100000.0)) << "a wet bulb above the dry bulb";
  EXPECT_FALSE(SummerDesignPoint(45.0, 5.0, 100000.0)) << "drier than dry air";
  EXPECT_FALSE(SummerDesignPoint(33.5, 26.4, 0.0)) << "no pressure";
  EXPECT_FALSE(SummerDesignPoint(NAN, 26.4, 100000.0));
  EXPECT_FALSE(WinterDesignPoint(-10.0, 1.2, 100000.0)) << "a humidity above 100 %";
  EXPECT_FALSE(WinterDesignPoint(-10.0, -0.1, 100000.0));
  EXPECT_FALSE(WinterDesignPoint(-10.0, 0.5, 100.0)) << "a pressure below the vapour's";
  EXPECT_FALSE(WetBulbC(30.0, 0.05, kSeaLevelPa)) << "above saturation";
  EXPECT_FALSE(DewPointC(0.0));
}

TEST(MoistAir, ARecordsPointsNeedAllTheirInputs) {
  CVODiduvorData record;
  record.XjKtSwGqWd = 33.5;
  record.XjKtSwSqWd = 26.4;
  record.XjDqy = 100020.0;
  record.DjKtSwGqWd = -9.9;
  record.ZlYPjXdSd = 0.44;
  record.DjKtSwXdSd = 0.30;
  record.DjDqy = 102170.0;
  const DesignMoistAir all = DesignMoistAirOf(record);
  ASSERT_TRUE(all.summer);
  ASSERT_TRUE(all.winter);
  EXPECT_NEAR(all.summer->humidityRatioGPerKg, 19.14, 0.1);
  EXPECT_NEAR(all.winter->humidityRatioGPerKg, 0.775, 0.005);  // ZlYPjXdSd first

  auto without = [&](std::initializer_list<const char*> columns) {
    WeatherColumnSet missing;
    for (const char* column : columns) missing.set(WeatherColumnIndex(*FindWeatherColumn(column)));
    return DesignMoistAirOf(record, missing);
  };
  for (const char* column : {"XjKtSwGqWd", "XjKtSwSqWd", "XjDqy"}) {
    EXPECT_FALSE(without({column}).summer) << column;
    EXPECT_TRUE(without({column}).winter) << column;
  }
  for (const char* column : {"DjKtSwGqWd", "DjDqy"}) EXPECT_FALSE(without({column}).winter) << column;
  // Either winter humidity column serves.
  EXPECT_NEAR(without({"ZlYPjXdSd"}).winter->humidityRatioGPerKg, 0.775 * 0.30 / 0.44, 0.005);
  EXPECT_FALSE(without({"ZlYPjXdSd", "DjKtSwXdSd"}).winter);
}

}  // namespace
