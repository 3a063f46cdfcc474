#pragma once
// The view of a tree control model (CTreeCtrl, CMutiTreeCtrl with its context menu) on a
// wxTreeCtrl. Items are made lazily: the children of a collapsed item are inserted when it is first
// expanded, or when the selection lies below it; the button of an item with children shows
// either way, so the tree looks and behaves the same. The selected item is always made and shown,
// its ancestors expanded in the view, as the platform's tree does when it selects an item.
//
// Input: a click on an item's text or icon, a double click, a right click (and the context-menu
// key), the expand buttons and the keyboard (arrows move the selection, left and right fold and
// unfold) all go to the model's User* operations or SelectItem.

#include <unordered_map>

#include <wx/menu.h>
#include <wx/treectrl.h>

#include "afx/afxtree.h"
#include "wx/afxwxcontrolview.h"

namespace afxwx {

class CWxTreeView final : public CWxControlView {
 public:
  CWxTreeView(CWxDialogView& owner, CWnd& model, wxWindow* parent);

  wxWindow* Window() const override { return m_tree; }
  wxTreeCtrl* Tree() const { return m_tree; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;

  // The toolkit item showing a model item; invalid while the item is not made (its parent was
  // never expanded). MakeItem makes it and its ancestors.
  wxTreeItemId FindViewItem(HTREEITEM item) const;
  wxTreeItemId MakeViewItem(HTREEITEM item);
  HTREEITEM ModelItemOf(const wxTreeItemId& id) const;
  // How many model items have a toolkit item now.
  std::size_t MadeItemCount() const { return m_toView.size(); }
  // The context menu being shown (while the user chooses); null otherwise.
  wxMenu* OpenContextMenu() const { return m_pOpenMenu; }

 private:
  CTreeCtrl* TreeModel() const;
  void Rebuild(CTreeCtrl& model);
  void MakeChildren(CTreeCtrl& model, HTREEITEM parent, const wxTreeItemId& parentId);
  void EnsureChildrenMade(CTreeCtrl& model, HTREEITEM item);
  void SyncItem(CTreeCtrl& model, HTREEITEM item);
  void SyncSelection(CTreeCtrl& model);

  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDoubleClick(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnContextMenuKey(wxContextMenuEvent& event);
  void OnSelChanging(wxTreeEvent& event);
  void OnExpanding(wxTreeEvent& event);
  void OnCollapsing(wxTreeEvent& event);
  // After a right click opened the model's menu: shows it and hands the choice to the model.
  void ShowContextMenu(wxPoint position);
  HTREEITEM ItemAt(wxPoint position, int* flags) const;

  wxTreeCtrl* m_tree = nullptr;
  wxTreeItemId m_hiddenRoot;  // the model's top-level items are its children
  std::unordered_map<HTREEITEM, wxTreeItemId> m_toView;
  std::unordered_map<HTREEITEM, bool> m_childrenMade;
  // The model's expanded state as last shown; the view may expand more (the selection's
  // ancestors), and follows the model only where the model changed.
  std::unordered_map<HTREEITEM, bool> m_knownExpanded;
  bool m_bStructureDirty = true;
  bool m_bSelectionDirty = true;
  std::vector<HTREEITEM> m_dirtyItems;
  int m_nSyncing = 0;       // >0 while this view changes the toolkit tree itself
  int m_nInTreeEvent = 0;   // >0 inside the toolkit tree's own event handlers
  wxMenu* m_pOpenMenu = nullptr;
};

}  // namespace afxwx
