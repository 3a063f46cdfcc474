/*
 * Carries out scripted user actions and reads on a window tree. Each call resolves its window anew
 * through Target(), searches the controls below it, then matches a path or caption to a tree item
 * or grid row, so no control pointer is kept between calls. Lookup helpers return null and fill an
 * optional reason; actions pass that reason to Refuse, which also records it in the backend, while
 * reads hand it back in a DriverRead and record nothing. Click, PressKey, ReadControl and
 * TopDialogTitle go straight to the backend unless SetTarget has named a window.
 */
#include "driver/UiDriver.h"

#include "afx/afxdlg.h"
#include "afx/afxtooltip.h"
#include "dezivorureradu/MutiTreeCtrl.h"
#include "toolkitpro/IconPushButton.h"
#include "toolkitpro/PropertyGrid.h"

namespace {

// The first window below root (depth first, in child order) of class T with id (0: any id).
template <class T>
T* FindChildOfClass(CWnd& root, int id) {
  // A child is tested before its descendants, and its whole subtree before its next sibling; root
  // itself is not a candidate.
  for (CWnd* child : root.GetChildWindows()) {
    // IsKindOf also accepts derived classes, so a search for CTreeCtrl finds a CMutiTreeCtrl; it
    // also makes the static_cast valid.
    if (child->IsKindOf(RUNTIME_CLASS(T)) && (id == 0 || child->GetDlgCtrlID() == id)) return static_cast<T*>(child);
    if (T* found = FindChildOfClass<T>(*child, id)) return found;
  }
  return nullptr;
}

// Same order as FindChildOfClass but without regard to class, and here id 0 is an ordinary id, not
// a wildcard.
CWnd* FindChildById(CWnd& root, int id) {
  for (CWnd* child : root.GetChildWindows()) {
    if (child->GetDlgCtrlID() == id) return child;
    if (CWnd* found = FindChildById(*child, id)) return found;
  }
  return nullptr;
}

// Splits a tree path into its names; "/" and "" give none (the root item).
std::vector<CString> SplitTreePath(const CString& path) {
  // "A/B" gives A and B, and "A/" gives only A because nothing is left after the slash. "A//B"
  // gives A, an empty name and B, so the empty name must match an item too.
  std::vector<CString> names;
  std::string_view rest = path.view();
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    // Without a further slash, find returns npos and substr takes the whole rest as the last name.
    names.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return names;
}

}  // namespace

CWnd* CUiDriver::Target() const {
  // A set target whose handle no longer resolves does not fall back to the top dialog, so a script
  // cannot act on another window by mistake.
  if (m_hTarget) return CWnd::FromHandle(m_hTarget);
  return m_backend.TopDialog();
}

// Records the reason and returns the same text, so the caller's result and Errors() agree. Reads
// are const and do not come through here.
ActionResult CUiDriver::Refuse(const CString& reason) {
  m_backend.AddError(reason);
  return ActionResult::Refused(reason);
}

// reason may be null and is written only on failure. Its text differs for id 0, since no
// particular control was asked for.
CTreeCtrl* CUiDriver::FindTree(int treeId, CString* reason) const {
  CWnd* target = Target();
  if (!target) {
    if (reason) *reason = "no dialog is open";
    return nullptr;
  }
  CTreeCtrl* tree = FindChildOfClass<CTreeCtrl>(*target, treeId);
  if (!tree && reason)
    *reason = treeId ? FormatString("the dialog has no tree control %d", treeId) : CString("the dialog has no tree control");
  return tree;
}

// Follows the same contract as FindTree, for property grids.
CPropertyGrid* CUiDriver::FindGrid(int gridId, CString* reason) const {
  CWnd* target = Target();
  if (!target) {
    if (reason) *reason = "no dialog is open";
    return nullptr;
  }
  CPropertyGrid* grid = FindChildOfClass<CPropertyGrid>(*target, gridId);
  if (!grid && reason)
    *reason = gridId ? FormatString("the dialog has no property grid %d", gridId) : CString("the dialog has no property grid");
  return grid;
}

// Null means either no target or no tip control in it; callers report both with one reason.
CToolTipCtrl* CUiDriver::FindToolTip() const {
  CWnd* target = Target();
  return target ? FindChildOfClass<CToolTipCtrl>(*target, 0) : nullptr;
}

