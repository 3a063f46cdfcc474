// vodiduvor run: the scripts of scenarios/ against their transcripts, and how the command reports
// scripts that fail, cannot be read, or meet an unusable database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;
using hosttest::LineCount;

// The scripts and transcripts are used where they lie in the source tree, through a path fixed at
// build time, so an edit to one of them takes effect at the next run of the test.
const fs::path kScenarios = fs::path(VDV_SOURCE_DIR) / "tests/host/scenarios";

// Gives the file's bytes unchanged, line endings included. A file that cannot be opened gives an
// empty text and no error of its own, so the caller's comparison has to notice it.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh database with the scenarios' catalogue (see scenarios/README.md).
class ScenarioDatabase {
 public:
  // The database is filled through the command itself: init creates it, and the two imports then
  // add to it, the second for source 1. A step that fails is recorded as a test failure with the
  // command's standard error, but the constructor goes on.
  ScenarioDatabase() {
    char pattern[] = "/tmp/vodiduvor-scenario-XXXXXX";
    if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "no temporary folder";
    folder_ = pattern;
    uri_ = "sqlite:" + (folder_ / "weather.db").string();
    Expect0(Run({"init", "--sample"}));
    Expect0(Run({"import", (kScenarios / "catalogue.csv").string()}));
    Expect0(Run({"import", "--source", "1", (kScenarios / "handbook.csv").string()}));
  }
  // The overload with an error code is used because it reports a failed removal there, where the
  // other one would throw out of a destructor.
  ~ScenarioDatabase() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  CommandResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", uri_});
    return hosttest::RunVodiduvor(args);
  }
  // Runs a script given as text, with the options of run before it.
  CommandResult RunScript(const std::string& text, std::vector<std::string> options = {}) const {
    const fs::path path = folder_ / "script.txt";
    std::ofstream(path, std::ios::binary) << text;
    options.insert(options.begin(), "run");
    options.push_back(path.string());
    return Run(options);
  }
  const fs::path& Folder() const { return folder_; }

 private:
  static void Expect0(const CommandResult& r) { EXPECT_EQ(r.exitStatus, 0) << r.err; }
  fs::path folder_;
  std::string uri_;
};

// Scripts are found by listing the folder, so a new pair of .txt and .transcript files joins the
// tests without a change here. The names are sorted because a directory is listed in no particular
// order.
std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kScenarios))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

