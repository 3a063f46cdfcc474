// Scenario scripts from outside (vodiduvor run): the reader fuzzed in bounded runs, and random
// scripts run against a real catalogue headless. Nothing may crash or hang; a script is read
// whole or refused with its line; a run leaves no dialog open and the database sound.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HardeningSupport.h"
#include "Mutator.h"
#include "afx/afxheadless.h"
#include "host/Catalogue.h"
#include "host/ScenarioRunner.h"
#include "host/ScenarioScript.h"
#include "host/TextEncoding.h"
#include "host/WeatherCsv.h"
#include "support/TempDatabase.h"

namespace {

namespace fs = std::filesystem;
using hardening::Budget;
using hardening::RunMutations;

std::vector<std::string> ScriptSeeds() {
  std::vector<std::string> seeds;
  for (const auto& entry : fs::directory_iterator(fs::path(VDV_SOURCE_DIR) / "tests/host/scenarios"))
    if (entry.path().extension() == ".txt")
      seeds.push_back(hardening::SourceFile("tests/host/scenarios/" + entry.path().filename().string()));
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

const std::vector<std::string>& ScriptTokens() {
  static const std::vector<std::string> tokens = {
      "\"", "\\\"", "\\\\", "\\", "#", " ", "\t", "\n", "\r\n", "\r", std::string(1, '\0'), "\"\"",
      "call ", "ShowWeatherDlgById ", "Quelmor::", "ShowWeatherDlgByName ", "ShowWeatherDlgById1 ",
      "ShowWeatherDlg", "select ", "click ", "menu ", "grid ", "answer ", "OK", "CANCEL", "expect ",
      "title ", "enabled ", "selected ", "/", "//", "/中国/广东/广州", "30003", "5016", "5007", "1", "2",
      "-1", "0", "2147483647", "2147483648", "99999999999999999999", "+", "城市", "夏季大气压(Pa)",
      "\xD6\xD0\xB9\xFA", "\xC0\x80", "\x1B[2J",
  };
  return tokens;
}

// What the reader must hold to of any text: a script is taken whole, or refused at a line that
// exists with a short one-line message.
bool CheckParse(const std::string& bytes, std::vector<host::ScenarioStep>& steps) {
  steps.clear();
  host::DecodedText decoded;
  std::string error;
  if (!host::DecodeText(bytes, decoded, error)) return !error.empty();
  host::ScenarioSyntaxError syntax;
  if (!host::ParseScenario(decoded.utf8, steps, syntax)) {
    EXPECT_GE(syntax.line, 1u) << syntax.message;
    EXPECT_LE(syntax.line, hardening::LineCount(decoded.utf8)) << syntax.message;
    EXPECT_FALSE(syntax.message.empty());
    EXPECT_LE(syntax.message.size(), 400u) << syntax.message.substr(0, 400);
    EXPECT_FALSE(hardening::HasControlBytes(syntax.message)) << hardening::Escaped(syntax.message);
    steps.clear();
    return !::testing::Test::HasFailure();
  }
  std::size_t previous = 0;
  for (const host::ScenarioStep& step : steps) {
    EXPECT_GT(step.line, previous);
    previous = step.line;
    for (const std::string* word : {&step.text, &step.value, &step.names[0], &step.names[1], &step.names[2]})
      EXPECT_EQ(word->find('\0'), std::string::npos) << "line " << step.line << ": a word with a NUL byte";
  }
  EXPECT_LE(previous, hardening::LineCount(decoded.utf8));
  return !::testing::Test::HasFailure();
}

TEST(FuzzScenario, ReadingNeverCrashesAndEveryRejectionNamesALineThatExists) {
  std::vector<host::ScenarioStep> steps;
  const long tried = RunMutations(0x5CE7A, ScriptSeeds(), ScriptTokens(), Budget(8000, 6.0),
                                  [&](const std::string& input) { return CheckParse(input, steps); });
  EXPECT_GT(tried, 100);
  RecordProperty("inputs", static_cast<int>(tried));
}

// A catalogue to run scripts against: the sample cities in both tables.
std::unique_ptr<vdv_test::TempDatabase> SampleCatalogue() {
  auto db = std::make_unique<vdv_test::TempDatabase>();
  std::vector<host::WeatherCsvRow> rows;
  host::WeatherCsvError error;
  EXPECT_TRUE(host::ReadWeatherCsv(hardening::SourceFile("data/sample-cities.csv"), rows, error)) << error.Text();
  Ostrel::CADODatabase* store = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  for (int source : {0, 1}) {
    host::ImportCounts counts;
    std::string why;
    EXPECT_TRUE(host::ImportWeatherRows(*store, rows, source, counts, why)) << why;
  }
  return db;
}

// A script of random lines a user could write: calls, clicks on every button, menu commands, tree
// paths, grid values (typed wrong as often as right), answers and expectations.
std::string RandomScript(hardening::Mutator& random) {
  static const std::vector<std::string> paths = {"/", "/中国", "/中国/广东", "/中国/广东/广州", "/中国/北京/北京",
                                                 "/中国/广东/深圳", "/中国/西藏/拉萨", "/无此国", "\"/中国/广东/复件 广州\""};
  static const std::vector<std::string> captions = {"国家", "省份", "城市", "夏季大气压(Pa)", "冬季大气压(Pa)",
                                                    "经度", "纬度", "东西经", "南北纬", "建筑气候分区",
                                                    "冬季参数/室外平均风速(m/s)", "无此行"};
  static const std::vector<std::string> values = {"\"\"", "北京", "新城", "\"New York\"", "0", "-5", "1e400",
                                                  "abc", "99860", "西经", "南纬", "寒冷地区", "\"a\\\"b\"",
                                                  "\"\xE6\x8B\x92 #\""};
  static const std::vector<std::string> ids = {"1", "2", "5007", "5011", "5016", "5027", "5111", "5112", "0", "-1", "7777"};
  static const std::vector<std::string> calls = {
      "call ShowWeatherDlgById 3", "call ShowWeatherDlgById 1 1", "call ShowWeatherDlgById 999",
      "call ShowWeatherDlgById -2", "call ShowWeatherDlgByName 中国 广东 广州",
      "call ShowWeatherDlgByName 无 无 无 1", "call ShowWeatherDlgById1 2", "call ShowWeatherDlg 5",
      "call Quelmor::ShowWeatherDlg"};
  std::string script = random.Pick(calls) + "\n";
  const std::size_t lines = 2 + random.Below(24);
  for (std::size_t k = 0; k < lines; ++k) {
    switch (random.Below(11)) {
      case 0: script += random.Pick(calls); break;
      case 1: script += "select " + random.Pick(paths); break;
      case 2: case 3: script += "click " + random.Pick(ids); break;
      case 4: script += "menu 3000" + std::to_string(1 + random.Below(4)); break;
      case 5: case 6: script += "grid " + random.Pick(captions) + " " + random.Pick(values); break;
      case 7: script += random.OneIn(2) ? "answer OK" : "answer CANCEL"; break;
      case 8: script += "expect grid " + random.Pick(captions) + " " + random.Pick(values); break;
      case 9: script += "expect selected " + random.Pick(paths); break;
      default: script += "expect enabled " + random.Pick(ids) + (random.OneIn(2) ? " 1" : " 0"); break;
    }
    script += '\n';
  }
  return script;
}

bool KnownTranscriptLine(const std::string& line) {
  for (const char* start : {"open ", "close ", "box ", "return ", "fail ", "stop ", "refused ", "note "})
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// Random scripts run in the manager and its editor as the command runs them, on a real database
// that they change as they go (a fresh catalogue now and then), every other one to its end
// (--keep-going), the others stopping at their first failure with whatever dialogs were open.
TEST(FuzzScenario, RandomScriptsRunToTheirEndOrFirstFailureAndLeaveNoDialogOpen) {
  std::unique_ptr<vdv_test::TempDatabase> db = SampleCatalogue();
  hardening::Mutator random(0x5C21F7);
  hardening::HangWatch watch(30.0);
  const hardening::FuzzBudget budget = Budget(300, 6.0);
  const auto start = std::chrono::steady_clock::now();
  long scripts = 0;
  std::map<std::string, int> seen;  // transcript lines by their first word
  for (; scripts < budget.runs; ++scripts) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budget.seconds) break;
    if (scripts % 40 == 39) {
      db.reset();
      db = SampleCatalogue();
    }
    const std::string script = RandomScript(random);
    SCOPED_TRACE(script);
    std::vector<host::ScenarioStep> steps;
    host::ScenarioSyntaxError syntax;
    if (!host::ParseScenario(script, steps, syntax)) continue;  // "expect enabled -1" and the like

    watch.Begin(script);
    std::ostringstream out, err;
    host::ScenarioRunner runner("fuzz.txt", steps, out, err,
                                scripts % 2 == 0 ? host::ScenarioRunner::OnFailure::KeepGoing
                                                 : host::ScenarioRunner::OnFailure::Stop);
    const int status = runner.Run();
    watch.End();

    ASSERT_TRUE(status == 0 || status == 1) << status;
    EXPECT_TRUE(AfxGetHeadlessBackend().DialogStack().empty()) << "a dialog stayed open";
    std::istringstream transcript(out.str());
    for (std::string line; std::getline(transcript, line);) {
      EXPECT_TRUE(KnownTranscriptLine(line)) << line;
      ++seen[line.substr(0, line.find(' '))];
    }
    EXPECT_EQ(db->Text("pragma integrity_check"), "ok");
    // What the commands store keeps the catalogue whole: no row without its parent.
    EXPECT_EQ(db->Count(db->ProvinceTable(), "CId not in (select Id from " + db->CountryTable() + ")"), 0);
    EXPECT_EQ(db->Count(db->CityTable(), "PId not in (select Id from " + db->ProvinceTable() + ")"), 0);
    for (const std::string& weather : {db->WeatherTable(), db->WeatherNewTable()})
      EXPECT_EQ(db->Count(weather, "CId not in (select Id from " + db->CityTable() + ")"), 0) << weather << "\n" << out.str();
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(scripts, 10);
  RecordProperty("scripts", static_cast<int>(scripts));
  for (const auto& [word, count] : seen) RecordProperty(word, count);
  EXPECT_GT(seen["box"], 0) << "the scripts reached no message box";
  EXPECT_GT(seen["open"], seen["return"]) << "the scripts opened no editor";
}

// Scripts the fuzzing turned up: refused at their line, with a short printable message.
TEST(ScenarioRejections, BytesThatAreNotTextAndWildWordsAreRefusedAtTheirLine) {
  struct Case {
    const char* label;
    std::string line;
    const char* says;
  };
  const Case cases[] = {
      {"NUL in a grid value", "grid 城市 北" + std::string(1, '\0') + "京", "NUL"},
      {"NUL in quotes", "select \"/中国" + std::string(1, '\0') + "\"", "NUL"},
      {"CR inside a line", "grid 城市 北\r京", "carriage return"},
      {"an escape sequence as the command", "\x1B[2Jclick 1", "\\x1B[2Jclick"},
      {"a huge id", "click " + std::string(100000, '9'), "is not a whole number"},
      {"a huge unknown command", std::string(100000, 'z'), "unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string script = "call ShowWeatherDlgById 1\n" + c.line + "\nclick 1\n";
    std::vector<host::ScenarioStep> steps;
    host::ScenarioSyntaxError error;
    ASSERT_FALSE(host::ParseScenario(script, steps, error));
    EXPECT_EQ(error.line, 2u);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << hardening::Escaped(error.message);
    EXPECT_LE(error.message.size(), 200u);
    EXPECT_FALSE(hardening::HasControlBytes(error.message)) << hardening::Escaped(error.message);
  }
}

}  // namespace
