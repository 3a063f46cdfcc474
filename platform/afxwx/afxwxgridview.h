#pragma once
// The view of the UI kit's property grid model (CPropertyGrid) on a wxPropertyGrid: one category
// per category row, one property per value row in the model's order. Every value is shown as the
// model's text (reals through their "%.2f"-style format, with more decimals where the value has
// them); a drop-down row offers exactly its
// choices; a view-only row is read-only. What the user types is committed on Enter, on leaving the
// row or when the dialog acts (a button, Enter for the default button), and goes to the model's
// UserEdit, which accepts it or refuses it (the cell is then marked and the typing stays open).
// The optional extra pane shows the selected row below the list.

#include <unordered_map>

#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>

#include "toolkitpro/PropertyGrid.h"
#include "afxwx/afxwxcontrolview.h"

namespace afxwx {

class CWxGridView final : public CWxControlView {
 public:
  CWxGridView(CWxDialogView& owner, CWnd& model, wxWindow* parent);

  wxWindow* Window() const override { return m_panel; }
  wxPropertyGrid* Grid() const { return m_grid; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;
  bool CommitEdits() override;
  void FocusTyping() override;
  void ClosePopups() override;

  // Whether a dialog key belongs to the grid now: Enter and Escape while a typed value is open, or
  // while a drop-down list is open.
  bool WantsDialogKey(int keyCode, const wxWindow* focus) const;
  // The property showing a model row or category; null when there is none.
  wxPGProperty* FindViewRow(const CPropertyGridItem* row) const;
  const CPropertyGridItem* ModelRowOf(const wxPGProperty* property) const;
  bool IsExtraPaneShown() const { return m_help->IsShown(); }
  // The text colour of a marked row (CPropertyGrid::SetItemMarked).
  static wxColour MarkedRowColour() { return wxColour(0, 0, 192); }

 private:
  CPropertyGrid* GridModel() const;
  void Rebuild(CPropertyGrid& model);
  wxPGProperty* MakeProperty(const CPropertyGridItem& row, int index);
  void SyncRow(CPropertyGridItem& row);
  void SyncRowValue(wxPGProperty* property, const CPropertyGridItem& row);
  void SyncSelection(CPropertyGrid& model);
  void SyncLook(CPropertyGrid& model);
  void Layout();
  // Sizes the caption column to the captions and values the grid holds now.
  void FitSplitter();
  void ShowHelp();
  // The refusal of the selected row's typing, in the strip below the list; hidden when there is
  // none.
  void ShowRefusal();
  void OnGridKey(wxKeyEvent& event);
  // A character typed while the grid (not a row's typing) has the keyboard starts the selected
  // row's typing with it, in place of the row's text.
  void OnGridChar(wxKeyEvent& event);

  void OnChanging(wxPropertyGridEvent& event);
  void OnChanged(wxPropertyGridEvent& event);
  void OnSelected(wxPropertyGridEvent& event);
  void OnItemExpanded(wxPropertyGridEvent& event);
  void OnItemCollapsed(wxPropertyGridEvent& event);
  void AfterGridEvent();
  // Hooks the typing control the toolkit made for the selected row, once per control.
  void HookEditor();
  void OnEditorClick(wxMouseEvent& event);


  wxPanel* m_panel = nullptr;  // at the model's place; holds the list and the extra pane
  wxPropertyGrid* m_grid = nullptr;
  wxStaticText* m_help = nullptr;  // the extra pane
  wxStaticText* m_refusal = nullptr;  // why a typed value was refused, below the list
  std::unordered_map<const CPropertyGridItem*, wxPGProperty*> m_rows;
  std::vector<const CPropertyGridItem*> m_dirtyRows;
  int m_nRowsMade = 0;  // names of the properties, which must be unique
  bool m_bStructureDirty = true;
  bool m_bSelectionDirty = true;
  bool m_bLookDirty = true;
  int m_nSyncing = 0;      // >0 while this view changes the toolkit grid itself
  int m_nInGridEvent = 0;  // >0 inside the toolkit grid's own event handlers
  wxWindow* m_pHookedEditor = nullptr;  // the typing control hooked last; the toolkit owns it
  // The next click into the typing starts a new value: its whole text is selected, so that what
  // is typed replaces it (set when the control is made and after each value it committed).
  bool m_bNewTyping = true;
  bool m_bClicked = false;  // a click in the grid is being handled
};

}  // namespace afxwx
