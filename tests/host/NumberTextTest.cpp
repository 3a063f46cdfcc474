#include "host/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StrictNumbers, ReadsWholeFiniteDecimalTextOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1020.4", true, 1020.4}, {"-9.9", true, -9.9},   {"+5", true, 5.0},
      {"45", true, 45.0},       {"1e3", true, 1000.0},  {".5", true, 0.5},
      {"", false, 0},           {"abc", false, 0},      {"1,5", false, 0},
      {"12abc", false, 0},      {" 12", false, 0},      {"12 ", false, 0},
      {"inf", false, 0},        {"nan", false, 0},      {"1e400", false, 0},
      {"0x10", false, 0},       {"--1", false, 0},      {"+-1", false, 0},
      {"++1", false, 0},        {"1.2.3", false, 0},      {"+", false, 0},
  };
  for (const Case& c : cases) {
    double value = 12345.0;
    EXPECT_EQ(host::ParseStrictDouble(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 12345.0) << '"' << c.text << '"';
  }
}

TEST(StrictNumbers, IntegersRefuseFractionsAndOverflow) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {{"3", true, 3},          {"-2", true, -2},        {"+7", true, 7},
                        {"3.0", false, 0},        {"+-3", false, 0},       {"", false, 0},          {"2147483648", false, 0},
                        {"-2147483648", true, -2147483647 - 1},           {"1e2", false, 0}};
  for (const Case& c : cases) {
    int value = 99;
    EXPECT_EQ(host::ParseStrictInt(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 99) << '"' << c.text << '"';
  }
}

TEST(TableNumbers, HideConversionRoundOffAndReadBack) {
  // A pressure read from the table in hPa, held in Pa and written back in hPa.
  const double stored = 1020.4;
  const double roundTripped = (stored * 100.0) * 0.01;
  EXPECT_EQ(host::FormatTableNumber(roundTripped), "1020.4");
  EXPECT_EQ(host::FormatTableNumber(0.45 * 100.0), "45");
  EXPECT_EQ(host::FormatTableNumber(-0.0), "0");
  EXPECT_EQ(host::FormatTableNumber(-27.1), "-27.1");
  for (double v : {116.41, -9.9, 1e-7, 123456789.125, 0.1}) {
    double back = 0.0;
    ASSERT_TRUE(host::ParseStrictDouble(host::FormatTableNumber(v), back)) << v;
    EXPECT_DOUBLE_EQ(back, v);
  }
}

TEST(TableNumbers, RoundedToFifteenDigitsPrintsShort) {
  // 1025.1 hPa held in Pa: 102509.99999999999 before rounding.
  const double pressure = 1025.1 * 100.0;
  ASSERT_NE(pressure, 102510.0);
  EXPECT_EQ(host::RoundedToTableDigits(pressure), 102510.0);
  EXPECT_EQ(host::RoundedToTableDigits(0.45 * 0.01 * 100.0), 0.45);
  // Values with 15 digits or fewer are kept as they are.
  for (double v : {116.41, -9.9, 1e-7, 123456789.125, 0.1, 0.0, -2.0317353130526}) {
    EXPECT_EQ(host::RoundedToTableDigits(v), v) << v;
  }
}

}  // namespace
