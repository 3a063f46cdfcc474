// The view of a tree control model (CTreeCtrl, CMutiTreeCtrl with its context menu) on the
// system's tree view. The native tree holds only the items of branches that were unfolded; it
// reads a branch's children from the model when it first unfolds. The view shows what the model
// holds (items, texts, unfolded items, the selection, whose ancestors it unfolds as the platform's
// tree does); the user's clicks, keys, folds and typed text go to the model's User* operations or
// SelectItem, and the view then follows the model.

#include <chrono>
#include <memory>

#include "afxwin32/afxwin32views.h"
#include "dezivorureradu/MutiTreeCtrl.h"
#include "textfold/TreeTypeToFind.h"

namespace afxwin32 {

namespace {

HTREEITEM ItemOf(std::uintptr_t item) { return reinterpret_cast<HTREEITEM>(item); }
std::uintptr_t KeyOf(HTREEITEM item) { return reinterpret_cast<std::uintptr_t>(item); }

unsigned long long NowMs() {
  return static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}


}  // namespace

CWin32TreeView::CWin32TreeView(CWin32DialogView& owner, CWnd& model)
    : CWin32ControlView(owner, model.m_hWnd), m_find(&textfold::TreeNameMatcher) {
  m_window = native::CreateTree(owner.Window(), model.GetStyle() & ~WS_VISIBLE, model.GetExStyle(), model.GetDlgCtrlID(),
                                NativeRectOf(model.GetModelRect()), *this);
}

void CWin32TreeView::SyncAll(CWnd& model) {
  CWin32ControlView::SyncAll(model);
  m_bReload = true;
  m_bSelectionDirty = true;
  Flush();
}

void CWin32TreeView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  switch (change) {
    case WindowChange::Items:
      m_bReload = true;
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::ItemState:
      if (!m_bReload) m_dirtyItems.push_back(reinterpret_cast<HTREEITEM>(item));
      RequestFlush();
      break;
    case WindowChange::Selection:
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    default: CWin32ControlView::OnModelChanged(model, change, item); break;
  }
}

void CWin32TreeView::Flush() {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || m_window == nullptr) return;
  if (m_bReload) {
    m_bReload = false;
    m_dirtyItems.clear();
    native::TreeReload(m_window);
    m_bSelectionDirty = true;
  } else {
    std::vector<HTREEITEM> items;
    items.swap(m_dirtyItems);
    for (HTREEITEM item : items) {
      if (!model->IsValidItem(item)) continue;
      native::TreeSetItemText(m_window, KeyOf(item), Utf8Of(model->GetItemText(item)));
      native::TreeSetExpanded(m_window, KeyOf(item), model->IsExpanded(item));
    }
  }
  if (m_bSelectionDirty) {
    m_bSelectionDirty = false;
    SyncSelection(*model);
  }
}

void CWin32TreeView::SyncSelection(CTreeCtrl& model) {
  HTREEITEM selected = model.GetSelectedItem();
  if (selected == nullptr || !model.IsValidItem(selected)) {
    native::TreeShowSelection(m_window, {}, 0);
    return;
  }
  std::vector<std::uintptr_t> ancestors;
  for (HTREEITEM up = model.GetParentItem(selected); up != nullptr; up = model.GetParentItem(up)) {
    ancestors.insert(ancestors.begin(), KeyOf(up));
  }
  native::TreeShowSelection(m_window, ancestors, KeyOf(selected));
}

std::vector<native::TreeHandler::Child> CWin32TreeView::ChildrenOf(std::uintptr_t item) {
  std::vector<Child> children;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return children;
  HTREEITEM first = item == 0 ? model->GetRootItem() : model->GetChildItem(ItemOf(item));
  for (HTREEITEM child = first; child != nullptr; child = model->GetNextSiblingItem(child)) {
    Child made;
    made.item = KeyOf(child);
    made.text = Utf8Of(model->GetItemText(child));
    made.hasChildren = model->ItemHasChildren(child) != FALSE;
    made.expanded = made.hasChildren && model->IsExpanded(child);
    children.push_back(std::move(made));
  }
  return children;
}

void CWin32TreeView::OnUserSelect(std::uintptr_t item, bool byMouse) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || Owner().IsClosing() || !model->IsValidItem(ItemOf(item))) return;
  // A key or click that moves the selection ends the text typed for finding.
  m_find.EndText();
  if (byMouse) {
    model->UserClickItem(ItemOf(item));
  } else {
    model->SelectItem(ItemOf(item));
  }
  AfterTreeInput();
}

void CWin32TreeView::OnUserClick(std::uintptr_t item, bool doubleClick) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || Owner().IsClosing() || !model->IsValidItem(ItemOf(item))) return;
  m_find.EndText();
  if (doubleClick) {
    model->UserDoubleClickItem(ItemOf(item));
  } else {
    model->UserClickItem(ItemOf(item));
  }
  AfterTreeInput();
}

bool CWin32TreeView::OnUserExpand(std::uintptr_t item, bool expand) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || Owner().IsClosing() || !model->IsValidItem(ItemOf(item))) return false;
  const bool done = static_cast<bool>(model->UserExpandItem(ItemOf(item), expand));
  AfterTreeInput();
  return done;
}

void CWin32TreeView::OnUserContextMenu(std::uintptr_t item, int screenX, int screenY) {
  const HWND hwnd = Handle();
  auto* model = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model == nullptr || Owner().IsClosing() || item == 0 || !model->IsValidItem(ItemOf(item))) return;
  native::SetFocus(m_window);
  model->UserRightClickItem(ItemOf(item));
  if (!model->IsContextMenuOpen()) {
    AfterTreeInput();
    return;
  }
  // The view shows what the model holds now (the clicked item selected) behind the menu.
  Owner().Backend().SettleNow();
  std::vector<native::MenuEntry> entries;
  for (const ContextMenuEntry& entry : model->GetContextMenu()) entries.push_back({entry.separator ? std::string() : Utf8Of(entry.text), entry.enabled});
  const int chosen = native::TrackMenu(Owner().Window(), entries, screenX, screenY);
  model = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model == nullptr) return;
  if (chosen < 0) {
    model->CloseContextMenu();
  } else {
    model->ChooseContextMenuEntry(chosen);
  }
  if (!Owner().IsClosing()) AfterTreeInput();
}

void CWin32TreeView::OnTypedText(const std::string& utf8) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || Owner().IsClosing()) return;
  HTREEITEM found = m_find.Type(*model, CStringOf(utf8), NowMs());
  if (found == nullptr) return;
  if (found != model->GetSelectedItem()) model->SelectItem(found);
  AfterTreeInput();
}

void CWin32TreeView::AfterTreeInput() {
  m_bSelectionDirty = true;
  RequestFlush();
  Owner().AfterInput();
}

}  // namespace afxwin32
