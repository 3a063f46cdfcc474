#pragma once
// The view of a tree control model (CTreeCtrl, CMutiTreeCtrl with its context menu) on the
// toolkit's native tree (wxDataViewCtrl, a GtkTreeView). The toolkit reads the model's items
// directly through a wxDataViewModel whose items are the model's HTREEITEM handles, so nothing is
// copied: the children of an item are read when the toolkit first shows them (an item is unfolded,
// or the selection lies below it), and the toolkit measures only the rows it draws.
//
// The view shows what the model holds: its items, their texts, which items are expanded, the
// selection. The selection's ancestors are unfolded in the view, as the platform's tree does when
// it selects an item.
//
// Input: a click on a row's text, a double click (which also folds or unfolds, as on the
// platform), a right click (and the context-menu key), the expanders and the keyboard (the arrows,
// Home, End and the page keys move the selection along the rows shown; Right unfolds or goes to the
// first child, Left folds or goes to the parent) all go to the model's User* operations or
// SelectItem; the view then follows the model.

#include <unordered_map>
#include <vector>

#include <wx/dataview.h>
#include <wx/menu.h>

#include "afx/afxtree.h"
#include "afxwx/afxwxcontrolview.h"

namespace afxwx {

class CTreeViewModel;

class CWxTreeView final : public CWxControlView {
 public:
  CWxTreeView(CWxDialogView& owner, CWnd& model, wxWindow* parent);
  ~CWxTreeView() override;

  wxWindow* Window() const override { return m_view; }
  wxDataViewCtrl* Tree() const { return m_view; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;

  // How many model items the toolkit has asked for so far (children lists it read): the tree is
  // read as far as it is shown, not as far as the model goes.
  std::size_t ItemsRead() const;
  // Whether the view shows item unfolded.
  bool IsExpandedInView(HTREEITEM item) const;
  // The model item the view shows selected; null for none.
  HTREEITEM SelectedInView() const;
  // Screen rectangles: a row's text, and the point of its expander. False for an item whose row
  // is not on the screen (a folded ancestor, or scrolled away).
  bool ItemScreenRect(HTREEITEM item, wxRect* rect);
  bool ExpanderScreenPoint(HTREEITEM item, wxPoint* point);
  // Scrolls the rows so that item's row is on the screen (its ancestors unfold in the view).
  void ScrollIntoView(HTREEITEM item);
  // The context menu being shown (while the user chooses); null otherwise.
  wxMenu* OpenContextMenu() const { return m_pOpenMenu; }

  // The toolkit's raw left-button and key input on the tree (GTK signal handlers); true when
  // handled.
  // x, y in the rows' window; time in ms of the toolkit's clock.
  bool OnButtonPress(int button, double x, double y, unsigned int time);
  bool OnKeyPress(unsigned int keyval, unsigned int modifiers);

 private:
  CTreeCtrl* TreeModel() const;
  void Reload(CTreeCtrl& model);
  void ExpandAsModel(CTreeCtrl& model, HTREEITEM parent);
  void SyncItem(CTreeCtrl& model, HTREEITEM item);
  void SyncSelection(CTreeCtrl& model);
  void SetViewExpanded(HTREEITEM item, bool expanded);
  // The rows as shown: the next and previous one (null at the ends), and how many fit the view.
  HTREEITEM NextShown(CTreeCtrl& model, HTREEITEM item) const;
  HTREEITEM PreviousShown(CTreeCtrl& model, HTREEITEM item) const;
  int RowsPerPage() const;
  // The model item of a row at a point of the tree's bin window; whether the point is on the
  // row's text (else on its expander or indent).
  HTREEITEM ItemAtPoint(double x, double y, bool* onText) const;

  void OnSelectionChanged(wxDataViewEvent& event);
  void OnExpanding(wxDataViewEvent& event);
  void OnCollapsing(wxDataViewEvent& event);
  void DoubleClick(HTREEITEM item);
  // A right click on a row, or the keyboard's menu key.
  void OnContextMenu(wxDataViewEvent& event);
  // After a right click opened the model's menu: shows it and hands the choice to the model.
  void ShowContextMenu(wxPoint position);
  void AfterTreeEvent();

  wxDataViewCtrl* m_view = nullptr;
  CTreeViewModel* m_pModel = nullptr;  // reference-counted; the view holds one reference
  bool m_bStructureDirty = true;
  bool m_bSelectionDirty = true;
  std::vector<HTREEITEM> m_dirtyItems;
  // The model's expanded state as last shown (absent: folded); the view follows the model only
  // where it changed, so rows the view unfolded for the selection stay unfolded.
  std::unordered_map<HTREEITEM, bool> m_knownExpanded;
  int m_nSyncing = 0;      // >0 while this view changes the toolkit tree itself
  int m_nInTreeEvent = 0;  // >0 inside the toolkit tree's own event handlers
  wxMenu* m_pOpenMenu = nullptr;
  // The last press on a row, to tell a double click.
  struct PressRecord {
    HTREEITEM item = nullptr;
    unsigned int time = 0;  // ms
    double x = 0;           // pixels
    double y = 0;
  };
  PressRecord m_lastPress;
};

}  // namespace afxwx
