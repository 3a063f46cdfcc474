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
  EXPECT_EQ(ValueOf(rows[11], "DistrictCode"), CVODiduvorData::kDistrictSevereColdA);  // 哈尔滨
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
      // A spreadsheet's other separators make one long column, which the message explains.
      {"semicolons", "Country;Province;City;JD\n中国;广东;广州;113,3\n", 1, 1, "separated by \";\", where the file needs commas"},
      {"semicolons after a comma", "Country,Province;City\n", 1, 2, "separated by \";\""},
      {"tabs", "Country\tProvince\tCity\n", 1, 1, "separated by tabs"},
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

TEST(WeatherCsvRead, ValuesTheEditorOrAStationCannotHaveAreRefusedWhereTheyStand) {
  const std::string header = "Country,Province,City,DjLfStCxXz_N,JD,WD,XjTfSwXdSd,DjDqy,DjCnSwGqWd\n";
  const std::string good = "中国,北京,北京,0.5,116.47,39.8,61,1021.7,-7.6\n";
  struct Case {
    std::string line;
    std::size_t column;
    const char* saying;
  };
  const Case cases[] = {
      {"中国,北京,北京,5,116.47,39.8,61,1021.7,-7.6\n", 4, "(DjLfStCxXz_N): 5 is outside 0 to 1, the range the city editor accepts"},
      {"中国,北京,北京,0.5,1190,39.8,61,1021.7,-7.6\n", 5, "(JD): 1190 is outside -180 to 180 degrees"},
      {"中国,北京,北京,0.5,116.47,95,61,1021.7,-7.6\n", 6, "(WD): 95 is outside -90 to 90 degrees"},
      {"中国,北京,北京,0.5,116.47,39.8,450,1021.7,-7.6\n", 7, "(XjTfSwXdSd): 450 is outside 0 to 100 %"},
      {"中国,北京,北京,0.5,116.47,39.8,61,102170,-7.6\n", 8, "(DjDqy): 102170 is outside 300 to 1100 hPa"},
      {"中国,北京,北京,0.5,116.47,39.8,61,1021.7,-76\n", 9, "(DjCnSwGqWd): -76 is outside -70 to 60 °C"},
  };
  for (const Case& c : cases) {
    std::vector<WeatherCsvRow> rows;
    WeatherCsvError error;
    EXPECT_FALSE(ReadWeatherCsv(header + good + c.line, rows, error)) << c.line;
    EXPECT_EQ(error.line, 3u) << error.Text();
    EXPECT_EQ(error.column, c.column) << error.Text();
    EXPECT_NE(error.Text().find(c.saying), std::string::npos) << error.Text();
  }
}

TEST(WeatherCsvRead, ContradictionsAreWarnedOfByLineAndTheRowsAreKept) {
  const std::string text =
      "Country,Province,City,XjKtSwGqWd,XjKtSwSqWd,DjCnSwGqWd,DjKtSwGqWd,DjTfSwGqWd\n"
      "中国,安徽,安庆,35.3,28.1,-0.2,2.9,4\n"
      "中国,安徽,合肥,35,28.1,-1.7,-4.2,1\n"
      "中国,测试,湿球,30,31,-1,-2,-3\n";
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  std::vector<host::WeatherCsvMessage> warnings;
  ASSERT_TRUE(ReadWeatherCsv(text, rows, error, &warnings)) << error.Text();
  EXPECT_EQ(rows.size(), 3u);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].Text(),
            "line 2, column 7: the winter air-conditioning temperature is above the heating temperature "
            "(DjKtSwGqWd 2.9 > DjCnSwGqWd -0.2 °C)");
  EXPECT_EQ(warnings[1].line, 4u);
  EXPECT_EQ(warnings[1].column, 5u);  // XjKtSwSqWd, the first of the two
  EXPECT_NE(warnings[1].message.find("wet-bulb temperature is above the dry-bulb"), std::string::npos);
  EXPECT_EQ(warnings[2].line, 4u);
  EXPECT_NE(warnings[2].message.find("ventilation temperature is below the heating"), std::string::npos);
}