// Standard output has to equal the transcript byte for byte, and standard error has to be empty,
// so even a harmless extra line fails the test. The database is new for each script, so what one
// script changes or deletes cannot reach another.
TEST_P(Scenario, GivesItsTranscript) {
  ScenarioDatabase db;
  const fs::path script = kScenarios / (GetParam() + ".txt");
  const CommandResult r = db.Run({"run", script.string()});
  EXPECT_EQ(r.exitStatus, 0) << r.err << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(r.out, ReadAll(kScenarios / (GetParam() + ".transcript")));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::ValuesIn(ScenarioNames()),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so a script called a-b becomes a_b. The results have to stay
                           // distinct: scripts named a-b and a_b together would clash.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ScenarioRun, WithKeepGoingFailedExpectationsAreListedAndGiveStatus1) {
  ScenarioDatabase db;
  const CommandResult r = db.RunScript(
      "call ShowWeatherDlgById 2\n"
      "expect grid 城市 北京\n"
      "expect selected /中国/上海/上海\n"
      "expect enabled 5011 0\n"
      "click 9999\n"
      "answer OK\n"  // the sample gives no heating temperature: OK asks first
      "click 1\n"
      "expect title nothing\n",
      {"--keep-going"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("fail 2: expect grid 城市: saw \"上海\", expected \"北京\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fail 4: expect enabled 5011: saw 1, expected 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fail 5: click: the dialog \"气象参数管理器\" has no control 9999\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fail 8: no dialog is open"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("fail 3"), std::string::npos) << r.out;
  // The script went on after the failures: OK on line 7 confirmed Shanghai.
  EXPECT_NE(r.out.find("return 1 {\"CId\":2,"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "vodiduvor: " + (db.Folder() / "script.txt").string() +
                       ": 4 expectations did not hold (lines 2, 4, 5, 8)\n");
  EXPECT_EQ(r.out.find("stop "), std::string::npos) << r.out;
}

// By default a script stops at the line that fails: a select of a city that is not there leaves
// the city the manager opened on selected, so the delete after it would take that city. The
// manager is cancelled instead and the city is still there; with --keep-going it is deleted, as
// the script's lines said.
TEST(ScenarioRun, AScriptStopsAtItsFirstFailureBeforeItDeletesTheWrongCity) {
  const std::string script =
      "call ShowWeatherDlgById 4\n"  // 深圳
      "expect selected /中国/广东/深圳\n"
      "select /中国/广东/珠海\n"  // not in the catalogue
      "answer OK\n"
      "click 5016\n"
      "click 1\n";
  auto stillThere = [](const ScenarioDatabase& db) {
    return db.Run({"show", "--names", "中国", "广东", "深圳"}).exitStatus == 0;
  };
  {
    ScenarioDatabase db;
    ASSERT_TRUE(stillThere(db));
    const CommandResult r = db.RunScript(script);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.out.find("fail 3: select: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stop 3: the script stops at its first failure; 3 lines are not run (--keep-going goes on)\n"
                         "close 5460 IDCANCEL\n"
                         "return 0 "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("box "), std::string::npos) << "no question was asked: " << r.out;
    EXPECT_EQ(r.err, "vodiduvor: " + (db.Folder() / "script.txt").string() +
                         ": 1 expectation did not hold (line 3); the script stopped there\n");
    EXPECT_TRUE(stillThere(db));
  }
  {
    ScenarioDatabase db;
    const CommandResult r = db.RunScript(script, {"--keep-going"});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.out.find("box information ok ok \"删除成功！\" -> OK\n"), std::string::npos) << r.out;
    EXPECT_FALSE(stillThere(db)) << "the failed select left 深圳 selected for the delete";
  }
}

TEST(ScenarioRun, ScriptsThatCannotBeReadGiveStatus2AndRunNothing) {
  ScenarioDatabase db;
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // The first two cases have their bad line after good ones, and standard output must still be
  // empty, which shows that a script is read to its end before its first step runs. Places are
  // line:column; in the last case "call ShowWeatherDlgById 1" takes 25 bytes, so the first 0xFF
  // stands in column 26.
  const Case cases[] = {
      {"syntax", "call ShowWeatherDlgById 1\nclick 1\nclik 2\n", "script.txt:3:1: unknown command \"clik\""},
      {"open quote", "# fine\ncall ShowWeatherDlgByName \"中国 北京 北京\n", "script.txt:2:1: the quote is not closed"},
      {"encoding", "call ShowWeatherDlgById 1\xFF\xFF\n", "script.txt:1:26: the byte 0xFF is neither UTF-8 nor GB18030 text"},
  };
  for (const Case& c : cases) {
    const CommandResult r = db.RunScript(c.text);
    EXPECT_EQ(r.exitStatus, 2) << c.name;
    EXPECT_TRUE(r.out.empty()) << c.name << ": " << r.out;
    EXPECT_EQ(LineCount(r.err), 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
  }
  const CommandResult missing = db.Run({"run", (db.Folder() / "absent.txt").string()});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(LineCount(missing.err), 1) << missing.err;

  const fs::path script = db.Folder() / "ok.txt";
  std::ofstream(script) << "call ShowWeatherDlgById 1\nclick 1\n";
  // A folder cannot be opened as an SQLite database, while the script itself is in order, so the
  // status 2 comes from the database. The command is started directly because Run would put the
  // usable database in front.
  const CommandResult unusable = hosttest::RunVodiduvor({"--db", "sqlite:" + db.Folder().string(), "run", script.string()});
  EXPECT_EQ(unusable.exitStatus, 2);
  EXPECT_EQ(LineCount(unusable.err), 1) << unusable.err;
  EXPECT_TRUE(unusable.out.empty());
}

TEST(ScenarioRun, AnswersAreReportedWhenNoBoxTakesThemOrTheBoxDoesNotOfferThem) {
  ScenarioDatabase db;
  const CommandResult r = db.RunScript(
      "answer OK\n"
      "call ShowWeatherDlgById 4\n"
      "click 5016\n"  // the question takes the answer given before the call
      "select /中国\n"
      "answer CANCEL\n"
      "click 1\n"  // no city: the box offers OK only
      "select /中国/广东/广州\n"
      "answer OK\n"  // for the question about the heating temperature the sample does not give
      "answer OK\n"
      "click 1\n");
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("box exclamation okcancel cancel \"确定要删除城市 [中国]/[广东]/[深圳] 的气象资料吗？\" -> OK\n"
                       "box information ok ok \"删除成功！\" -> OK\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("box exclamation ok ok \"请选择某一城市！\" -> OK\nnote 6: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("缺少负荷计算所需的以下数值"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("note 9: no message box took this answer\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("return 1 {\"CId\":3,"), std::string::npos) << r.out;
}

// What show prints is what a host receives when the user confirms the city at once, except that
// show marks a value the catalogue holds none of as null where the host receives the record's
// default (0; climate zone 1), and a city without a row in the table with status 3.
TEST(ScenarioRun, ShowAgreesWithAnImmediateOk) {
  ScenarioDatabase db;
  struct Case {
    int cityId;
    int source;
  };
  const Case cases[] = {{1, 0}, {1, 1}, {15, 0}, {17, 0}, {17, 1}, {3, 1}};
  for (const Case& c : cases) {
    const std::string id = std::to_string(c.cityId), source = std::to_string(c.source);
    const CommandResult run = db.RunScript("call ShowWeatherDlgById " + id + " " + source + "\nanswer OK\nclick 1\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string marker = "return 1 ";
    const std::size_t at = run.out.find(marker);
    ASSERT_NE(at, std::string::npos) << run.out;
    const auto received = nlohmann::json::parse(run.out.substr(at + marker.size()));
    const CommandResult show = db.Run({"show", "--city-id", id, "--source", source});
    ASSERT_TRUE(show.exitStatus == 0 || show.exitStatus == 3) << show.err;
    auto shown = nlohmann::json::parse(show.out);
    // After the record show prints the moist-air values derived from it, which the host does not
    // receive.
    for (const char* derived : {"SummerHumidityRatio", "SummerEnthalpy", "SummerDewPoint", "WinterHumidityRatio",
                                "WinterEnthalpy"})
      EXPECT_EQ(shown.erase(derived), 1u) << derived;
    // Then where the row comes from (the C interface hands it on; the C++ record has no field for it).
    for (const char* origin : {"SourceTitle", "SourceEdition", "StatisticsPeriod", "StationId", "StationName",
                               "UserChanged", "UserChangedAt", "StationElevationM", "StationAnnualMeanTempC",
                               "StationExtremeMaxC", "StationExtremeMinC", "StationMaxFrostDepthCm",
                               "StationWinterSunshinePct"})
      EXPECT_EQ(shown.erase(origin), 1u) << origin;
    int nulls = 0;
    for (auto& [key, value] : shown.items()) {
      if (!value.is_null()) continue;
      ++nulls;
      value = key == "DistrictCode" ? 1 : 0;
    }
    EXPECT_EQ(shown, received) << "city " << id << " source " << source;
    // Without a row every parameter is null; with one, only those the catalogue files left empty.
    EXPECT_EQ(nulls == 32, show.exitStatus == 3) << show.out;
    EXPECT_GT(nulls, 0) << "the scenario catalogue leaves some columns empty: " << show.out;
  }
}

}  // namespace