// Walks down from the tree's first top-level item, one level per name. That item's own text is not
// part of the path, so items under other top-level items cannot be reached.
HTREEITEM CUiDriver::FindTreeItem(CTreeCtrl& tree, const CString& path, CString* reason) const {
  HTREEITEM item = tree.GetRootItem();
  // Checked before the path is split, so even "/" fails on an empty tree.
  if (!item) {
    if (reason) *reason = "the tree is empty";
    return nullptr;
  }
  // Holds the part already matched, for the message: if C is missing in "A/B/C", the reason says
  // it was not found below "A/B".
  CString walked;
  for (const CString& name : SplitTreePath(path)) {
    HTREEITEM child = tree.GetChildItem(item);
    while (child && !(tree.GetItemText(child) == name)) child = tree.GetNextSiblingItem(child);
    if (!child) {
      if (reason)
        *reason = FormatString("no tree item \"%s\" below \"%s\" (path \"%s\")", name,
                               walked.IsEmpty() ? CString("/") : walked, path);
      return nullptr;
    }
    // The first name goes in without a slash, so walked has the same form as a path given without
    // its leading slash.
    walked += walked.IsEmpty() ? name : "/" + name;
    item = child;
  }
  return item;
}

// tree is assigned even when the item is missing; callers test the returned item, which is
// non-null only if both were found.
HTREEITEM CUiDriver::FindTreePath(const CString& path, int treeId, CTreeCtrl*& tree, CString* reason) const {
  tree = FindTree(treeId, reason);
  return tree ? FindTreeItem(*tree, path, reason) : nullptr;
}

// Shared frame of the tree actions: find the item, run the action, and send either kind of failure
// through Refuse, so a refusal by the control is recorded just like a missing item.
template <class Action>
ActionResult CUiDriver::ActOnTreePath(const CString& path, int treeId, Action action) {
  CString reason;
  CTreeCtrl* tree = nullptr;
  HTREEITEM item = FindTreePath(path, treeId, tree, &reason);
  if (!item) return Refuse(reason);
  ActionResult result = action(*tree, item);
  if (!result) return Refuse(result.Reason());
  return result;
}

ActionResult CUiDriver::SelectTreePath(const CString& path, int treeId) {
  return ActOnTreePath(path, treeId, [](CTreeCtrl& tree, HTREEITEM item) { return tree.UserClickItem(item); });
}

ActionResult CUiDriver::DoubleClickTreePath(const CString& path, int treeId) {
  return ActOnTreePath(path, treeId, [](CTreeCtrl& tree, HTREEITEM item) { return tree.UserDoubleClickItem(item); });
}

ActionResult CUiDriver::ExpandTreePath(const CString& path, bool bExpand, int treeId) {
  return ActOnTreePath(path, treeId,
                       [bExpand](CTreeCtrl& tree, HTREEITEM item) { return tree.UserExpandItem(item, bExpand); });
}

DriverRead<CString> CUiDriver::SelectedTreePath(int treeId) const {
  CString reason;
  CTreeCtrl* tree = FindTree(treeId, &reason);
  if (!tree) return DriverRead<CString>::Failed(reason);
  HTREEITEM selected = tree->GetSelectedItem();
  if (!selected) return DriverRead<CString>::Failed("no tree item is selected");
  std::vector<CString> names;
  HTREEITEM item = selected;
  // Climbs until an item has no parent. Names are collected from the leaf upward, and the
  // top-level item where the loop stops is left out.
  for (; tree->GetParentItem(item); item = tree->GetParentItem(item)) names.push_back(tree->GetItemText(item));
  // A path starts implicitly at GetRootItem(), so an item under another top-level item has no path
  // that FindTreeItem could resolve.
  if (item != tree->GetRootItem())
    return DriverRead<CString>::Failed("the selected item is not below the tree's first top-level item");
  // No names were collected because the root item itself is selected.
  if (names.empty()) return DriverRead<CString>::Ok("/");
  CString path;
  // Reversed into root-to-leaf order: collected C, B, A becomes "A/B/C".
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += path.IsEmpty() ? *it : "/" + *it;
  return DriverRead<CString>::Ok(path);
}

DriverRead<std::vector<CString>> CUiDriver::TreeChildren(const CString& path, int treeId) const {
  CString reason;
  CTreeCtrl* tree = nullptr;
  HTREEITEM item = FindTreePath(path, treeId, tree, &reason);
  if (!item) return DriverRead<std::vector<CString>>::Failed(reason);
  std::vector<CString> names;
  // A leaf gives an empty list and still counts as a successful read; only a missing tree or item
  // fails.
  for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
    names.push_back(tree->GetItemText(child));
  return DriverRead<std::vector<CString>>::Ok(std::move(names));
}

