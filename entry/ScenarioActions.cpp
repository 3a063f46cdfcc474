#include "entry/ScenarioActions.h"

#include "driver/UiDriver.h"

namespace Quelmor::scenario::actions {
namespace {

// "中国/北京" and "/中国/北京" name the same item; "/" and "" the root.
std::string NormalPath(std::string path) {
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  return path.empty() ? "/" : path;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

ActionOutcome Failed(std::string message) { return {ActionOutcome::Kind::Failed, std::move(message)}; }

// Done, or refused with the driver's reason.
ActionOutcome Taken(const ActionResult& result) {
  if (!result) return {ActionOutcome::Kind::Refused, result.Reason().str()};
  return {};
}

std::string Title(CUiDriver& driver) { return driver.TopDialogTitle().str(); }

}  // namespace

ActionOutcome Select(const ScenarioStep& step, CUiDriver& driver) {
  const CString path(step.text);
  const auto item = driver.TreeItemData(path);
  if (!item) return Failed("select: " + item.Reason().str());
  return Taken(driver.SelectTreePath(path));
}

ActionOutcome Click(const ScenarioStep& step, CUiDriver& driver) {
  const int id = static_cast<int>(step.number);
  if (!driver.ReadControl(id))
    return Failed("click: the dialog " + Quoted(Title(driver)) + " has no control " + std::to_string(id));
  return Taken(driver.Click(id));
}

ActionOutcome Menu(const ScenarioStep& step, CUiDriver& driver) {
  return Taken(driver.ChooseTreeMenuCommand(static_cast<UINT>(step.number)));
}

ActionOutcome Grid(const ScenarioStep& step, CUiDriver& driver) {
  const CString caption(step.text);
  CString reason;
  if (!driver.FindGridRow(caption, &reason)) return Failed("grid: " + reason.str());
  return Taken(driver.SetGridValue(caption, CString(step.value)));
}

ActionOutcome ExpectGrid(const ScenarioStep& step, CUiDriver& driver) {
  const auto seen = driver.GridText(CString(step.text));
  if (!seen) return Failed("expect grid: " + seen.Reason().str());
  if (seen.Value().str() != step.value)
    return Failed("expect grid " + step.text + ": saw " + Quoted(seen.Value().str()) + ", expected " + Quoted(step.value));
  return {};
}

ActionOutcome ExpectTitle(const ScenarioStep& step, CUiDriver& driver) {
  const std::string title = Title(driver);
  if (title != step.value) return Failed("expect title: saw " + Quoted(title) + ", expected " + Quoted(step.value));
  return {};
}

ActionOutcome ExpectEnabled(const ScenarioStep& step, CUiDriver& driver) {
  const int id = static_cast<int>(step.number);
  const auto control = driver.ReadControl(id);
  if (!control)
    return Failed("expect enabled: the dialog " + Quoted(Title(driver)) + " has no control " + std::to_string(id));
  if (control->enabled != step.flag)
    return Failed("expect enabled " + std::to_string(id) + ": saw " + (control->enabled ? "1" : "0") + ", expected " +
                  (step.flag ? "1" : "0"));
  return {};
}

ActionOutcome ExpectMenu(const ScenarioStep& step, CUiDriver& driver) {
  const int index = static_cast<int>(step.number);
  const auto enabled = driver.TreeMenuEntryEnabled(index);
  if (!enabled) return Failed("expect menu: " + enabled.Reason().str());
  if (enabled.Value() != step.flag)
    return Failed("expect menu " + std::to_string(index) + ": saw " + (enabled.Value() ? "1" : "0") + ", expected " +
                  (step.flag ? "1" : "0"));
  return {};
}

ActionOutcome ExpectSelected(const ScenarioStep& step, CUiDriver& driver) {
  const auto selected = driver.SelectedTreePath();
  if (!selected) return Failed("expect selected: nothing is selected, expected " + Quoted(NormalPath(step.text)));
  const std::string seen = NormalPath(selected.Value().str());
  if (seen != NormalPath(step.text))
    return Failed("expect selected: saw " + Quoted(seen) + ", expected " + Quoted(NormalPath(step.text)));
  return {};
}

}  // namespace Quelmor::scenario::actions
