#pragma once
// Scenario scripts: plain text, one command a line, read and checked whole before anything runs.
// docs/scenarios.md describes the language. The host command runs them (vodiduvor run); the
// module plays them in a host's dialogs (entry/ScenarioPlayer.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "entry/ScenarioStep.h"
#include "records/Export.h"

namespace Quelmor::scenario {

struct ScenarioSyntaxError {
  std::size_t line = 0;
  std::string message;
};

// Splits one line into words: blanks separate, double quotes group (\" and \\ inside them stand
// for a quote and a backslash), # outside quotes starts a comment. False on an open quote.
VODIDUVOR_API bool SplitScenarioLine(std::string_view line, std::vector<std::string>& words, std::string& error);

// Reads a whole script (UTF-8). False with the first error's line when a line is not a command
// (entry/ScenarioCommands.h: the commands, their arguments and their usage lines).
VODIDUVOR_API bool ParseScenario(std::string_view text, std::vector<ScenarioStep>& steps, ScenarioSyntaxError& error);

}  // namespace Quelmor::scenario