DriverRead<bool> CUiDriver::IsTreePathExpanded(const CString& path, int treeId) const {
  CString reason;
  CTreeCtrl* tree = nullptr;
  HTREEITEM item = FindTreePath(path, treeId, tree, &reason);
  if (!item) return DriverRead<bool>::Failed(reason);
  return DriverRead<bool>::Ok(tree->IsExpanded(item));
}

DriverRead<DWORD_PTR> CUiDriver::TreeItemData(const CString& path, int treeId) const {
  CString reason;
  CTreeCtrl* tree = nullptr;
  HTREEITEM item = FindTreePath(path, treeId, tree, &reason);
  if (!item) return DriverRead<DWORD_PTR>::Failed(reason);
  return DriverRead<DWORD_PTR>::Ok(tree->GetItemData(item));
}

ActionResult CUiDriver::ChooseTreeMenuCommand(UINT nCommandID, int treeId) {
  CString reason;
  CTreeCtrl* tree = FindTree(treeId, &reason);
  if (!tree) return Refuse(reason);
  // The command acts on the present selection, so this must exist before the right click;
  // ChooseTreeMenuCommandAt takes a path instead.
  HTREEITEM item = tree->GetSelectedItem();
  if (!item) return Refuse("no tree item is selected to open the context menu on");
  // FindTree may return a plain CTreeCtrl, for which the cast gives null.
  auto* menuTree = DYNAMIC_DOWNCAST(CMutiTreeCtrl, tree);
  if (!menuTree) return Refuse("the tree control has no context menu");
  ActionResult opened = menuTree->UserRightClickItem(item);
  if (!opened) return Refuse(opened.Reason());
  // A right click succeeds without opening a menu when no item array is attached or the array is
  // empty, so success alone does not prove there is something to choose from.
  if (!menuTree->IsContextMenuOpen()) return Refuse("the tree's context menu has no entries");
  ActionResult chosen = menuTree->ChooseContextMenuCommand(nCommandID);
  if (!chosen) {
    // A refused choice for an unknown or disabled command leaves the menu open. Closing it here
    // keeps it from staying up after the action; if it is already closed, the call does nothing.
    menuTree->CloseContextMenu();
    return Refuse(chosen.Reason());
  }
  return chosen;
}

ActionResult CUiDriver::ChooseTreeMenuCommandAt(const CString& path, UINT nCommandID, int treeId) {
  CString reason;
  CTreeCtrl* tree = nullptr;
  HTREEITEM item = FindTreePath(path, treeId, tree, &reason);
  if (!item) return Refuse(reason);
  auto* menuTree = DYNAMIC_DOWNCAST(CMutiTreeCtrl, tree);
  if (!menuTree) return Refuse("the tree control has no context menu");
  // The right click selects the item, so the command acts on it.
  ActionResult opened = menuTree->UserRightClickItem(item);
  if (!opened) return Refuse(opened.Reason());
  if (!menuTree->IsContextMenuOpen()) return Refuse("the tree's context menu has no entries");
  // Looked up only after the right click, because the selection change may have switched entries
  // on or off before they were copied.
  ActionResult chosen = menuTree->ChooseContextMenuCommand(nCommandID);
  if (!chosen) {
    menuTree->CloseContextMenu();
    return Refuse(chosen.Reason());
  }
  return chosen;
}

// Reads the attached array, not the entries of an open menu, and opens nothing. Separators count
// towards index, since they take a place in the array.
DriverRead<bool> CUiDriver::TreeMenuEntryEnabled(int index, int treeId) const {
  CString reason;
  CTreeCtrl* tree = FindTree(treeId, &reason);
  if (!tree) return DriverRead<bool>::Failed(reason);
  auto* menuTree = DYNAMIC_DOWNCAST(CMutiTreeCtrl, tree);
  // Null for a plain tree control as well as for a menu tree with no array attached.
  CArray<stuMenuItem>* items = menuTree ? menuTree->GetMenItemAry() : nullptr;
  if (!items) return DriverRead<bool>::Failed("the tree has no context-menu items");
  if (index < 0 || index >= items->GetSize())
    return DriverRead<bool>::Failed(
        FormatString("the tree's context menu has no entry %d (it has %d)", index, static_cast<int>(items->GetSize())));
  return DriverRead<bool>::Ok((*items)[index].bEnabled != FALSE);
}