TEST(WeatherCsvRead, NamesFollowTheEditorsRuleAndEmptyLinesOfCellsArePassedOver) {
  const std::string text =
      ",,,\r\n"
      "Country,Province,City,DjDqy\r\n"
      " 中国 ,\t北京,北京  ,1021.7\r\n"
      ",,,\r\n"
      "中国,上海,上海,\r\n"
      ",,,\r\n"
      ",,,\r\n";
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  ASSERT_TRUE(ReadWeatherCsv(text, rows, error)) << error.Text();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].line, 3u);
  EXPECT_EQ(rows[0].country, "中国");
  EXPECT_EQ(rows[0].province, "北京");
  EXPECT_EQ(rows[0].city, "北京");
  EXPECT_EQ(rows[1].line, 5u);
  EXPECT_TRUE(rows[1].values.empty());

  // A name of blanks only is refused, as the editor refuses it.
  EXPECT_FALSE(ReadWeatherCsv("Country,Province,City\n中国,  ,北京\n", rows, error));
  EXPECT_EQ(error.Text(), "line 2, column 2 (Province): the name is only blanks");
  // Only header and empty lines of cells: nothing to store, and no error.
  ASSERT_TRUE(ReadWeatherCsv("Country,Province,City\n,,\n,,\n", rows, error)) << error.Text();
  EXPECT_TRUE(rows.empty());
}

// A name is one line of text: a control character or a line separator in it is refused at the
// line and column of the character itself, also inside quotes that run over lines.
TEST(WeatherCsvRead, ANameWithAControlCharacterIsRefusedWhereTheCharacterStands) {
  struct Case {
    const char* text;
    std::size_t line, column;
    const char* says;
  };
  const Case cases[] = {
      {"Country,Province,City\n中国,广东,\"广\n州\"\n", 2, 9, "(City): the name holds a line feed (U+000A) at character 2"},
      {"Country,Province,City\n中国,广东,\"广\r\n州\"\n", 2, 9, "a carriage return (U+000D)"},
      {"Country,Province,City\n中国,深\t圳,深圳\n", 2, 5, "(Province): the name holds a tab (U+0009)"},
      {"Country,Province,City\n\"a\"\"b\x7f\",x,y\n", 2, 6, "(Country): the name holds the control character U+007F at character 4"},
      {"Country,Province,City\n中国,广东,x\xC2\x85y\n", 2, 8, "a next-line character (U+0085)"},
      {"Country,Province,City\n中国,广东,广州\n\n中国,广东,x\xE2\x80\xA8\n", 4, 8, "a line separator (U+2028)"},
      {"Country,Province,City\n中国,广东,x\xE2\x80\xA9\n", 2, 8, "a paragraph separator (U+2029)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<WeatherCsvRow> rows;
    WeatherCsvError error;
    ASSERT_FALSE(ReadWeatherCsv(c.text, rows, error));
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << error.Text();
    EXPECT_EQ(error.place.line, c.line) << error.Text();
    EXPECT_EQ(error.place.column, c.column) << error.Text();
  }
  // Blanks around a name are still dropped, and text beyond ASCII is text.
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  ASSERT_TRUE(ReadWeatherCsv("Country,Province,City\n\"\t越南\n\",Hà Nội,河内市\n", rows, error)) << error.Text();
  EXPECT_EQ(rows.at(0).country, "越南");
}

TEST(WeatherCsvRead, TheNationalCatalogueReadsWholeWithItsOneDoubtfulRow) {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/data/design-code-stations.csv", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<WeatherCsvRow> rows;
  WeatherCsvError error;
  std::vector<host::WeatherCsvMessage> warnings;
  ASSERT_TRUE(ReadWeatherCsv(text.str(), rows, error, &warnings)) << error.Text();
  EXPECT_EQ(rows.size(), 294u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, 92u);
  EXPECT_EQ(rows[90].city, "安庆");
  EXPECT_EQ(rows[90].line, 92u);
  // Harbin: fourteen design values and its climate zone; the source has no wind speeds.
  const WeatherCsvRow& harbin = rows[55];
  EXPECT_EQ(harbin.city, "哈尔滨");
  EXPECT_DOUBLE_EQ(ValueOf(harbin, "DjCnSwGqWd"), -24.2);
  EXPECT_EQ(harbin.values.size(), 15u);
  EXPECT_FALSE(harbin.Given().test(Quelmor::WeatherColumnIndex(*host::FindWeatherColumn("DjSwPjFs"))));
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
