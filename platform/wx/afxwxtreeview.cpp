/*
 * Shows a CTreeCtrl model in a wxTreeCtrl and turns mouse and keyboard input into calls on that
 * model, whose answer the view follows. Model changes arrive in OnModelChanged, which only marks
 * what is stale; Flush later rebuilds the tree or refreshes single items, then the selection. View
 * items are made lazily, so the children of a folded item exist only once it is opened or
 * something below it is needed. m_nSyncing is raised while the toolkit tree is changed from here,
 * so that the event handlers ignore the echoes; m_nInTreeEvent holds Flush back while an expand or
 * collapse handler runs.
 */
#include "wx/afxwxtreeview.h"

#include <wx/settings.h>

#include <algorithm>

#include "dezivorureradu/MutiTreeCtrl.h"
#include "wx/afxwxdialogview.h"
#include "wx/afxwxresources.h"

namespace afxwx {

namespace {

constexpr int kFirstMenuCommand = 1;  // toolkit command of context-menu entry 0

// Which model item a toolkit item shows.
class CModelItemData final : public wxTreeItemData {
 public:
  explicit CModelItemData(HTREEITEM item) : m_hItem(item) {}
  HTREEITEM Item() const { return m_hItem; }

 private:
  // A key into the model, not ownership. The tree control owns this data object and deletes it
  // with its item.
  HTREEITEM m_hItem;
};

long TreeStyle(const CWnd& model) {
  DWORD style = model.GetStyle();
  // wxTreeCtrl has a single root while the model may have several top-level items, so an invisible
  // root holds them.
  long result = wxTR_HIDE_ROOT | wxTR_SINGLE;
  result |= (style & TVS_HASBUTTONS) ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
  if ((style & TVS_HASLINES) == 0) result |= wxTR_NO_LINES;
  // The hidden root's children are the model's top-level items: they get buttons (and lines)
  // only with lines at root, as on the platform.
  if (style & TVS_LINESATROOT) result |= wxTR_LINES_AT_ROOT;
  if (style & TVS_FULLROWSELECT) result |= wxTR_FULL_ROW_HIGHLIGHT;
  bool border = (style & WS_BORDER) != 0 || (model.GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
  result |= border ? wxBORDER_SIMPLE : wxBORDER_NONE;
  return result;
}

// Counts a toolkit handler of the tree while it runs.
class CScopeCount {
 public:
  // Counting instead of a flag lets nested handlers add up, and the destructor lowers the count on
  // every way out of the scope.
  explicit CScopeCount(int& count) : m_count(count) { ++m_count; }
  ~CScopeCount() { --m_count; }
  CScopeCount(const CScopeCount&) = delete;
  CScopeCount& operator=(const CScopeCount&) = delete;

 private:
  int& m_count;
};

}  // namespace

CWxTreeView::CWxTreeView(CWxDialogView& owner, CWnd& model, wxWindow* parent) : CWxControlView(owner, model.m_hWnd) {
  const CRect& rect = model.GetModelRect();
  m_tree = new wxTreeCtrl(parent, wxID_ANY, wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()),
                          TreeStyle(model));
  m_tree->SetFont(owner.Font());
  m_tree->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  // Stays for the life of the control: Rebuild deletes only its children.
  m_hiddenRoot = m_tree->AddRoot(wxString());
  m_tree->Bind(wxEVT_LEFT_DOWN, &CWxTreeView::OnLeftDown, this);
  m_tree->Bind(wxEVT_LEFT_DCLICK, &CWxTreeView::OnLeftDoubleClick, this);
  m_tree->Bind(wxEVT_RIGHT_DOWN, &CWxTreeView::OnRightDown, this);
  m_tree->Bind(wxEVT_CONTEXT_MENU, &CWxTreeView::OnContextMenuKey, this);
  // The "changing" and "-ing" events come before the toolkit acts and can be vetoed, which gives
  // the model the decision.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGING, &CWxTreeView::OnSelChanging, this);
  m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, &CWxTreeView::OnExpanding, this);
  m_tree->Bind(wxEVT_TREE_ITEM_COLLAPSING, &CWxTreeView::OnCollapsing, this);
  RouteMouseMotion(m_tree);
}

