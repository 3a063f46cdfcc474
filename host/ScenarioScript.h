#pragma once
// Scenario scripts (driver/ScenarioScript.h: the language is shared with the scripted user that
// plays a script in a host's dialogs). docs/scenarios.md describes it.

#include "driver/ScenarioScript.h"

namespace host {

using scenario::EntryPointKind;
using scenario::ParseScenario;
using scenario::ScenarioStep;
using scenario::ScenarioSyntaxError;
using scenario::SplitScenarioLine;
using scenario::StepKind;

}  // namespace host