// Tries the whole text as a caption first and accepts it only if it is unique; otherwise it tries
// each slash as the border between category and caption. The order matters because captions may
// contain slashes themselves.
CPropertyGridItem* CUiDriver::FindGridRow(const CString& rowPath, CString* reason, int gridId) const {
  CPropertyGrid* grid = FindGrid(gridId, reason);
  if (!grid) return nullptr;
  // The whole text as a caption, which may itself hold '/' ("室外平均风速(m/s)").
  CPropertyGridItem* found = nullptr;
  // Counted rather than stopping at the first hit, so that an ambiguous caption is reported
  // instead of silently picking one.
  int matches = 0;
  auto consider = [&](CPropertyGridItem* item) {
    if (!(item->GetCaption() == rowPath)) return;
    if (matches == 0) found = item;
    ++matches;
  };
  // Categories and their direct children are compared, the same two levels that RowPath counts.
  for (CPropertyGridItem* category : grid->GetCategories()) {
    consider(category);
    for (CPropertyGridItem* row : category->ChildItems()) consider(row);
  }
  if (matches == 1) return found;
  // "CATEGORY/CAPTION", the category ending at one of the slashes.
  for (int slash = rowPath.Find('/'); slash >= 0; slash = rowPath.Find('/', slash + 1)) {
    // For "冬季参数/室外平均风速(m/s)" the first slash splits off the category 冬季参数 and leaves 室外平均风速(m/s)
    // as the caption. Should a split name no category or no row in it, the next slash is tried.
    CPropertyGridItem* category = grid->GetCategories().FindItemByCaption(rowPath.Left(slash));
    if (!category) continue;
    if (CPropertyGridItem* row = grid->FindItemByCaption(rowPath.Mid(slash + 1), category->ChildItems())) return row;
  }
  // matches still holds the count from the first pass, so a repeated caption gets the advice to
  // add its category rather than a plain "no grid row".
  if (reason) {
    *reason = matches > 1
                  ? FormatString("the grid row \"%s\" occurs %d times: name it as CATEGORY/CAPTION", rowPath, matches)
                  : FormatString("no grid row \"%s\"", rowPath);
  }
  return nullptr;
}

// Builds the name that FindGridRow takes. A caption that occurs once stands alone; a repeated one
// gets its parent's caption in front.
CString CUiDriver::RowPath(const CPropertyGrid& grid, const CPropertyGridItem& row) const {
  int occurrences = 0;
  for (CPropertyGridItem* category : grid.GetCategories()) {
    if (category->GetCaption() == row.GetCaption()) ++occurrences;
    for (CPropertyGridItem* child : category->ChildItems())
      if (child->GetCaption() == row.GetCaption()) ++occurrences;
  }
  // A row without a parent has nothing to put in front, so its caption is returned even if it is
  // repeated.
  if (occurrences <= 1 || !row.GetParentItem()) return row.GetCaption();
  return row.GetParentItem()->GetCaption() + "/" + row.GetCaption();
}

ActionResult CUiDriver::SetGridValue(const CString& rowPath, const CString& value, int gridId) {
  CString reason;
  CPropertyGridItem* row = FindGridRow(rowPath, &reason, gridId);
  if (!row) return Refuse(reason);
  // Taken from the row, so the edit goes to the grid in which the row was found, also when gridId
  // is 0.
  CPropertyGrid* grid = row->GetGrid();
  // The user clicks the row, then types or chooses the value.
  grid->SelectItem(row);
  GridEditResult result = grid->UserEdit(row, value);
  // Entering the value the row already has is a success; other results become a refusal with their
  // text.
  if (result == GridEditResult::Changed || result == GridEditResult::Unchanged) return ActionResult::Done();
  return Refuse(FormatString("grid row \"%s\" refused \"%s\": %s", rowPath, value, GridEditResultText(result)));
}

DriverRead<CString> CUiDriver::GridText(const CString& rowPath, int gridId) const {
  CString reason;
  CPropertyGridItem* row = FindGridRow(rowPath, &reason, gridId);
  if (!row) return DriverRead<CString>::Failed(reason);
  // The text is asked of the grid, not of the row directly.
  return DriverRead<CString>::Ok(row->GetGrid()->GetItemText(row));
}

DriverRead<std::vector<CString>> CUiDriver::GridChoices(const CString& rowPath, int gridId) const {
  CString reason;
  CPropertyGridItem* row = FindGridRow(rowPath, &reason, gridId);
  if (!row) return DriverRead<std::vector<CString>>::Failed(reason);
  return DriverRead<std::vector<CString>>::Ok(row->GetChoices());
}

DriverRead<CString> CUiDriver::GridSelectedRow(int gridId) const {
  CString reason;
  CPropertyGrid* grid = FindGrid(gridId, &reason);
  if (!grid) return DriverRead<CString>::Failed(reason);
  CPropertyGridItem* row = grid->GetSelectedItem();
  if (!row) return DriverRead<CString>::Failed("no grid row is selected");
  // Goes through RowPath so that a repeated caption comes back with its category and can be passed
  // to SetGridValue or GridText.
  return DriverRead<CString>::Ok(RowPath(*grid, *row));
}

