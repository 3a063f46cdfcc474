#include "entry/ScenarioActions.h"

#include "driver/UiDriver.h"

namespace Quelmor::scenario {
namespace {

// "中国/北京" and "/中国/北京" name the same item; "/" and "" the root.
std::string NormalPath(std::string path) {
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  return path.empty() ? "/" : path;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

ActionOutcome Failed(std::string message) { return {ActionOutcome::Kind::Failed, std::move(message)}; }

}  // namespace

ActionOutcome RunAction(const ScenarioStep& step, CUiDriver& driver) {
  const CString text(step.text);
  const std::string title = driver.TopDialogTitle().str();
  const int id = static_cast<int>(step.number);
  auto act = [](const ActionResult& result) -> ActionOutcome {
    if (!result) return {ActionOutcome::Kind::Refused, result.Reason().str()};
    return {};
  };

  switch (step.kind) {
    case StepKind::Select: {
      const auto item = driver.TreeItemData(text);
      if (!item) return Failed("select: " + item.Reason().str());
      return act(driver.SelectTreePath(text));
    }
    case StepKind::Click:
      if (!driver.ReadControl(id))
        return Failed("click: the dialog " + Quoted(title) + " has no control " + std::to_string(id));
      return act(driver.Click(id));
    case StepKind::Menu:
      return act(driver.ChooseTreeMenuCommand(static_cast<UINT>(step.number)));
    case StepKind::Grid: {
      CString reason;
      if (!driver.FindGridRow(text, &reason)) return Failed("grid: " + reason.str());
      return act(driver.SetGridValue(text, CString(step.value)));
    }
    case StepKind::ExpectGrid: {
      const auto seen = driver.GridText(text);
      if (!seen) return Failed("expect grid: " + seen.Reason().str());
      if (seen.Value().str() != step.value)
        return Failed("expect grid " + step.text + ": saw " + Quoted(seen.Value().str()) + ", expected " + Quoted(step.value));
      return {};
    }
    case StepKind::ExpectTitle:
      if (title != step.value) return Failed("expect title: saw " + Quoted(title) + ", expected " + Quoted(step.value));
      return {};
    case StepKind::ExpectEnabled: {
      const auto control = driver.ReadControl(id);
      if (!control)
        return Failed("expect enabled: the dialog " + Quoted(title) + " has no control " + std::to_string(id));
      if (control->enabled != step.flag)
        return Failed("expect enabled " + std::to_string(id) + ": saw " + (control->enabled ? "1" : "0") +
                      ", expected " + (step.flag ? "1" : "0"));
      return {};
    }
    case StepKind::ExpectMenu: {
      const auto enabled = driver.TreeMenuEntryEnabled(id);
      if (!enabled) return Failed("expect menu: " + enabled.Reason().str());
      if (enabled.Value() != step.flag)
        return Failed("expect menu " + std::to_string(id) + ": saw " + (enabled.Value() ? "1" : "0") + ", expected " +
                      (step.flag ? "1" : "0"));
      return {};
    }
    case StepKind::ExpectSelected: {
      const auto selected = driver.SelectedTreePath();
      if (!selected) return Failed("expect selected: nothing is selected, expected " + Quoted(NormalPath(step.text)));
      const std::string seen = NormalPath(selected.Value().str());
      if (seen != NormalPath(step.text))
        return Failed("expect selected: saw " + Quoted(seen) + ", expected " + Quoted(NormalPath(step.text)));
      return {};
    }
    case StepKind::Answer:
    case StepKind::Call:
      return {};
  }
  return {};
}

}  // namespace Quelmor::scenario
