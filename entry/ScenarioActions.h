#pragma once
// One line of a scenario script acted out in the dialog on top, by the scripted user: an action
// (select, click, menu, grid) or an expectation. The host's runner (vodiduvor run) and the player
// of a host's dialogs (entry/ScenarioPlayer.h) report the outcome each in their own way.

#include <string>

#include "entry/ScenarioScript.h"
#include "records/Export.h"

class CUiDriver;

namespace Quelmor::scenario {

struct ActionOutcome {
  enum class Kind {
    Done,     // the action was taken, or the expectation held
    Failed,   // an expectation did not hold, or the action's target is not there
    Refused,  // the user could not take the action (disabled, view-only, not offered)
  };
  Kind kind = Kind::Done;
  std::string message;  // one line for Failed and Refused
};

// Acts out step in the dialog driver acts on. Answer and Call lines are not actions: their
// outcome is Done and nothing happens (the caller queues answers and makes calls).
VODIDUVOR_API ActionOutcome RunAction(const ScenarioStep& step, CUiDriver& driver);

}  // namespace Quelmor::scenario
