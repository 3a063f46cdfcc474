#pragma once
// The commands of scenario scripts, one row each: the words that name it, its usage line (as the
// tables of docs/scenarios.md write it), how many arguments follow the words, the kind of step it
// reads into, the reader of its arguments and the action that acts it out. The parser
// (ParseScenario), its messages and the dispatch of actions (RunAction) all work from this one
// table; tests/docs holds docs/scenarios.md against it. A new command is one row, its reader or
// action, its tests and its line in docs/scenarios.md.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry/ScenarioStep.h"
#include "records/Export.h"

class CUiDriver;

namespace Quelmor::scenario {

// Fills step from the arguments after the command's words (as many as the row allows); false with
// a one-line message when one is not what the command takes.
using ArgumentReader = bool (*)(const std::vector<std::string>& arguments, ScenarioStep& step, std::string& message);
// Acts the step out in the dialog the driver acts on.
using StepAction = ActionOutcome (*)(const ScenarioStep& step, CUiDriver& driver);

struct ScenarioCommand {
  std::string_view words;  // the words that name it: "select", "expect grid", "call ShowWeatherDlgById"
  std::string_view usage;  // the command with its arguments: "expect enabled ID 0|1"
  std::size_t minArguments;
  std::size_t maxArguments;
  StepKind kind;
  EntryPointKind entryPoint;  // of a call; ById otherwise
  // A call of a function of namespace Quelmor that may also be written with its prefix:
  // "call Quelmor::ShowWeatherDlgById 1".
  bool quelmorPrefix;
  ArgumentReader read;
  StepAction act;  // null for call and answer: the runners make calls and queue answers
  // For a command of two words, what its second word names ("function", "expectation"): the
  // message for a second word that names none.
  std::string_view secondWordNames;
};

// Every command, in the order of docs/scenarios.md.
VODIDUVOR_API std::span<const ScenarioCommand> ScenarioCommands();

// The command of a step's kind (a call: of its entry point); null for none.
VODIDUVOR_API const ScenarioCommand* FindScenarioCommand(const ScenarioStep& step);

// Acts out step in the dialog driver acts on, through its command's action. Answer and call lines
// are not actions: their outcome is Done and nothing happens (the caller queues answers and makes
// calls).
VODIDUVOR_API ActionOutcome RunAction(const ScenarioStep& step, CUiDriver& driver);

}  // namespace Quelmor::scenario