// Null when the window is gone or is not a tree; callers test for it after anything that may have
// destroyed the model.
CTreeCtrl* CWxTreeView::TreeModel() const { return dynamic_cast<CTreeCtrl*>(Model()); }

void CWxTreeView::SyncAll(CWnd& model) {
  CWxControlView::SyncAll(model);
  if (auto* tree = dynamic_cast<CTreeCtrl*>(&model)) {
    Rebuild(*tree);
    SyncSelection(*tree);
    // Rebuild has set this flag again, but the selection was synced just now.
    m_bSelectionDirty = false;
  }
}

void CWxTreeView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  switch (change) {
    case WindowChange::Items:
      m_bStructureDirty = true;
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::ItemState:
      // A pending rebuild reads every item afresh, so single items need noting only without one.
      if (!m_bStructureDirty) m_dirtyItems.push_back(reinterpret_cast<HTREEITEM>(item));
      RequestFlush();
      break;
    case WindowChange::Selection:
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::Repaint:
    case WindowChange::Style:
      break;  // the context menu's state and check boxes (never drawn here) need no redraw
    default: CWxControlView::OnModelChanged(model, change, item); break;
  }
}

void CWxTreeView::Flush() {
  // A rebuild now would delete toolkit items while the toolkit is still working on one of them.
  if (m_nInTreeEvent > 0) return;  // the handler asks again when it is done
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return;
  if (m_bStructureDirty) {
    Rebuild(*model);
  } else {
    std::vector<HTREEITEM> items;
    // The list is taken over first, so a change reported during the loop goes to the next flush
    // and does not grow the vector being walked.
    items.swap(m_dirtyItems);
    for (HTREEITEM item : items) {
      // The item may have been deleted from the model since it was noted.
      if (model->IsValidItem(item)) SyncItem(*model, item);
    }
  }
  if (m_bSelectionDirty) {
    m_bSelectionDirty = false;
    SyncSelection(*model);
  }
}

// Throws away all view items and makes them again from the model. The maps hold ids of the deleted
// items, so they must be emptied together with the tree.
void CWxTreeView::Rebuild(CTreeCtrl& model) {
  ++m_nSyncing;
  m_tree->Freeze();
  m_tree->DeleteChildren(m_hiddenRoot);
  m_toView.clear();
  m_childrenMade.clear();
  m_knownExpanded.clear();
  m_dirtyItems.clear();
  MakeChildren(model, nullptr, m_hiddenRoot);
  m_tree->Thaw();
  --m_nSyncing;
  m_bStructureDirty = false;
  // The selected view item was deleted too; whoever runs next, Flush or SyncAll, has to select it
  // again.
  m_bSelectionDirty = true;
}

// Appends the children of one model item (null: the top level) and descends only into those the
// model has expanded. With A expanded, holding a folded B that has a child C, the items A and B
// are made; B gets just a button, and m_childrenMade holds null and A but not B.
void CWxTreeView::MakeChildren(CTreeCtrl& model, HTREEITEM parent, const wxTreeItemId& parentId) {
  ++m_nSyncing;
  // Keeps EnsureChildrenMade from appending the same children a second time.
  m_childrenMade[parent] = true;
  for (HTREEITEM item = parent ? model.GetChildItem(parent) : model.GetRootItem(); item != nullptr;
       item = model.GetNextSiblingItem(item)) {
    wxTreeItemId id = m_tree->AppendItem(parentId, ToWx(model.GetItemText(item)), -1, -1, new CModelItemData(item));
    m_toView[item] = id;
    m_knownExpanded[item] = model.IsExpanded(item);
    if (!model.ItemHasChildren(item)) continue;
    if (model.IsExpanded(item)) {
      // Children come before Expand: with m_nSyncing raised, OnExpanding returns at once and would
      // not make them.
      MakeChildren(model, item, id);
      m_tree->Expand(id);
    } else {
      m_tree->SetItemHasChildren(id, true);  // the button shows; the children come on expanding
    }
  }
  --m_nSyncing;
}

