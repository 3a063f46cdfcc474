#pragma once
// The actions and expectations of scenario scripts acted out in the dialog on top, by the scripted
// user: one function a command, which entry/ScenarioCommands.h names in its table. The host's
// runner (vodiduvor run) and the player of a host's dialogs (entry/ScenarioPlayer.h) reach them
// through RunAction there and report the outcome each in their own way.

#include "entry/ScenarioStep.h"

class CUiDriver;

namespace Quelmor::scenario::actions {

ActionOutcome Select(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome Click(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome Menu(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome Grid(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome ExpectGrid(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome ExpectTitle(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome ExpectEnabled(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome ExpectMenu(const ScenarioStep& step, CUiDriver& driver);
ActionOutcome ExpectSelected(const ScenarioStep& step, CUiDriver& driver);

}  // namespace Quelmor::scenario::actions
