#pragma once
// Scenario scripts (entry/ScenarioScript.h: the module plays the same language in a host's
// dialogs). docs/scenarios.md describes it.

#include "entry/ScenarioScript.h"

namespace host {

using Quelmor::scenario::EntryPointKind;
using Quelmor::scenario::ParseScenario;
using Quelmor::scenario::ScenarioStep;
using Quelmor::scenario::ScenarioSyntaxError;
using Quelmor::scenario::SplitScenarioLine;
using Quelmor::scenario::StepKind;

}  // namespace host
