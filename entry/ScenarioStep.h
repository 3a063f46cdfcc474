#pragma once
// One line of a scenario script as read (entry/ScenarioScript.h) and acted out
// (entry/ScenarioActions.h); docs/scenarios.md describes the language, entry/ScenarioCommands.h
// holds its commands.

#include <array>
#include <cstddef>
#include <string>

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
  Menu,            // number: command id 30001..30006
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

// What acting out one line came to.
struct ActionOutcome {
  enum class Kind {
    Done,     // the action was taken, or the expectation held
    Failed,   // an expectation did not hold, or the action's target is not there
    Refused,  // the user could not take the action (disabled, view-only, not offered)
  };
  Kind kind = Kind::Done;
  std::string message;  // one line for Failed and Refused
};

}  // namespace Quelmor::scenario
