// Climate-zone codes and texts, and the array form of the infiltration corrections.

#include <gtest/gtest.h>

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
