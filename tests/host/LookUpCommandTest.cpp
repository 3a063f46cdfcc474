// find, nearest, list and compare, run as the built command on each record-store engine, on the
// sample catalogue with a few cities of the western and southern hemispheres and a handbook table
// that has a city the design-code table lacks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "host/RunCommand.h"
#include "records/Csv.h"
#include "support/BackendTest.h"

namespace {

using hosttest::CommandResult;
using vdv_test::TempDatabase;

const std::string kSample = std::string(VDV_SOURCE_DIR) + "/data/sample-cities.csv";

// Design-code rows beside the sample's.
const char* const kAbroad =
    "Country,Province,City,WD,JD,XjDqy\n"
    "巴西,圣保罗州,圣保罗,-23.55,-46.63,924\n"
    "阿根廷,布宜诺斯艾利斯,布宜诺斯艾利斯,-34.60,-58.38,1013\n"
    "美国,纽约州,纽约,40.71,-74.01,1013.2\n"
    "Côte d'Ivoire,Lagunes,Abidjan,5.32,-4.03,1008.25\n";

// Handbook rows: Beijing with three values of its own, Shanghai as the sample gives it, and a city
// that only the handbook has. Each gives the columns the sample gives, so that the others are
// equal (or missing) in both tables.
const char* const kHandbook =
    "Country,Province,City,DistrictCode,WD,JD,XjKtSwGqWd,XjKtSwSqWd,XjDqy,DjKtSwGqWd,ZlYPjXdSd,DjKtSwXdSd,DjDqy\n"
    "中国,北京,北京,寒冷地区,39.80,116.47,33.5,26.4,1000.2,-9.9,45,45,1020.4\n"
    "中国,上海,上海,夏热冬冷地区,31.23,121.47,34.4,28.2,1005.3,-2.2,75,75,1025.1\n"
    "中国,新疆,乌鲁木齐,严寒地区B区,43.83,87.62,33.5,18.2,906.7,-23.7,78,78,924.6\n";

class LookUpCommand : public vdv_test::BackendTest {
 protected:
  void SetUp() override {
    vdv_test::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Run({"import", kSample}).exitStatus, 0);
    ASSERT_EQ(Run({"import", File("abroad.csv", kAbroad)}).exitStatus, 0);
    const CommandResult handbook = Run({"import", "--source", "1", File("handbook.csv", kHandbook)});
    ASSERT_EQ(handbook.exitStatus, 0) << handbook.err;
  }

  CommandResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", Db().Uri()});
    return hosttest::RunVodiduvor(args);
  }

  std::string File(const std::string& name, const std::string& text) {
    const std::string path = Db().Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string Id(const std::string& city) {
    return std::to_string(Db().Integer("select Id from " + TempDatabase::CityTable() + " where Name=?", {city}));
  }
  std::string IdOf(const std::string& table, const std::string& name) {
    return std::to_string(Db().Integer("select Id from " + table + " where Name=?", {name}));
  }

  static void ExpectOneLineError(const CommandResult& r, int status, const std::string& says) {
    EXPECT_EQ(r.exitStatus, status) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(hosttest::LineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("vodiduvor: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << "wanted \"" << says << "\" in: " << r.err;
  }
};

// The words of each line of text.
std::vector<std::vector<std::string>> Words(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back();
    for (std::string word; words >> word;) lines.back().push_back(word);
  }
  return lines;
}

// The line of a table whose first word is first.
std::vector<std::string> Row(const std::string& text, const std::string& first) {
  for (const auto& words : Words(text))
    if (!words.empty() && words[0] == first) return words;
  return {};
}

// --- find ---------------------------------------------------------------------------------------

TEST_P(LookUpCommand, FindPrintsIdAndPathBestMatchFirst) {
  const CommandResult r = Run({"find", "广"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Guangzhou by its own name, Shenzhen by its province's.
  EXPECT_EQ(r.out, Id("广州") + "\t中国/广东/广州\n" + Id("深圳") + "\t中国/广东/深圳\n");
  EXPECT_TRUE(r.err.empty()) << r.err;

  // What people type: pinyin, its initials, any case; accents beyond Latin-1.
  for (const char* typed : {"beijing", "bj", "BEIJING", "beij", "Bei Jing"}) {
    const CommandResult found = Run({"find", typed});
    EXPECT_EQ(found.exitStatus, 0) << typed << ": " << found.err;
    EXPECT_EQ(found.out.rfind(Id("北京") + "\t中国/北京/北京\n", 0), 0u) << typed << ":\n" << found.out;
  }
  EXPECT_EQ(Run({"find", "cote"}).out, Id("Abidjan") + "\tCôte d'Ivoire/Lagunes/Abidjan\n");
  EXPECT_EQ(Run({"find", "ABID"}).out, Id("Abidjan") + "\tCôte d'Ivoire/Lagunes/Abidjan\n");
  EXPECT_EQ(Run({"find", "côte"}).out, Id("Abidjan") + "\tCôte d'Ivoire/Lagunes/Abidjan\n");
  // --source keeps the cities with a row in that table: Urumqi is only in the handbook.
  EXPECT_EQ(Run({"find", "--source", "1", "乌鲁"}).out, Id("乌鲁木齐") + "\t中国/新疆/乌鲁木齐\n");
  ExpectOneLineError(Run({"find", "--source", "0", "乌鲁"}), 1, "among the cities with a row in the design-code table");
}

TEST_P(LookUpCommand, FindAsJson) {
  const CommandResult r = Run({"find", "--json", "深"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const auto json = nlohmann::json::parse(r.out);
  ASSERT_EQ(json.size(), 1u) << r.out;
  EXPECT_EQ(json[0]["CId"], std::stol(Id("深圳")));
  EXPECT_EQ(json[0]["CountryName"], "中国");
  EXPECT_EQ(json[0]["ProvinceName"], "广东");
  EXPECT_EQ(json[0]["CityName"], "深圳");
}

TEST_P(LookUpCommand, FindWithoutAMatchOrWithoutText) {
  ExpectOneLineError(Run({"find", "不存在"}), 1, "no city, province or country name contains \"不存在\"");
  ExpectOneLineError(Run({"find", "--", "-x"}), 1, "contains \"-x\"");  // an operand, not an option
  ExpectOneLineError(Run({"find", ""}), 2, "the text to find is empty");
}

// --- nearest ------------------------------------------------------------------------------------

TEST_P(LookUpCommand, NearestToAPointOfTheSouthernAndWesternHemispheres) {
  const CommandResult r = Run({"nearest", "-34.6", "-58.38", "-n", "3"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, Id("布宜诺斯艾利斯") + "\t0.0 km\t阿根廷/布宜诺斯艾利斯/布宜诺斯艾利斯\t-34.6, -58.38\n" +
                       Id("圣保罗") + "\t1674.7 km\t巴西/圣保罗州/圣保罗\t-23.55, -46.63\n" + Id("Abidjan") +
                       "\t7210.7 km\tCôte d'Ivoire/Lagunes/Abidjan\t5.32, -4.03\n");
  // After "--" as well, and five cities by default.
  const CommandResult operands = Run({"nearest", "--", "-34.6", "-58.38"});
  ASSERT_EQ(operands.exitStatus, 0) << operands.err;
  EXPECT_EQ(hosttest::LineCount(operands.out), 5);
  EXPECT_EQ(operands.out.substr(0, r.out.size()), r.out);
}

TEST_P(LookUpCommand, NearestAsJsonAndFromTheHandbookTable) {
  const CommandResult r = Run({"nearest", "--json", "--source", "1", "-n", "10", "40", "116"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const auto json = nlohmann::json::parse(r.out);
  ASSERT_EQ(json.size(), 3u) << r.out;  // the handbook table has three cities
  EXPECT_EQ(json[0]["CityName"], "北京");
  EXPECT_EQ(json[0]["LatitudeDeg"], 39.8);
  EXPECT_EQ(json[0]["LongitudeDeg"], 116.47);
  EXPECT_NEAR(json[0]["DistanceKm"].get<double>(), 45.85, 0.01);
  EXPECT_EQ(json[1]["CityName"], "上海");
  EXPECT_EQ(json[2]["CityName"], "乌鲁木齐");
}

TEST_P(LookUpCommand, NearestRefusesPointsOffTheGlobe) {
  ExpectOneLineError(Run({"nearest", "91", "0"}), 2, "the latitude 91 is not between -90 and 90 degrees");
  ExpectOneLineError(Run({"nearest", "0", "-180.5"}), 2, "the longitude -180.5 is not between -180 and 180 degrees");
  ExpectOneLineError(Run({"nearest", "-n", "0", "0", "0"}), 2, "it must be 1 or more");
  ExpectOneLineError(Run({"nearest", "0", "east"}), 2, "east");
  ExpectOneLineError(Run({"nearest", "0"}), 2, "nearest takes LAT LON, 2 values; 1 was given");
}

TEST_P(LookUpCommand, NearestTellsOfRowsWithoutAPlaceAndOfATableWithoutOne) {
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("某国"), "某省"), "无处");
  Db().AddWeather(city, {{"XjDqy", 1000.0}}, /*handbook=*/true);  // WD and JD 0
  const CommandResult r = Run({"nearest", "--source", "1", "0", "0"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(hosttest::LineCount(r.out), 3);
  EXPECT_EQ(r.out.find("无处"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "vodiduvor: note: 1 row of the handbook table without a place (no latitude and longitude) was "
                   "passed over\n");

  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::WeatherNewTable() + " where CId<>" + std::to_string(city)));
  const CommandResult none = Run({"nearest", "--source", "1", "0", "0"});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find("vodiduvor: no city of the handbook table has a place\n"), std::string::npos) << none.err;
}

// --- list ---------------------------------------------------------------------------------------

TEST_P(LookUpCommand, ListOneLevelAtATime) {
  const std::string country = TempDatabase::CountryTable();
  const std::string province = TempDatabase::ProvinceTable();
  const CommandResult countries = Run({"list"});
  ASSERT_EQ(countries.exitStatus, 0) << countries.err;
  EXPECT_EQ(countries.out, IdOf(country, "中国") + "\t中国\n" + IdOf(country, "巴西") + "\t巴西\n" +
                               IdOf(country, "阿根廷") + "\t阿根廷\n" + IdOf(country, "美国") + "\t美国\n" +
                               IdOf(country, "Côte d'Ivoire") + "\tCôte d'Ivoire\n");
  const CommandResult provinces = Run({"list", "中国"});
  ASSERT_EQ(provinces.exitStatus, 0) << provinces.err;
  EXPECT_EQ(Words(provinces.out).size(), 13u) << provinces.out;  // twelve of the sample, and Xinjiang
  EXPECT_EQ(Words(provinces.out)[0], (std::vector<std::string>{IdOf(province, "北京"), "北京"}));
  EXPECT_EQ(Words(provinces.out)[12], (std::vector<std::string>{IdOf(province, "新疆"), "新疆"}));
  // The cities with the tables that hold a row for them.
  EXPECT_EQ(Run({"list", "中国", "北京"}).out, Id("北京") + "\t北京\tdesign-code,handbook\n");
  EXPECT_EQ(Run({"list", "中国", "新疆"}).out, Id("乌鲁木齐") + "\t乌鲁木齐\thandbook\n");
  EXPECT_EQ(Run({"list", "中国", "广东"}).out, Id("广州") + "\t广州\tdesign-code\n" + Id("深圳") + "\t深圳\tdesign-code\n");

  const auto json = nlohmann::json::parse(Run({"list", "--json", "中国", "北京"}).out);
  EXPECT_EQ(json, nlohmann::json::parse("[{\"Id\":" + Id("北京") +
                                        ",\"Name\":\"北京\",\"DesignCodeRow\":true,\"HandbookRow\":true}]"));
}

TEST_P(LookUpCommand, ListOfANameThatIsNotThere) {
  ExpectOneLineError(Run({"list", "火星"}), 2, "no country is named \"火星\"");
  ExpectOneLineError(Run({"list", "中国", "火星"}), 2, "no province of 中国 is named \"火星\"");
  ExpectOneLineError(Run({"list", "中国", "北京", "北京"}), 2, "list does not take \"北京\"");
}

// --- compare ------------------------------------------------------------------------------------

TEST_P(LookUpCommand, CompareMarksValuesThatDiffer) {
  const CommandResult r = Run({"compare", "--names", "中国", "北京", "北京"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "中国/北京/北京 (city " + Id("北京") + ")");
  EXPECT_EQ(Row(r.out, "column"), (std::vector<std::string>{"column", "unit", "design-code", "handbook"}));
  EXPECT_EQ(Row(r.out, "JD"), (std::vector<std::string>{"JD", "degrees", "116.41", "116.47", "differs"}));
  EXPECT_EQ(Row(r.out, "WD"), (std::vector<std::string>{"WD", "degrees", "39.9", "39.8", "differs"}));
  EXPECT_EQ(Row(r.out, "XjDqy"), (std::vector<std::string>{"XjDqy", "hPa", "998.6", "1000.2", "differs"}));
  EXPECT_EQ(Row(r.out, "DjDqy"), (std::vector<std::string>{"DjDqy", "hPa", "1020.4", "1020.4"}));
  EXPECT_EQ(Row(r.out, "ZlYPjXdSd"), (std::vector<std::string>{"ZlYPjXdSd", "percent", "45", "45"}));
  EXPECT_EQ(Row(r.out, "DjKtSwGqWd"), (std::vector<std::string>{"DjKtSwGqWd", "°C", "-9.9", "-9.9"}));
  EXPECT_EQ(Row(r.out, "DistrictCode"), (std::vector<std::string>{"DistrictCode", "寒冷地区", "寒冷地区"}));
  // The moist-air values follow from the columns: the design-code row's lower summer pressure
  // (998.6 against 1000.2 hPa) at the same dry and wet bulbs means a little more moisture; the
  // winter rows agree (-9.9 degrees C, 45 %, 1020.4 hPa).
  EXPECT_EQ(Row(r.out, "SummerHumidityRatio"),
            (std::vector<std::string>{"SummerHumidityRatio", "g/kg", "19.18", "19.14", "differs"}));
  EXPECT_EQ(Row(r.out, "SummerEnthalpy"), (std::vector<std::string>{"SummerEnthalpy", "kJ/kg", "82.87", "82.77", "differs"}));
  EXPECT_EQ(Row(r.out, "WinterHumidityRatio"), (std::vector<std::string>{"WinterHumidityRatio", "g/kg", "0.79", "0.79"}));
  EXPECT_EQ(Row(r.out, "WinterEnthalpy"), (std::vector<std::string>{"WinterEnthalpy", "kJ/kg", "-7.99", "-7.99"}));
  // The title, the header, one line per column, the moist-air line and its five values.
  EXPECT_EQ(Words(r.out).size(), 2u + 32u + 1u + 5u);
  // By id, the same.
  EXPECT_EQ(Run({"compare", "--city-id", Id("北京")}).out, r.out);
}

TEST_P(LookUpCommand, CompareACityThatOneTableLacks) {
  const CommandResult r = Run({"compare", "--", "中国", "新疆", "乌鲁木齐"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("\nthe design-code table has no row for this city\n"), std::string::npos) << r.out;
  EXPECT_EQ(Row(r.out, "JD"), (std::vector<std::string>{"JD", "degrees", "—", "87.62", "missing", "in", "design-code"}));
  EXPECT_EQ(Row(r.out, "DistrictCode"),
            (std::vector<std::string>{"DistrictCode", "—", "严寒地区B区", "missing", "in", "design-code"}));

  const auto json = nlohmann::json::parse(Run({"compare", "--json", "--city-id", Id("乌鲁木齐")}).out);
  EXPECT_EQ(json["CityName"], "乌鲁木齐");
  EXPECT_EQ(json["DesignCodeRow"], false);
  EXPECT_EQ(json["HandbookRow"], true);
  ASSERT_EQ(json["Columns"].size(), 32u);
  EXPECT_EQ(json["Columns"][0], nlohmann::json::parse("{\"Column\":\"JD\",\"Unit\":\"degrees\",\"DesignCode\":null,"
                                                      "\"Handbook\":87.62,\"Agreement\":\"missing in design-code\"}"));
  // The moist-air values of a table without a row are missing too.
  ASSERT_EQ(json["MoistAir"].size(), 5u);
  for (const auto& value : json["MoistAir"]) {
    EXPECT_TRUE(value["DesignCode"].is_null()) << value;
    if (!value["Handbook"].is_null()) {
      EXPECT_EQ(value["Agreement"], "missing in design-code") << value;
    }
  }
  EXPECT_EQ(json["MoistAir"][0]["Value"], "SummerHumidityRatio");
  EXPECT_EQ(json["MoistAir"][0]["Unit"], "g/kg");
}

TEST_P(LookUpCommand, CompareAllListsTheCitiesWhoseRowsDifferOrAreAlone) {
  const CommandResult r = Run({"compare", "--all"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::string expected;
  for (const char* city : {"北京", "广州", "深圳", "天津", "重庆", "南京", "杭州", "武汉", "成都", "西安", "哈尔滨", "拉萨",
                           "乌鲁木齐", "圣保罗", "布宜诺斯艾利斯", "纽约", "Abidjan"}) {
    const std::string path = Db().Text("select co.Name || '/' || p.Name || '/' || ci.Name from " +
                                           TempDatabase::CityTable() + " ci join " + TempDatabase::ProvinceTable() +
                                           " p on p.Id=ci.PId join " + TempDatabase::CountryTable() +
                                           " co on co.Id=p.CId where ci.Name=?",
                                       {city})
                                 .value_or("?");
    const std::string what = std::string(city) == "北京"      ? "differs in JD, WD, XjDqy"
                             : std::string(city) == "乌鲁木齐" ? "only in the handbook table"
                                                             : "only in the design-code table";
    expected += Id(city) + "\t" + path + "\t" + what + "\n";
  }
  EXPECT_EQ(r.out, expected);  // Shanghai's two rows agree

  const auto json = nlohmann::json::parse(Run({"compare", "--all", "--json"}).out);
  ASSERT_EQ(json.size(), 17u);
  EXPECT_EQ(json[0]["CityName"], "北京");
  EXPECT_EQ(json[0]["Differs"], nlohmann::json::parse("[\"JD\",\"WD\",\"XjDqy\"]"));
  EXPECT_EQ(json[1]["HandbookRow"], false);
}

TEST_P(LookUpCommand, CompareMarksAnEmptyCellAsMissing) {
  ASSERT_TRUE(Db().AllowEmptyCells(TempDatabase::WeatherNewTable()));
  ASSERT_TRUE(Db().Exec("update " + TempDatabase::WeatherNewTable() + " set XjDqy=null where CId=" + Id("上海")));
  const CommandResult r = Run({"compare", "--names", "中国", "上海", "上海"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(Row(r.out, "XjDqy"), (std::vector<std::string>{"XjDqy", "hPa", "1005.3", "—", "missing", "in", "handbook"}));
  EXPECT_EQ(Row(r.out, "DjDqy"), (std::vector<std::string>{"DjDqy", "hPa", "1025.1", "1025.1"}));
  const CommandResult all = Run({"compare", "--all"});
  EXPECT_NE(all.out.find(Id("上海") + "\t中国/上海/上海\tmissing in handbook: XjDqy\n"), std::string::npos) << all.out;
}

TEST_P(LookUpCommand, CompareNeedsOneCityOrAll) {
  ExpectOneLineError(Run({"compare"}), 2, "compare needs --city-id N");
  ExpectOneLineError(Run({"compare", "--all", "--city-id", "1"}), 2, "--city-id and --all cannot be given together");
  ExpectOneLineError(Run({"compare", "--city-id", "99999"}), 2, "no city has the id 99999");
  ExpectOneLineError(Run({"compare", "--names", "中国", "北京", "海淀"}), 2, "no city of 中国/北京 is named \"海淀\"");
}

// --- names that begin with "-", JSON numbers ----------------------------------------------------

TEST_P(LookUpCommand, NamesAfterTheEndOfOptions) {
  ASSERT_EQ(Run({"import", File("dashes.csv", "Country,Province,City,WD,JD\n中国,--,-x,1,2\n")}).exitStatus, 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"show", "--", "中国", "--", "-x"},
           {"show", "--names", "--", "中国", "--", "-x"},
           {"show", "--source", "1", "--", "中国", "--", "-x"},
       }) {
    const CommandResult r = Run(args);
    // The handbook table has no row for the city: status 3, the record printed all the same.
    ASSERT_EQ(r.exitStatus, args[1] == "--source" ? 3 : 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["ProvinceName"], "--");
    EXPECT_EQ(json["CityName"], "-x");
  }
  EXPECT_EQ(nlohmann::json::parse(Run({"compare", "--json", "--", "中国", "--", "-x"}).out)["CityName"], "-x");
  EXPECT_EQ(Run({"list", "--", "中国", "--"}).out, Id("-x") + "\t-x\tdesign-code\n");
  // Without "--" the names read as options; the manager takes the same operands.
  EXPECT_EQ(Run({"show", "--names", "中国", "--", "-x"}).exitStatus, 2);
  const CommandResult manage = Run({"manage", "--", "中国", "--", "-x"});
  EXPECT_EQ(manage.exitStatus, 2);
  EXPECT_NE(manage.err.find("no display"), std::string::npos) << manage.err;
}

TEST_P(LookUpCommand, JsonNumbersHaveAtMostFifteenDigits) {
  const CommandResult r = Run({"show", "--names", "中国", "上海", "上海"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // 1025.1 hPa and 75 % in the record's Pa and fraction, without the round-off of the conversion.
  EXPECT_NE(r.out.find("\"DjDqy\":102510.0,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"ZlYPjXdSd\":0.75,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"JD\":2.12005144239751,"), std::string::npos) << r.out;
}

// --- --format and --source ---------------------------------------------------------------------

// A JSON value as the CSV form writes it.
std::string AsCsvCell(const nlohmann::json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_array()) {
    std::string cell;
    for (const auto& item : value) cell += (cell.empty() ? "" : " ") + AsCsvCell(item);
    return cell;
  }
  return value.dump();
}

// Every answer in each format: the CSV's header holds the JSON's keys in their order and each
// line the values of one object; the default is the format the command always had.
TEST_P(LookUpCommand, EveryAnswerInEachFormatHoldsTheSameFields) {
  struct Case {
    std::vector<std::string> args;
    const char* defaultFormat;
  };
  const Case cases[] = {
      {{"find", "广"}, "text"},
      {{"nearest", "31", "121", "-n", "2"}, "text"},
      {{"list"}, "text"},
      {{"list", "中国", "广东"}, "text"},
      {{"compare", "--names", "中国", "北京", "北京"}, "text"},
      {{"compare", "--all"}, "text"},
      {{"show", "--names", "中国", "北京", "北京"}, "json"},
      {{"export", "--source", "handbook"}, "csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    auto with = [&](const std::string& format) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--format", format});
      return Run(args);
    };
    const CommandResult json = with("json"), csv = with("csv"), text = with("text");
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(Run(c.args).out, with(c.defaultFormat).out);

    nlohmann::ordered_json objects = nlohmann::ordered_json::parse(json.out);
    if (c.args[0] == "show") objects = nlohmann::ordered_json::array({objects});
    if (c.args[0] == "compare" && c.args[1] == "--names") objects = objects["Columns"];
    ASSERT_TRUE(objects.is_array() && !objects.empty()) << json.out;
    std::vector<Quelmor::CsvRecord> records;
    Quelmor::CsvError error;
    ASSERT_TRUE(Quelmor::ParseCsv(csv.out, records, error)) << error.message << "\n" << csv.out;
    ASSERT_EQ(records.size(), objects.size() + 1) << csv.out;
    std::vector<std::string> keys;
    for (const auto& item : objects[0].items()) keys.push_back(item.key());
    EXPECT_EQ(records[0].fields, keys);
    for (std::size_t k = 0; k < objects.size(); ++k) {
      std::vector<std::string> values;
      for (const auto& item : objects[k].items()) values.push_back(AsCsvCell(item.value()));
      ASSERT_EQ(records[k + 1].fields.size(), values.size());
      for (std::size_t f = 0; f < values.size(); ++f) {
        const auto& value = objects[k][keys[f]];
        if (value.is_number_float()) EXPECT_DOUBLE_EQ(std::stod(records[k + 1].fields[f]), value.get<double>()) << keys[f];
        else EXPECT_EQ(records[k + 1].fields[f], values[f]) << keys[f];
      }
    }
  }
}

// The record as text: a line per field with the unit the host receives it in.
TEST_P(LookUpCommand, TheRecordAsTextNamesEachFieldsUnit) {
  const CommandResult r = Run({"show", "--names", "中国", "北京", "北京", "--format", "text"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(Row(r.out, "XjDqy"), (std::vector<std::string>{"XjDqy", "99860", "Pa"})) << r.out;  // 998.6 hPa
  EXPECT_EQ(Row(r.out, "ZlYPjXdSd"), (std::vector<std::string>{"ZlYPjXdSd", "0.45", "fraction"})) << r.out;
  EXPECT_EQ(Row(r.out, "JD").at(2), "radians") << r.out;
  EXPECT_EQ(Row(r.out, "DistrictCode"), (std::vector<std::string>{"DistrictCode", "3", "code:", "寒冷地区"})) << r.out;
  EXPECT_EQ(Row(r.out, "XjSwPjFs"), (std::vector<std::string>{"XjSwPjFs", "null"})) << "no value, no unit: " << r.out;
}

// An empty answer is printed empty in the format asked for, with status 1 and the message.
TEST_P(LookUpCommand, AnEmptyAnswerIsAnEmptyArrayOrAHeaderAlone) {
  const CommandResult json = Run({"find", "--format", "json", "不存在"});
  EXPECT_EQ(json.exitStatus, 1);
  EXPECT_EQ(json.out, "[]\n");
  EXPECT_NE(json.err.find("no city, province or country name contains"), std::string::npos) << json.err;
  EXPECT_EQ(Run({"find", "--json", "不存在"}).out, "[]\n");
  const CommandResult csv = Run({"find", "--format", "csv", "不存在"});
  EXPECT_EQ(csv.exitStatus, 1);
  EXPECT_EQ(csv.out, "CId,CountryName,ProvinceName,CityName\r\n");
  const CommandResult text = Run({"find", "不存在"});
  EXPECT_EQ(text.exitStatus, 1);
  EXPECT_EQ(text.out, "");
  // A table without rows exports as an empty array.
  Db().Exec("delete from " + TempDatabase::WeatherNewTable());
  const CommandResult none = Run({"export", "--source", "handbook", "--format", "json"});
  EXPECT_EQ(none.exitStatus, 0) << none.err;
  EXPECT_EQ(none.out, "[]\n");
}

TEST_P(LookUpCommand, SourceByTheTablesNameOrNumberAndFormatByItsName) {
  const std::string urumqi = Id("乌鲁木齐") + "\t中国/新疆/乌鲁木齐\n";
  for (const char* handbook : {"1", "handbook", "HANDBOOK"}) EXPECT_EQ(Run({"find", "--source", handbook, "乌鲁"}).out, urumqi);
  for (const char* code : {"0", "code", "design-code"})
    EXPECT_EQ(Run({"find", "--source", code, "乌鲁"}).exitStatus, 1) << code;
  ExpectOneLineError(Run({"find", "--source", "2", "乌鲁"}), 2, "--source: \"2\" is not a table; give code (or 0)");
  ExpectOneLineError(Run({"find", "--format", "xml", "乌鲁"}), 2, "--format: \"xml\" is not a format; give one of text|json|csv");
  ExpectOneLineError(Run({"export", "--format", "json", "--bom"}), 2, "--bom is for csv and text");
  EXPECT_EQ(Run({"find", "--json", "--format", "csv", "乌鲁"}).exitStatus, 2);
}

VDV_INSTANTIATE_BACKENDS(LookUpCommand);

}  // namespace
