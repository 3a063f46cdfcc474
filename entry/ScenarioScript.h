#pragma once
// Scenario scripts: plain text, one command a line, read and checked whole before anything runs.
// docs/scenarios.md describes the language. The host command runs them (vodiduvor run); the
// module plays them in a host's dialogs (entry/ScenarioPlayer.h).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/Export.h"

namespace Quelmor::scenario {

// The entry point a call step runs.
enum class EntryPointKind {
  ById,        // Quelmor::ShowWeatherDlgById ID [SOURCE]
  ByName,      // Quelmor::ShowWeatherDlgByName COUNTRY PROVINCE CITY [SOURCE]
  ById1,       // Quelmor::ShowWeatherDlgById1 ID
  Plain,       // ShowWeatherDlg ID, the undecorated function
  NoArgument,  // Quelmor::ShowWeatherDlg
};

enum class StepKind {
  Call,
  Select,          // text: tree path
  Click,           // number: control id
  Menu,            // number: command id 30001..30004
  Grid,            // text: caption (or CATEGORY/CAPTION), value: the new text
  Answer,          // number: IDOK (1) or IDCANCEL (2)
  ExpectGrid,      // text: caption, value: expected text
  ExpectTitle,     // value: expected title
  ExpectEnabled,   // number: control id, flag: expected state
  ExpectMenu,      // number: 0-based entry of the context menu, flag: expected state
  ExpectSelected,  // text: tree path
};

struct ScenarioStep {
  std::size_t line = 0;  // 1-based line of the script
  StepKind kind = StepKind::Call;
  EntryPointKind entryPoint = EntryPointKind::ById;
  long number = 0;
  int source = 0;
  bool flag = false;
  std::array<std::string, 3> names;  // ByName: country, province, city
  std::string text;
  std::string value;
};

struct ScenarioSyntaxError {
  std::size_t line = 0;
  std::string message;
};

// Splits one line into words: blanks separate, double quotes group (\" and \\ inside them stand
// for a quote and a backslash), # outside quotes starts a comment. False on an open quote.
VODIDUVOR_API bool SplitScenarioLine(std::string_view line, std::vector<std::string>& words, std::string& error);

// Reads a whole script (UTF-8). False with the first error's line when a line is not a command.
VODIDUVOR_API bool ParseScenario(std::string_view text, std::vector<ScenarioStep>& steps, ScenarioSyntaxError& error);

}  // namespace Quelmor::scenario
