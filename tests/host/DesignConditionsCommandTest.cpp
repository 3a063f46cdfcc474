// vodiduvor design-conditions, run as the built command: a real typical year of a catalogue
// station printed column by column with its basis, as text and JSON; stored into that station's
// row; a copy with missing hours; and what it refuses.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;

const std::string kZhengzhou = std::string(VDV_HOURLY_FIXTURE_DIR) + "/CHN_Henan.Zhengzhou.570830_CSWD.epw";

// The columns the design code's definitions give, and the others the records give.
const char* const kColumns[] = {"DjCnSwGqWd", "DjKtSwGqWd", "DjTfSwGqWd", "ZlYPjXdSd", "DjKtSwXdSd", "XjKtSwGqWd", "XjKtSwSqWd",
                                "XjKtRPjWd",  "XjJsRJC",    "XjTfSwGqWd", "XjTfSwXdSd", "ZRYPjXdSd", "DjDqy",     "XjDqy",
                                "DjSwPjFs",   "XjSwPjFs",   "DjSwZdFxPjFs", "DistrictCode", "JD", "WD"};

std::string LineOf(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) return line;
  return "";
}

class DesignConditionsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vodiduvor-hourly-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  CommandResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", "sqlite:" + (folder_ / "weather.db").string()});
    return hosttest::RunVodiduvor(args);
  }
  fs::path folder_;
};

TEST_F(DesignConditionsCommand, EveryColumnWithItsBasisAsTextAndJson) {
  const CommandResult text = Run({"design-conditions", kZhengzhou});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(LineOf(text.out, "station: "),
            "station: Zhengzhou / Henan / CHN (570830), latitude 34.72, longitude 113.65, elevation 110.4 m");
  EXPECT_NE(LineOf(text.out, "record: ").find("8760 hourly lines of 8760 hours, 0 hours missing"), std::string::npos)
      << text.out;
  EXPECT_NE(LineOf(text.out, "note: ").find("a single typical year"), std::string::npos) << text.out;
  EXPECT_NE(LineOf(text.out, "note: ").find("the winter values come out milder"), std::string::npos) << text.out;
  for (const char* column : kColumns) {
    const std::string line = LineOf(text.out, std::string(column) + ": ");
    EXPECT_NE(line.find(" — "), std::string::npos) << column << ": " << line;
  }
  EXPECT_EQ(LineOf(text.out, "XjKtSwGqWd: "),
            "XjKtSwGqWd: 34.7 °C — the dry bulb exceeded in 50 hours a year on average: the 51st highest of 8760 hourly "
            "dry bulbs (1 year); 8760 hours used, 0 missing");
  EXPECT_EQ(LineOf(text.out, "XjDqy: "),
            "XjDqy: 992.5 hPa — the mean of the three hottest months: June, July and August (1 year); 2208 hours used, 0 missing");
  EXPECT_EQ(LineOf(text.out, "DistrictCode: ").rfind("DistrictCode: 寒冷地区 — HDD18 2197, CDD26 114", 0), 0u) << text.out;
  EXPECT_NE(LineOf(text.out, "no value from hourly records for ").find("DBMNPJWD"), std::string::npos) << text.out;
  EXPECT_NE(LineOf(text.out, "extremes: ").find("highest 37.2 °C"), std::string::npos) << text.out;

  const CommandResult json = Run({"design-conditions", "--format", "json", kZhengzhou});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  const auto object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object["TypicalYear"], true);
  EXPECT_EQ(object["Years"], 1);
  EXPECT_EQ(object["HoursMissing"], 0);
  for (const char* column : kColumns) {
    ASSERT_TRUE(object["Columns"].contains(column)) << column;
    EXPECT_FALSE(object["Columns"][column]["Value"].is_null()) << column;
    EXPECT_TRUE(object["Columns"][column]["Basis"].is_string()) << column;
  }
  EXPECT_EQ(object["Columns"]["XjKtSwGqWd"]["Value"], 34.7);
  EXPECT_EQ(object["Columns"]["XjDqy"]["Unit"], "hPa");
  EXPECT_EQ(object["Columns"]["DistrictCode"]["Value"], "寒冷地区");
  EXPECT_EQ(object["DegreeDays"]["HDD18"], 2197);
  EXPECT_EQ(Run({"design-conditions", "--json", kZhengzhou}).out, json.out);
}

