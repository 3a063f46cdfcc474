#include "host/WeatherCsv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using host::ReadWeatherCsv;
using host::WeatherCsvError;
using host::WeatherCsvRow;

std::string SampleText() {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/data/sample-cities.csv", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double ValueOf(const WeatherCsvRow& row, const char* column) {
  for (const auto& v : row.values)
    if (std::string(v.column->name) == column) return v.tableValue;
  ADD_FAILURE() << "no value for " << column << " on line " << row.line;
  return 0.0;
}

TEST(WeatherCsvRead, ReadsTheSampleCatalogueInTableUnits) {
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  ASSERT_TRUE(ReadWeatherCsv(SampleText(), rows, error)) << error.Text();
  ASSERT_EQ(rows.size(), 13u);
  const WeatherCsvRow& beijing = rows[0];
  EXPECT_EQ(beijing.line, 2u);
  EXPECT_EQ(beijing.country, "中国");
  EXPECT_EQ(beijing.province, "北京");
  EXPECT_EQ(beijing.city, "北京");
  EXPECT_DOUBLE_EQ(ValueOf(beijing, "XjDqy"), 998.6);  // hPa, as the file gives it
  EXPECT_DOUBLE_EQ(ValueOf(beijing, "ZlYPjXdSd"), 45.0);  // percent
  EXPECT_DOUBLE_EQ(ValueOf(beijing, "JD"), 116.41);
  EXPECT_EQ(ValueOf(beijing, "DistrictCode"), CVODiduvorData::kDistrictCold);
  EXPECT_EQ(ValueOf(rows[11], "DistrictCode"), CVODiduvorData::kDistrictSevereColdB);  // 哈尔滨
  EXPECT_EQ(beijing.values.size(), 10u);  // the sample's ten weather columns
}

TEST(WeatherCsvRead, HeaderNamesAreMatchedWithoutCaseAndEmptyCellsCarryNoValue) {
  const std::string text =
      "country,PROVINCE,City,xjdqy,XjKtDqTmDDj\n"
      "中国,北京,北京,,3\n"
      "\"United States\",\"New York\",\"New York, NY\",1013.25,\n";
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  ASSERT_TRUE(ReadWeatherCsv(text, rows, error)) << error.Text();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].values.size(), 1u);
  EXPECT_STREQ(rows[0].values[0].column->name, "XjKtDqTmDDj");
  EXPECT_EQ(rows[0].values[0].tableValue, 3.0);
  EXPECT_EQ(rows[1].city, "New York, NY");
  ASSERT_EQ(rows[1].values.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[1].values[0].tableValue, 1013.25);
}

TEST(WeatherCsvRead, ErrorsNameTheLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t line, column;
    const char* inText;  // a part of the message
  };
  const std::string header = "Country,Province,City,DistrictCode,XjDqy,XjKtDqTmDDj\n";
  const std::string good = "中国,北京,北京,寒冷地区,998.6,2\n";
  const Case cases[] = {
      {"empty file", "", 1, 0, "header"},
      {"unknown column", "Country,Province,City,XjDqq\n", 1, 4, "XjDqq"},
      {"duplicate column", "Country,Province,City,city\n", 1, 4, "column 3"},
      {"missing City", "Country,Province,XjDqy\n", 1, 0, "City"},
      {"empty column name", "Country,Province,City,\n", 1, 4, "empty"},
      {"not a number", header + good + "中国,上海,上海,夏热冬冷地区,abc,1\n", 3, 5, "(XjDqy): \"abc\" is not a number"},
      {"decimal comma", header + "中国,上海,上海,夏热冬冷地区,\"1005,3\",1\n", 2, 5, "not a number"},
      {"infinite", header + "中国,上海,上海,夏热冬冷地区,inf,1\n", 2, 5, "not a number"},
      {"blank around a number", header + "中国,上海,上海,夏热冬冷地区, 1005.3,1\n", 2, 5, "not a number"},
      {"fraction in a whole-number column", header + "中国,上海,上海,夏热冬冷地区,1005.3,2.5\n", 2, 6, "whole number"},
      {"unknown climate zone", header + good + good + "中国,上海,上海,热带,1005.3,1\n", 4, 4, "热带"},
      {"empty city name", header + "中国,上海,,夏热冬冷地区,1005.3,1\n", 2, 3, "(City): the name is empty"},
      {"too few fields", header + "中国,上海,上海,夏热冬冷地区,1005.3\n", 2, 6, "5 fields"},
      {"too many fields", header + "中国,上海,上海,夏热冬冷地区,1005.3,1,9\n", 2, 7, "7 fields"},
      {"bad quoting", header + good + "中国,上海,\"上海\"x,夏热冬冷地区,1005.3,1\n", 3, 3, "quote"},
  };
  for (const Case& c : cases) {
    std::vector<WeatherCsvRow> rows;
    WeatherCsvError error;
    EXPECT_FALSE(ReadWeatherCsv(c.text, rows, error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.Text();
    EXPECT_EQ(error.column, c.column) << c.name << ": " << error.Text();
    EXPECT_NE(error.Text().find(c.inText), std::string::npos) << c.name << ": " << error.Text();
    EXPECT_EQ(error.Text().find('\n'), std::string::npos) << c.name;
  }
}

TEST(WeatherCsvHeader, HoldsEveryWeatherColumnOnceAndReadsBack) {
  const std::vector<std::string> header = host::WeatherCsvHeader();
  ASSERT_EQ(header.size(), 3u + host::WeatherColumns().size());
  EXPECT_EQ(header[3], "DistrictCode");
  std::string line;
  for (std::size_t k = 0; k < header.size(); ++k) line += (k ? "," : "") + header[k];
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  EXPECT_TRUE(ReadWeatherCsv(line + "\n", rows, error)) << error.Text();
  EXPECT_TRUE(rows.empty());
}

}  // namespace
