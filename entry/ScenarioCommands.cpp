#include "entry/ScenarioCommands.h"

#include "entry/ScenarioActions.h"
#include "records/MessageText.h"
#include "records/StrictNumber.h"
#include "res/resource.h"

namespace Quelmor::scenario {
namespace {

using Quelmor::ParseStrictInt;
using Quelmor::QuotedForMessage;
using Args = std::vector<std::string>;

bool ParseLong(const std::string& text, long& value) {
  int parsed = 0;
  if (!ParseStrictInt(text, parsed)) return false;
  value = parsed;
  return true;
}

// A whole number into step.number, else the message "THE WHAT "text" is not a whole number".
bool WholeNumber(const std::string& text, const char* what, ScenarioStep& step, std::string& message) {
  if (ParseLong(text, step.number)) return true;
  message = std::string(what) + " " + QuotedForMessage(text) + " is not a whole number";
  return false;
}

// The data source the record passed in holds, when the argument is there.
bool OptionalSource(const Args& a, std::size_t at, ScenarioStep& step, std::string& message) {
  if (a.size() <= at || ParseStrictInt(a[at], step.source)) return true;
  message = "the data source " + QuotedForMessage(a[at]) + " is not a whole number";
  return false;
}

bool ReadNothing(const Args&, ScenarioStep&, std::string&) { return true; }

bool ReadCityId(const Args& a, ScenarioStep& step, std::string& message) {
  return WholeNumber(a[0], "the city id", step, message);
}

bool ReadCityIdAndSource(const Args& a, ScenarioStep& step, std::string& message) {
  return ReadCityId(a, step, message) && OptionalSource(a, 1, step, message);
}

bool ReadNamesAndSource(const Args& a, ScenarioStep& step, std::string& message) {
  step.names = {a[0], a[1], a[2]};
  return OptionalSource(a, 3, step, message);
}

bool ReadPath(const Args& a, ScenarioStep& step, std::string&) {
  step.text = a[0];
  return true;
}

bool ReadControlId(const Args& a, ScenarioStep& step, std::string& message) {
  return WholeNumber(a[0], "the control id", step, message);
}

bool ReadMenuCommand(const Args& a, ScenarioStep& step, std::string& message) {
  // The tree's context menu: the four commands, then the module's undo of a deletion and restore
  // of the code's values.
  if (ParseLong(a[0], step.number) && step.number >= ID_MENU_WEATHER_ADD && step.number <= ID_MENU_WEATHER_RESTORE_CODE)
    return true;
  message = "the menu command " + QuotedForMessage(a[0]) + " is not one of 30001 to 30006";
  return false;
}

bool ReadCaptionAndValue(const Args& a, ScenarioStep& step, std::string&) {
  step.text = a[0];
  step.value = a[1];
  return true;
}

bool ReadAnswer(const Args& a, ScenarioStep& step, std::string& message) {
  if (a[0] == "OK") step.number = 1;  // IDOK
  else if (a[0] == "CANCEL") step.number = 2;  // IDCANCEL
  else {
    message = "the answer " + QuotedForMessage(a[0]) + " is not OK or CANCEL";
    return false;
  }
  return true;
}

bool ReadValue(const Args& a, ScenarioStep& step, std::string&) {
  step.value = a[0];
  return true;
}

// A number of 0 or more and a state, 0 or 1; what names the number in the message.
bool ReadNumberAndFlag(const Args& a, const char* what, ScenarioStep& step, std::string& message) {
  if (!ParseLong(a[0], step.number) || step.number < 0) {
    message = QuotedForMessage(a[0]) + " is not a " + what;
    return false;
  }
  if (a[1] == "0" || a[1] == "1") {
    step.flag = a[1] == "1";
    return true;
  }
  message = "the state " + QuotedForMessage(a[1]) + " is not 0 or 1";
  return false;
}

bool ReadControlIdAndFlag(const Args& a, ScenarioStep& step, std::string& message) {
  return ReadNumberAndFlag(a, "control id", step, message);
}

bool ReadMenuIndexAndFlag(const Args& a, ScenarioStep& step, std::string& message) {
  return ReadNumberAndFlag(a, "menu entry index", step, message);
}

using K = StepKind;
using E = EntryPointKind;
namespace act = actions;

// clang-format off
constexpr ScenarioCommand kCommands[] = {
//  words                           usage                                                     args  kind               entry point     Quelmor:: reader                action               second word
  {"call ShowWeatherDlgById",       "call ShowWeatherDlgById ID [SOURCE]",                    1, 2, K::Call,           E::ById,        true,  ReadCityIdAndSource,  nullptr,             "function"},
  {"call ShowWeatherDlgByName",     "call ShowWeatherDlgByName COUNTRY PROVINCE CITY [SOURCE]", 3, 4, K::Call,         E::ByName,      true,  ReadNamesAndSource,   nullptr,             "function"},
  {"call ShowWeatherDlgById1",      "call ShowWeatherDlgById1 ID",                            1, 1, K::Call,           E::ById1,       true,  ReadCityId,           nullptr,             "function"},
  {"call ShowWeatherDlg",           "call ShowWeatherDlg ID",                                 1, 1, K::Call,           E::Plain,       false, ReadCityId,           nullptr,             "function"},
  {"call Quelmor::ShowWeatherDlg",  "call Quelmor::ShowWeatherDlg",                           0, 0, K::Call,           E::NoArgument,  false, ReadNothing,          nullptr,             "function"},
  {"select",                        "select PATH",                                            1, 1, K::Select,         E::ById,        false, ReadPath,             act::Select,         ""},
  {"click",                         "click ID",                                               1, 1, K::Click,          E::ById,        false, ReadControlId,        act::Click,          ""},
  {"menu",                          "menu ID",                                                1, 1, K::Menu,           E::ById,        false, ReadMenuCommand,      act::Menu,           ""},
  {"grid",                          "grid CAPTION VALUE",                                     2, 2, K::Grid,           E::ById,        false, ReadCaptionAndValue,  act::Grid,           ""},
  {"answer",                        "answer OK|CANCEL",                                       1, 1, K::Answer,         E::ById,        false, ReadAnswer,           nullptr,             ""},
  {"expect grid",                   "expect grid CAPTION TEXT",                               2, 2, K::ExpectGrid,     E::ById,        false, ReadCaptionAndValue,  act::ExpectGrid,     "expectation"},
  {"expect title",                  "expect title TEXT",                                      1, 1, K::ExpectTitle,    E::ById,        false, ReadValue,            act::ExpectTitle,    "expectation"},
  {"expect enabled",                "expect enabled ID 0|1",                                  2, 2, K::ExpectEnabled,  E::ById,        false, ReadControlIdAndFlag, act::ExpectEnabled,  "expectation"},
  {"expect menu",                   "expect menu INDEX 0|1",                                  2, 2, K::ExpectMenu,     E::ById,        false, ReadMenuIndexAndFlag, act::ExpectMenu,     "expectation"},
  {"expect selected",               "expect selected PATH",                                   1, 1, K::ExpectSelected, E::ById,        false, ReadPath,             act::ExpectSelected, "expectation"},
};
// clang-format on

}  // namespace

std::span<const ScenarioCommand> ScenarioCommands() { return kCommands; }

const ScenarioCommand* FindScenarioCommand(const ScenarioStep& step) {
  for (const ScenarioCommand& command : kCommands)
    if (command.kind == step.kind && (step.kind != StepKind::Call || command.entryPoint == step.entryPoint))
      return &command;
  return nullptr;
}

ActionOutcome RunAction(const ScenarioStep& step, CUiDriver& driver) {
  const ScenarioCommand* command = FindScenarioCommand(step);
  if (command == nullptr || command->act == nullptr) return {};
  return command->act(step, driver);
}

}  // namespace Quelmor::scenario