TEST_F(DesignConditionsCommand, StoresTheValuesIntoTheStationsRow) {
  ASSERT_EQ(Run({"init", "--catalogue", std::string(VDV_SOURCE_DIR) + "/data/design-code-stations.csv"}).exitStatus, 0);
  const CommandResult r = Run({"design-conditions", "--store", "--names", "中国", "河南", "郑州", kZhengzhou});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, kZhengzhou + ": warning: stored from a typical year, whose winter values are milder than the design code's\n");
  EXPECT_NE(r.out.find("\nimported 1 row into the design-code table (0 added, 1 updated, 0 new cities): 中国 / 河南 / 郑州 (city "),
            std::string::npos)
      << r.out;
  const CommandResult show = Run({"show", "--names", "中国", "河南", "郑州"});
  ASSERT_EQ(show.exitStatus, 0) << show.err;
  const auto record = nlohmann::json::parse(show.out);
  EXPECT_EQ(record["XjKtSwGqWd"], 34.7);
  EXPECT_EQ(record["DjCnSwGqWd"], -1.7);
  EXPECT_EQ(record["XjDqy"], 99250.0);  // Pa
  EXPECT_EQ(record["ZlYPjXdSd"], 0.57);
  EXPECT_EQ(record["DistrictCode"], 3);
  // Into the handbook table it is a row of its own; the design-code table keeps its 294 rows.
  const CommandResult handbook = Run({"design-conditions", "--store", "--source", "handbook", "--names", "中国", "河南", "郑州", kZhengzhou});
  ASSERT_EQ(handbook.exitStatus, 0) << handbook.err;
  EXPECT_NE(handbook.out.find("into the handbook table (1 added, 0 updated, 0 new cities)"), std::string::npos) << handbook.out;
  const CommandResult exported = Run({"export"});
  EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 295);
}

TEST_F(DesignConditionsCommand, AFileWithMissingHoursIsComputedFromTheHoursItHas) {
  // 100 hours of July without a dry bulb (the format's 99.9).
  std::ifstream in(kZhengzhou, std::ios::binary);
  std::ostringstream copy;
  std::size_t number = 0, blanked = 0;
  for (std::string line; std::getline(in, line); ++number) {
    if (number >= 8 && line.rfind("2005,7,", 0) == 0 && blanked < 100) {
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
      fields[6] = "99.9";
      line.clear();
      for (std::size_t k = 0; k < fields.size(); ++k) line += (k ? "," : "") + fields[k];
      ++blanked;
    }
    copy << line << '\n';
  }
  const fs::path gaps = folder_ / "gaps.epw";
  std::ofstream(gaps, std::ios::binary) << copy.str();
  const CommandResult r = Run({"design-conditions", gaps.string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(LineOf(r.out, "record: ").find("8760 hourly lines of 8760 hours, 100 hours missing"), std::string::npos) << r.out;
  EXPECT_NE(LineOf(r.out, "XjKtSwGqWd: ").find("8660 hours used, 100 missing"), std::string::npos) << r.out;
  EXPECT_NE(LineOf(r.out, "XjKtSwGqWd: ").find("of 8660 hourly dry bulbs"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("99.9"), std::string::npos) << "a missing hour read as a value: " << r.out;
}

TEST_F(DesignConditionsCommand, RefusesWhatItCannotUseInOneLine) {
  const fs::path bad = folder_ / "bad.epw";
  std::ofstream(bad, std::ios::binary) << "LOCATION,A,B,C,D,1,40,116,8,50\nDATA PERIODS,1\n2001,1,1,1,0,?9,x\n";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"design-conditions", bad.string()}, bad.string() + ":3:1: an hourly line has 7 fields, not the 22 or more up to the wind speed\n"},
      {{"design-conditions", (folder_ / "none.epw").string()}, "vodiduvor: " + (folder_ / "none.epw").string() + ": cannot open the file\n"},
      {{"design-conditions", "--names", "中国", "河南", "郑州", kZhengzhou}, "--names goes with --store, which is not given"},
      {{"design-conditions", "--format", "csv", kZhengzhou}, "\"csv\" is not a format; give one of text|json"},
      {{"design-conditions"}, "FILE"},
  };
  for (const Case& c : cases) {
    const CommandResult r = Run(c.args);
    EXPECT_EQ(r.exitStatus, 2) << c.says;
    EXPECT_EQ(r.out, "") << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(folder_ / "weather.db")) << "nothing stored, nothing made";
}

}  // namespace