// May be called repeatedly. An item without a view item is passed over, so its ancestors must be
// made first, as MakeViewItem does.
void CWxTreeView::EnsureChildrenMade(CTreeCtrl& model, HTREEITEM item) {
  if (item == nullptr || m_childrenMade.count(item) != 0) return;
  auto found = m_toView.find(item);
  if (found == m_toView.end()) return;
  wxTreeItemId id = found->second;
  MakeChildren(model, item, id);
}

wxTreeItemId CWxTreeView::FindViewItem(HTREEITEM item) const {
  auto found = m_toView.find(item);
  return found == m_toView.end() ? wxTreeItemId() : found->second;
}

// Returns the view item, making it if needed, without expanding anything. For C under B under A,
// the loop collects B, A; reversed, A's children are made first (giving B), then B's (giving C).
// The id is invalid when the model no longer has the item.
wxTreeItemId CWxTreeView::MakeViewItem(HTREEITEM item) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !model->IsValidItem(item)) return wxTreeItemId();
  // With a structure change pending, the maps may name deleted items or lack new ones.
  if (m_bStructureDirty) Rebuild(*model);
  std::vector<HTREEITEM> ancestors;
  for (HTREEITEM parent = model->GetParentItem(item); parent != nullptr; parent = model->GetParentItem(parent)) {
    ancestors.push_back(parent);
  }
  std::reverse(ancestors.begin(), ancestors.end());
  for (HTREEITEM ancestor : ancestors) EnsureChildrenMade(*model, ancestor);
  return FindViewItem(item);
}

HTREEITEM CWxTreeView::ModelItemOf(const wxTreeItemId& id) const {
  if (!id.IsOk() || id == m_hiddenRoot) return nullptr;
  auto* data = dynamic_cast<CModelItemData*>(m_tree->GetItemData(id));
  return data ? data->Item() : nullptr;
}

void CWxTreeView::SyncItem(CTreeCtrl& model, HTREEITEM item) {
  wxTreeItemId id = FindViewItem(item);
  if (!id.IsOk()) return;  // not made yet: made from the model when its parent opens
  ++m_nSyncing;
  wxString text = ToWx(model.GetItemText(item));
  if (m_tree->GetItemText(id) != text) m_tree->SetItemText(id, text);
  bool expanded = model.IsExpanded(item);
  bool& known = m_knownExpanded[item];
  // Compares with the model state last seen, not with the toolkit's. After the user has unfolded
  // an item, the next sync records the new state and, finding the view item open already, leaves
  // it alone.
  if (expanded != known) {
    known = expanded;
    if (expanded && model.ItemHasChildren(item) && !m_tree->IsExpanded(id)) {
      EnsureChildrenMade(model, item);
      m_tree->Expand(id);
    } else if (!expanded && m_tree->IsExpanded(id)) {
      m_tree->Collapse(id);
    }
  }
  --m_nSyncing;
}

void CWxTreeView::SyncSelection(CTreeCtrl& model) {
  ++m_nSyncing;
  HTREEITEM selected = model.GetSelectedItem();
  wxTreeItemId id = selected ? MakeViewItem(selected) : wxTreeItemId();
  if (id.IsOk()) {
    // OnSelChanging would veto this selection if m_nSyncing were not raised.
    if (m_tree->GetSelection() != id) m_tree->SelectItem(id);
    m_tree->EnsureVisible(id);
  } else {
    m_tree->UnselectAll();
  }
  --m_nSyncing;
}

