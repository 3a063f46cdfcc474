#include "host/ScenarioScript.h"

#include <gtest/gtest.h>

namespace {

using host::EntryPointKind;
using host::ScenarioStep;
using host::StepKind;

TEST(ScenarioWords, SplitsOnBlanksWithQuotesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"click 1", {"click", "1"}},
      {"  \tselect   /中国/北京  ", {"select", "/中国/北京"}},
      {"# a comment", {}},
      {"", {}},
      {"grid 城市 \"New York\" # comment", {"grid", "城市", "New York"}},
      {"grid 国家 \"\"", {"grid", "国家", ""}},
      {"expect title \"say \\\"hi\\\" \\\\ # not a comment\"", {"expect", "title", "say \"hi\" \\ # not a comment"}},
      {"select /a\"b c\"d", {"select", "/ab cd"}},
      {"click 1#2", {"click", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(host::SplitScenarioLine(c.line, words, error)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<std::string> words;
  std::string error;
  EXPECT_FALSE(host::SplitScenarioLine("grid 城市 \"open", words, error));
  EXPECT_FALSE(error.empty());
}

TEST(ScenarioParse, ReadsEveryCommandWithItsArguments) {
  const std::string script =
      "# the flows of a user\n"
      "call ShowWeatherDlgById 3 1\r\n"
      "call Quelmor::ShowWeatherDlgById 4\n"
      "call ShowWeatherDlgByName 中国 北京 \"北 京\" 1\n"
      "call ShowWeatherDlgById1 5\n"
      "call ShowWeatherDlg 6\n"
      "call Quelmor::ShowWeatherDlg\n"
      "select /\n"
      "click 5111\n"
      "menu 30004\n"
      "grid 冬季参数/室外平均风速(m/s) 2.5\n"
      "answer CANCEL\n"
      "expect grid 城市 北京\n"
      "expect title \"Weather\"\n"
      "expect enabled 5011 0\n"
      "expect menu 2 1\n"
      "expect selected /中国\n";
  std::vector<ScenarioStep> steps;
  host::ScenarioSyntaxError error;
  ASSERT_TRUE(host::ParseScenario(script, steps, error)) << error.line << ": " << error.message;
  ASSERT_EQ(steps.size(), 16u);

  EXPECT_EQ(steps[0].line, 2u);
  EXPECT_EQ(steps[0].entryPoint, EntryPointKind::ById);
  EXPECT_EQ(steps[0].number, 3);
  EXPECT_EQ(steps[0].source, 1);
  EXPECT_EQ(steps[1].entryPoint, EntryPointKind::ById);
  EXPECT_EQ(steps[1].source, 0);
  EXPECT_EQ(steps[2].entryPoint, EntryPointKind::ByName);
  EXPECT_EQ(steps[2].names, (std::array<std::string, 3>{"中国", "北京", "北 京"}));
  EXPECT_EQ(steps[2].source, 1);
  EXPECT_EQ(steps[3].entryPoint, EntryPointKind::ById1);
  EXPECT_EQ(steps[4].entryPoint, EntryPointKind::Plain);
  EXPECT_EQ(steps[4].number, 6);
  EXPECT_EQ(steps[5].entryPoint, EntryPointKind::NoArgument);
  EXPECT_EQ(steps[6].kind, StepKind::Select);
  EXPECT_EQ(steps[6].text, "/");
  EXPECT_EQ(steps[7].kind, StepKind::Click);
  EXPECT_EQ(steps[7].number, 5111);
  EXPECT_EQ(steps[8].kind, StepKind::Menu);
  EXPECT_EQ(steps[9].kind, StepKind::Grid);
  EXPECT_EQ(steps[9].text, "冬季参数/室外平均风速(m/s)");
  EXPECT_EQ(steps[9].value, "2.5");
  EXPECT_EQ(steps[10].kind, StepKind::Answer);
  EXPECT_EQ(steps[10].number, 2);
  EXPECT_EQ(steps[11].kind, StepKind::ExpectGrid);
  EXPECT_EQ(steps[12].kind, StepKind::ExpectTitle);
  EXPECT_EQ(steps[12].value, "Weather");
  EXPECT_EQ(steps[13].kind, StepKind::ExpectEnabled);
  EXPECT_EQ(steps[13].number, 5011);
  EXPECT_FALSE(steps[13].flag);
  EXPECT_EQ(steps[14].kind, StepKind::ExpectMenu);
  EXPECT_TRUE(steps[14].flag);
  EXPECT_EQ(steps[15].kind, StepKind::ExpectSelected);
  EXPECT_EQ(steps[15].line, 17u);
}

// Each message comes from the table of commands (entry/ScenarioCommands.cpp): a usage line, a
// reader's word on an argument, or the words that name no command.
TEST(ScenarioParse, RefusesMalformedLinesWithTheirNumberAndWhy) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"frobnicate", "unknown command \"frobnicate\""},
      {"call",
       "usage: call ShowWeatherDlgById|ShowWeatherDlgByName|ShowWeatherDlgById1|ShowWeatherDlg|Quelmor::ShowWeatherDlg …"},
      {"call ShowWeatherDlgById", "usage: call ShowWeatherDlgById ID [SOURCE]"},
      {"call ShowWeatherDlgById x", "the city id \"x\" is not a whole number"},
      {"call ShowWeatherDlgById 1 one", "the data source \"one\" is not a whole number"},
      {"call Quelmor::ShowWeatherDlgById 1 2 3", "usage: call ShowWeatherDlgById ID [SOURCE]"},
      {"call ShowWeatherDlgByName 中国 北京", "usage: call ShowWeatherDlgByName COUNTRY PROVINCE CITY [SOURCE]"},
      {"call ShowWeatherDlgById1 1 0", "usage: call ShowWeatherDlgById1 ID"},
      {"call ShowWeatherDlg", "usage: call ShowWeatherDlg ID"},
      {"call Quelmor::ShowWeatherDlg 1", "usage: call Quelmor::ShowWeatherDlg"},
      {"call Unknown 1", "unknown function \"Unknown\""},
      {"call Quelmor::Quelmor::ShowWeatherDlgById 1", "unknown function \"Quelmor::Quelmor::ShowWeatherDlgById\""},
      {"select", "usage: select PATH"},
      {"select a b", "usage: select PATH"},
      {"click", "usage: click ID"},
      {"click OK", "the control id \"OK\" is not a whole number"},
      {"menu 30007", "the menu command \"30007\" is not one of 30001 to 30006"},
      {"menu 1", "the menu command \"1\" is not one of 30001 to 30006"},
      {"grid 城市", "usage: grid CAPTION VALUE"},
      {"answer YES", "the answer \"YES\" is not OK or CANCEL"},
      {"expect", "usage: expect grid|title|enabled|menu|selected …"},
      {"expect colour red", "unknown expectation \"colour\""},
      {"expect enabled 5011 2", "the state \"2\" is not 0 or 1"},
      {"expect menu -1 1", "\"-1\" is not a menu entry index"},
      {"expect enabled x 1", "\"x\" is not a control id"},
      {"expect title", "usage: expect title TEXT"},
      {"grid 城市 \"unclosed", "the quote is not closed"},
  };
  for (const Case& c : cases) {
    const std::string script = std::string("click 1\n# fine so far\n") + c.line + "\nclick 2\n";
    std::vector<ScenarioStep> steps;
    host::ScenarioSyntaxError error;
    EXPECT_FALSE(host::ParseScenario(script, steps, error)) << c.line;
    EXPECT_EQ(error.line, 3u) << c.line;
    EXPECT_EQ(error.message, c.message) << c.line;
  }
}

}  // namespace
