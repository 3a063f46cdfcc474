// vodiduvor import-design-days, run as the built command on fresh SQLite files: the summary, what
// the host then receives for the station (radians, Pa), the options, and bad files and arguments.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

std::string Fixture(const std::string& name) { return std::string(VDV_SOURCE_DIR) + "/tests/records/design-days/" + name; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class DesignDayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vodiduvor-ddy-XXXXXX";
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
  nlohmann::json Show(const std::vector<std::string>& names, int source = 0) const {
    const CommandResult r = Run({"show", "--source", std::to_string(source), "--names", names[0], names[1], names[2]});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r.exitStatus == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
  }
  std::string Export(int source = 0) const {
    const CommandResult r = Run({"export", "--source", std::to_string(source)});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r.out;
  }

  fs::path folder_;
};

TEST_F(DesignDayCommand, ImportsAStationAndTheHostReceivesItInRadiansAndPascals) {
  const CommandResult r = Run({"import-design-days", Fixture("chicago-ohare.ddy")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FirstLine(r.out), "imported 1 row into the design-code table (1 added, 0 updated, 1 new city)");
  EXPECT_NE(r.out.find("station: USA / IL / Chicago Ohare Intl Ap (city 1), latitude 41.98, longitude -87.92\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("summer: design code, 50 h unmet (0.571 %), interpolated between the 0.4 % and 1 % days; "
                       "wet bulb from the wet-bulb design days\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("no value in the file for DistrictCode, XjKtRPjWd, "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("pressure:"), std::string::npos) << r.out;

  const nlohmann::json record = Show({"USA", "IL", "Chicago Ohare Intl Ap"});
  ASSERT_FALSE(record.is_null());
  // −87.92° × π/180 = −1.53449 rad; 41.98° × π/180 = 0.73269 rad.
  EXPECT_NEAR(record["JD"].get<double>(), -87.92 * kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(record["JD"].get<double>(), -1.53449, 1e-5);
  EXPECT_NEAR(record["WD"].get<double>(), 0.73269, 1e-5);
  EXPECT_NEAR(record["XjDqy"].get<double>(), 98934.0, 1e-6);  // stored as 989.34 hPa, received in Pa
  // 33.3 + 0.2846 × (31.6 − 33.3) and 25.1 + 0.2846 × (24.0 − 25.1), at the days' 0.1 °C.
  EXPECT_EQ(record["XjKtSwGqWd"].get<double>(), 32.8);
  EXPECT_EQ(record["XjKtSwSqWd"].get<double>(), 24.8);
  EXPECT_NEAR(record["DjCnSwGqWd"].get<double>(), -16.6, 1e-12);
  EXPECT_NEAR(record["DjKtSwGqWd"].get<double>(), -20.0, 1e-12);
  // What the file cannot give is no value for the host's scripts either, not a 0.
  EXPECT_TRUE(record["XjKtRPjWd"].is_null()) << record["XjKtRPjWd"];
  EXPECT_TRUE(record["DistrictCode"].is_null()) << record["DistrictCode"];
  EXPECT_NE(r.out.find("DBMZLYPJWD (left empty)\n"), std::string::npos) << r.out;

  // The same station's weather-file header updates the row; its pressure is the standard
  // atmosphere's at 201 m, to the pascal.
  const CommandResult again = Run({"import-design-days", Fixture("chicago-ohare.epw")});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(FirstLine(again.out), "imported 1 row into the design-code table (0 added, 1 updated, 0 new cities)");
  EXPECT_NE(again.out.find("pressure: the standard atmosphere at 201 m, as the file gives none\n"), std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("(the stored values are kept)"), std::string::npos) << again.out;
  EXPECT_DOUBLE_EQ(Show({"USA", "IL", "Chicago Ohare Intl Ap"})["XjDqy"].get<double>(), 98934.0);
}

TEST_F(DesignDayCommand, ASouthernStationIntoTheHandbookTableWithChosenDays) {
  const CommandResult r =
      Run({"import-design-days", "--source", "1", "--heating", "99", "--cooling", "2", Fixture("sydney-airport.ddy")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(FirstLine(r.out), "imported 1 row into the handbook table (1 added, 0 updated, 1 new city)");
  EXPECT_NE(r.out.find("summer: the 2 % cooling design day; wet bulb from its wet-bulb day\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("winter: the 99 % heating design day\n"), std::string::npos) << r.out;

  const nlohmann::json record = Show({"AUS", "NSW", "Sydney Intl Airport"}, 1);
  ASSERT_FALSE(record.is_null());
  // −33.95° × π/180 = −0.59254 rad (south negative); 151.17° × π/180 = 2.63842 rad.
  EXPECT_NEAR(record["WD"].get<double>(), -0.59254, 1e-5);
  EXPECT_NEAR(record["JD"].get<double>(), 2.63842, 1e-5);
  EXPECT_NEAR(record["XjKtSwGqWd"].get<double>(), 28.1, 1e-12);
  EXPECT_NEAR(record["XjKtSwSqWd"].get<double>(), 22.3, 1e-12);
  EXPECT_NEAR(record["DjCnSwGqWd"].get<double>(), 7.4, 1e-12);
  EXPECT_NEAR(record["DjKtSwGqWd"].get<double>(), 7.4, 1e-12);
  EXPECT_NEAR(record["DjDqy"].get<double>(), 101289.0, 1e-6);
  // Nothing in the design-code table.
  EXPECT_EQ(hosttest::LineCount(Export(0)), 1);
}

// The summary gives the coordinates as the file wrote them, not rounded to four digits.
TEST_F(DesignDayCommand, TheSummaryGivesTheCoordinatesAsTheFileDid) {
  std::ifstream in(Fixture("chicago-ohare.ddy"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [was, is] : {std::pair<std::string, std::string>{"41.98,", "39.74392,"}, {"-87.92,", "-105.18,"}}) {
    const std::size_t at = text.find(was);
    ASSERT_NE(at, std::string::npos) << was;
    text.replace(at, was.size(), is);
  }
  const fs::path file = folder_ / "denver.ddy";
  std::ofstream(file, std::ios::binary) << text;
  const CommandResult r = Run({"import-design-days", file.string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("latitude 39.74392, longitude -105.18\n"), std::string::npos) << r.out;
}

TEST_F(DesignDayCommand, AStationWhoseNameLacksAProvinceIsNamedOnTheCommandLine) {
  const CommandResult refused = Run({"import-design-days", Fixture("reykjavik.ddy")});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(hosttest::LineCount(refused.err), 1) << refused.err;
  // A place in the file comes first, as editors read it.
  EXPECT_EQ(refused.err, Fixture("reykjavik.ddy") +
                             ":7:1: Site:Location: the location name \"Reykjavik_ISL Design_Conditions\" does not give "
                             "a country, a province and a city (CITY_PROVINCE_COUNTRY); name them instead with --names "
                             "COUNTRY PROVINCE CITY\n");
  EXPECT_EQ(hosttest::LineCount(Export()), 1);

  const CommandResult r = Run({"import-design-days", "--names", "冰岛", "首都区", "雷克雅未克", Fixture("reykjavik.ddy")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("wet bulb from the coincident wet bulbs of the dry-bulb design days (the file has no wet-bulb days)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Show({"冰岛", "首都区", "雷克雅未克"})["XjKtSwSqWd"].get<double>(), 12.4);  // 12.4292
}

TEST_F(DesignDayCommand, BadFilesAndArgumentsGetOneLineAndChangeNothing) {
  ASSERT_EQ(Run({"import-design-days", Fixture("chicago-ohare.ddy")}).exitStatus, 0);
  const std::string before = Export();
  const fs::path broken = folder_ / "broken.ddy";
  {
    std::ifstream in(Fixture("chicago-ohare.ddy"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("33.3, 10.5"), 4, "33,3");  // a decimal comma: the fields after it move
    std::ofstream(broken) << text;
  }
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"import-design-days", broken.string()}, broken.string() + ":55:9: design day"},
      {{"import-design-days", (folder_ / "missing.ddy").string()},
       "vodiduvor: " + (folder_ / "missing.ddy").string() + ": cannot open the file"},
      {{"import-design-days", folder_.string()}, folder_.string() + ": is a folder, not a file"},
      {{"import-design-days", "--cooling", "3", Fixture("chicago-ohare.ddy")}, "--cooling: \"3\" is not one of 0.4, 1, 2, code"},
      {{"import-design-days", "--heating", "97.5", Fixture("chicago-ohare.ddy")}, "--heating: \"97.5\" is not one of 99.6, 99, code"},
      {{"import-design-days", "--names", "USA", "IL", Fixture("chicago-ohare.ddy")}, "--names"},
      {{"import-design-days"}, "import-design-days needs FILE"},
  };
  for (const Case& c : cases) {
    const CommandResult r = Run(c.args);
    EXPECT_EQ(r.exitStatus, 2) << c.args.back();
    EXPECT_EQ(r.out, "") << c.args.back();
    EXPECT_EQ(hosttest::LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(Export(), before);
}

TEST_F(DesignDayCommand, NearestFindsTheImportedStationsByTheirCoordinates) {
  ASSERT_EQ(Run({"import-design-days", Fixture("chicago-ohare.ddy")}).exitStatus, 0);
  ASSERT_EQ(Run({"import-design-days", "--source", "1", Fixture("sydney-airport.ddy")}).exitStatus, 0);

  const CommandResult north = Run({"nearest", "--json", "-n", "1", "42.0", "-88.0"});
  ASSERT_EQ(north.exitStatus, 0) << north.err;
  const nlohmann::json found = nlohmann::json::parse(north.out);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["CityName"], "Chicago Ohare Intl Ap");
  EXPECT_NEAR(found[0]["LatitudeDeg"].get<double>(), 41.98, 1e-12);
  EXPECT_NEAR(found[0]["LongitudeDeg"].get<double>(), -87.92, 1e-12);
  // 0.02° of latitude (2.22 km) and 0.08° of longitude at 42° N (0.08 × 111.19 km × cos 42° = 6.61 km):
  // √(2.22² + 6.61²) = 6.98 km.
  EXPECT_NEAR(found[0]["DistanceKm"].get<double>(), 6.98, 0.05);

  // The handbook table's row places the southern station.
  const CommandResult south = Run({"nearest", "--json", "--source", "1", "-n", "1", "--", "-34", "151"});
  ASSERT_EQ(south.exitStatus, 0) << south.err;
  EXPECT_EQ(nlohmann::json::parse(south.out)[0]["CityName"], "Sydney Intl Airport");
}

TEST_F(DesignDayCommand, AReadOnlyDatabaseIsReportedAndKeepsItsRows) {
  ASSERT_EQ(Run({"import-design-days", Fixture("chicago-ohare.ddy")}).exitStatus, 0);
  const std::string before = Export();
  const CommandResult r = hosttest::RunVodiduvor(
      {"--db", "sqlite:" + (folder_ / "weather.db").string() + "?mode=ro", "import-design-days", Fixture("sydney-airport.ddy")});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(hosttest::LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("vodiduvor: " + Fixture("sydney-airport.ddy") + ": could not store the country \"AUS\": "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("; nothing was imported"), std::string::npos) << r.err;
  EXPECT_EQ(Export(), before);
}

}  // namespace