ActionResult CUiDriver::HoverControl(int controlId) {
  CWnd* target = Target();
  if (!target) return Refuse("no dialog is open");
  CWnd* control = FindChildById(*target, controlId);
  if (!control) return Refuse(FormatString("the dialog has no control %d", controlId));
  MSG msg;
  // The move is addressed to the control's own window, the handle by which ToolTipText also
  // matches tools.
  msg.hwnd = control->GetSafeHwnd();
  msg.message = WM_MOUSEMOVE;
  AfxPreTranslateInput(msg);
  // Done means only that the move was delivered; ShownToolTip tells whether a tip appeared.
  return ActionResult::Done();
}

// A tip control that shows nothing is still a successful read; only a missing control fails.
DriverRead<CString> CUiDriver::ShownToolTip() const {
  CToolTipCtrl* tips = FindToolTip();
  if (!tips) return DriverRead<CString>::Failed("the dialog has no tool tip control");
  return DriverRead<CString>::Ok(tips->GetShownText());
}

DriverRead<CString> CUiDriver::ToolTipText(int controlId) const {
  CToolTipCtrl* tips = FindToolTip();
  if (!tips) return DriverRead<CString>::Failed("the dialog has no tool tip control");
  // Target() can be dereferenced here because FindToolTip has just found a control below it.
  CWnd* control = FindChildById(*Target(), controlId);
  if (!control) return DriverRead<CString>::Failed(FormatString("the dialog has no control %d", controlId));
  // Searches the registered tools, so the text is available without hovering first; the first tool
  // for the window wins.
  for (const ToolTipTool& tool : tips->GetTools())
    if (tool.hwndTool == control->GetSafeHwnd()) return DriverRead<CString>::Ok(tool.text);
  return DriverRead<CString>::Failed(FormatString("control %d has no tool tip", controlId));
}

DriverRead<IconButtonState> CUiDriver::ReadIconButton(int controlId) const {
  CWnd* target = Target();
  if (!target) return DriverRead<IconButtonState>::Failed("no dialog is open");
  // A missing control and one of another class both end up null here and share one reason.
  auto* button = DYNAMIC_DOWNCAST(CIconPushButton, FindChildById(*target, controlId));
  if (!button) return DriverRead<IconButtonState>::Failed(FormatString("control %d is not an icon push button", controlId));
  IconButtonState state;
  state.iconId = button->GetIconId();
  state.iconWidth = button->GetIconSize().cx;
  state.iconHeight = button->GetIconSize().cy;
  state.xButtonStyle = button->GetXButtonStyle();
  return DriverRead<IconButtonState>::Ok(state);
}

ActionResult CUiDriver::Click(int controlId) {
  // The stored handle is tested, not Target(), so a destroyed target leads to the refusal below
  // instead of a click in the top dialog.
  if (!m_hTarget) return m_backend.Click(controlId);
  CWnd* target = Target();
  if (!target) return Refuse("the target window is gone");
  CWnd* control = FindChildById(*target, controlId);
  if (!control) return Refuse(FormatString("the window has no control %d", controlId));
  ActionResult result = AfxUserClick(*control);
  // On the backend route its result is returned unchanged; here the driver records the refusal
  // itself.
  if (!result) return Refuse(result.Reason());
  return result;
}

ActionResult CUiDriver::PressKey(UINT nVirtKey) {
  if (!m_hTarget) return m_backend.PressKey(nVirtKey);
  CWnd* target = Target();
  if (!target) return Refuse("the target window is gone");
  // The key is given to the target window itself, not to a control chosen by id.
  ActionResult result = AfxUserPressKey(*target, nVirtKey);
  if (!result) return Refuse(result.Reason());
  return result;
}

std::optional<ControlState> CUiDriver::ReadControl(int controlId) const {
  if (!m_hTarget) return m_backend.ReadControl(controlId);
  CWnd* target = Target();
  // A vanished target and an unknown control both read as nullopt, without a reason.
  CWnd* control = target ? FindChildById(*target, controlId) : nullptr;
  if (!control) return std::nullopt;
  // Uses the backend's own reader, so the state has the same form with or without a set target.
  return CHeadlessBackend::ReadState(*control);
}

CString CUiDriver::TopDialogTitle() const {
  if (!m_hTarget) return m_backend.TopDialogTitle();
  CWnd* target = Target();
  // An empty title can also mean that the set target is gone; Target() tells the two apart.
  return target ? target->GetWindowTextRef() : CString();
}