HTREEITEM CWxTreeView::ItemAt(wxPoint position, int* flags) const {
  int hit = 0;
  wxTreeItemId id = m_tree->HitTest(position, hit);
  if (flags) *flags = hit;
  return ModelItemOf(id);
}

void CWxTreeView::OnLeftDown(wxMouseEvent& event) {
  if (Owner().IsClosing()) return;
  int flags = 0;
  HTREEITEM item = ItemAt(event.GetPosition(), &flags);
  if (item == nullptr || (flags & wxTREE_HITTEST_ONITEMBUTTON) != 0) {
    event.Skip();  // the expand button and empty space: the toolkit's
    return;
  }
  // The event is not skipped, so the toolkit neither selects the item nor takes the focus; the
  // focus is set here and the selection is left to the model.
  m_tree->SetFocus();
  if ((flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) == 0) return;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return;
  model->UserClickItem(item);
  Owner().AfterInput();
}

void CWxTreeView::OnLeftDoubleClick(wxMouseEvent& event) {
  if (Owner().IsClosing()) return;
  int flags = 0;
  HTREEITEM item = ItemAt(event.GetPosition(), &flags);
  if (item == nullptr || (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) == 0) {
    event.Skip();
    return;
  }
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return;
  // The click may run code that destroys the window, so the model is looked up again through its
  // handle and the item checked again.
  HWND hwnd = Handle();
  model->UserDoubleClickItem(item);
  // As on the platform, a double click also folds or unfolds an item with children.
  model = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model != nullptr && model->IsValidItem(item) && model->ItemHasChildren(item)) {
    wxTreeItemId id = MakeViewItem(item);
    // Reverses what the user sees; the model's state decides only when there is no view item.
    bool expand = id.IsOk() ? !m_tree->IsExpanded(id) : !model->IsExpanded(item);
    if (expand) EnsureChildrenMade(*model, item);
    if (model->UserExpandItem(item, expand) && id.IsOk()) {
      // Keeps OnExpanding and OnCollapsing from asking the model a second time.
      ++m_nSyncing;
      if (expand) {
        m_tree->Expand(id);
      } else {
        m_tree->Collapse(id);
      }
      --m_nSyncing;
    }
  }
  Owner().AfterInput();
}

void CWxTreeView::OnRightDown(wxMouseEvent& event) {
  if (Owner().IsClosing()) return;
  HTREEITEM item = ItemAt(event.GetPosition(), nullptr);
  if (item == nullptr) {
    event.Skip();
    return;
  }
  m_tree->SetFocus();
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return;
  model->UserRightClickItem(item);
  auto* menuTree = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(Handle()));
  if (menuTree != nullptr && menuTree->IsContextMenuOpen()) {
    wxPoint position = event.GetPosition();
    // Shown once this handler has returned, so the menu's own loop runs outside it.
    m_tree->CallAfter([this, position] { ShowContextMenu(position); });
  }
  Owner().AfterInput();
}

void CWxTreeView::OnContextMenuKey(wxContextMenuEvent& event) {
  if (Owner().IsClosing()) return;
  // Only the keyboard's menu key; the mouse's right button is OnRightDown's.
  if (event.GetPosition() != wxDefaultPosition) {
    event.Skip();
    return;
  }
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || model->GetSelectedItem() == nullptr) return;
  HTREEITEM item = model->GetSelectedItem();
  wxTreeItemId id = MakeViewItem(item);
  wxRect bounds;
  wxPoint position(0, 0);
  // Opens the menu just below the item's text, or at the tree's top left corner when the item is
  // not visible.
  if (id.IsOk() && m_tree->GetBoundingRect(id, bounds, true)) position = bounds.GetBottomLeft();
  model->UserRightClickItem(item);
  auto* menuTree = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(Handle()));
  if (menuTree != nullptr && menuTree->IsContextMenuOpen()) {
    m_tree->CallAfter([this, position] { ShowContextMenu(position); });
  }
  Owner().AfterInput();
}

// Runs after the handler that queued it, so the window and the open menu are checked anew. The
// choice, or the dismissal, is reported back to the model.
void CWxTreeView::ShowContextMenu(wxPoint position) {
  if (Owner().IsClosing()) return;
  HWND hwnd = Handle();
  auto* model = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model == nullptr || !model->IsContextMenuOpen()) return;
  // The view shows what the model holds now (selection, enabled entries) behind the menu.
  Flush();
  wxMenu menu;
  // Separators are counted too, so a command maps straight back to a position in the model's list.
  // With Open, separator, Delete the commands are 1 and 3; choosing Delete gives 3 - 1 = 2, its
  // index.
  int index = 0;
  for (const ContextMenuEntry& entry : model->GetContextMenu()) {
    if (entry.separator) {
      menu.AppendSeparator();
    } else {
      int command = kFirstMenuCommand + index;
      menu.Append(command, ToWx(entry.text));
      menu.Enable(command, entry.enabled);  // a disabled entry is greyed and cannot be chosen
    }
    ++index;
  }
  // Points to a local object, so it is cleared as soon as the popup returns.
  m_pOpenMenu = &menu;
  int chosen = m_tree->GetPopupMenuSelectionFromUser(menu, position);
  m_pOpenMenu = nullptr;
  // The popup runs its own event loop, during which the model may have gone.
  model = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model == nullptr) return;
  if (chosen == wxID_NONE || chosen < kFirstMenuCommand) {
    model->CloseContextMenu();
  } else {
    model->ChooseContextMenuEntry(chosen - kFirstMenuCommand);
  }
  if (!Owner().IsClosing()) Owner().AfterInput();
}

void CWxTreeView::OnSelChanging(wxTreeEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  // The keyboard moved the selection: the model decides, and the view follows it.
  event.Veto();
  HTREEITEM item = ModelItemOf(event.GetItem());
  if (item == nullptr) return;
  HWND hwnd = Handle();
  CWxDialogView* owner = &Owner();
  // Selecting waits until the toolkit has finished with the vetoed event; by then the window or
  // the item may be gone, hence the checks inside.
  m_tree->CallAfter([hwnd, item, owner] {
    auto* model = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(hwnd));
    if (model == nullptr || !model->IsValidItem(item) || owner->IsClosing()) return;
    model->SelectItem(item);
    owner->AfterInput();
  });
}

void CWxTreeView::OnExpanding(wxTreeEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  HTREEITEM item = ModelItemOf(event.GetItem());
  CTreeCtrl* model = TreeModel();
  if (item == nullptr || model == nullptr) return;
  {
    CScopeCount inEvent(m_nInTreeEvent);
    // The toolkit opens the item after this handler, so its children must exist by now.
    EnsureChildrenMade(*model, item);
    if (!model->UserExpandItem(item, true)) event.Veto();
  }
  // Stands outside the counted block, since Flush does nothing while the count is up; changes the
  // model reported meanwhile are picked up now.
  if (!m_dirtyItems.empty() || m_bSelectionDirty || m_bStructureDirty) RequestFlush();
  Owner().AfterInput();
}

void CWxTreeView::OnCollapsing(wxTreeEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  HTREEITEM item = ModelItemOf(event.GetItem());
  CTreeCtrl* model = TreeModel();
  if (item == nullptr || model == nullptr) return;
  {
    CScopeCount inEvent(m_nInTreeEvent);
    // A refusal by the model keeps the item open. The view items of its children stay for the next
    // expansion.
    if (!model->UserExpandItem(item, false)) event.Veto();
  }
  if (!m_dirtyItems.empty() || m_bSelectionDirty || m_bStructureDirty) RequestFlush();
  Owner().AfterInput();
}

}  // namespace afxwx
