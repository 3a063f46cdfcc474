#pragma once
// The view of a tree control model (CTreeCtrl, CMutiTreeCtrl with its context menu) on the
// toolkit's native tree (a GtkTreeView in a scrolled window). The toolkit reads the model's items
// directly through a tree model of our own whose rows are the model's HTREEITEM handles, so
// nothing is copied and nothing is read before it is shown: whether a row has children is the
// model's ItemHasChildren, and the children of a row are read only when the row is unfolded. The
// toolkit measures only the rows it draws.
//
// The view shows what the model holds: its items, their texts, which items are expanded, the
// selection. The selection's ancestors are unfolded in the view, as the platform's tree does when
// it selects an item.
//
// Input: a click on a row's text, a double click (which also folds or unfolds, as on the
// platform), a right click (and the context-menu key, Shift+F10), the expanders and the keyboard
// (the arrows, Home, End and the page keys move the selection along the rows shown; Right unfolds
// or goes to the first child, Left folds or goes to the parent) all go to the model's User*
// operations or SelectItem; the view then follows the model. Typed text (through the input method,
// so Chinese text too) selects the next item whose text starts with it, or else contains it, in
// the whole tree, folded branches included (afx's CTreeTypeToFind), by the city search's rules:
// case and accents aside, and Chinese names by their pinyin.

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/control.h>
#include <wx/menu.h>

#include "afx/afxtree.h"
#include "afxwx/afxwxcontrolview.h"

namespace afxwx {

struct CTreeStore;

// The toolkit window of the view: a scrolled window holding the native tree. Keyboard focus and
// the window's own input events belong to the tree inside.
class CWxTreeWindow final : public wxControl {
 public:
  CWxTreeWindow(wxWindow* parent, const wxPoint& position, const wxSize& size, bool border);
  // Tells the view first, while the native tree still exists.
  ~CWxTreeWindow() override;

  GtkTreeView* TreeView() const { return GTK_TREE_VIEW(m_tree); }
  // Called once when the window is being destroyed (the dialog's windows go before the views).
  void SetOnDestroy(std::function<void()> onDestroy) { m_onDestroy = std::move(onDestroy); }
  GtkWidget* GetConnectWidget() override { return m_tree; }

 protected:
  void DoApplyWidgetStyle(GtkRcStyle* style) override;
  GdkWindow* GTKGetWindow(wxArrayGdkWindows& windows) const override;
  wxSize DoGetBestSize() const override { return GetSize(); }

 private:
  GtkWidget* m_tree = nullptr;  // owned by the scrolled window
  std::function<void()> m_onDestroy;
};

class CWxTreeView final : public CWxControlView {
 public:
  CWxTreeView(CWxDialogView& owner, CWnd& model, wxWindow* parent);
  ~CWxTreeView() override;

  wxWindow* Window() const override { return m_window; }
  GtkTreeView* GtkTree() const { return m_window->TreeView(); }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;

  // How many model items the toolkit has read so far (rows it stepped to): the tree is read as far
  // as it is shown, not as far as the model goes.
  std::size_t ItemsRead() const;
  // Whether the view shows item unfolded.
  bool IsExpandedInView(HTREEITEM item);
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

  // The toolkit's raw input on the tree (GTK signal handlers); true when handled. x, y in the rows'
  // window; time in ms of the toolkit's clock.
  bool OnButtonPress(int button, double x, double y, unsigned int time);
  bool OnKeyPress(GdkEventKey* event);
  // Text the input method gives (a typed letter, a Chinese word).
  void OnTypedText(const char* utf8, unsigned int time);
  void OnFocusChange(bool in);
  void OnSelectionChanged();
  // The toolkit laid the tree out (its scrolled height is up to date): a scroll to the selected
  // item that fell short is made again.
  void OnLaidOut();
  // The toolkit asks whether a row may unfold (or fold); true refuses.
  bool OnTestExpand(HTREEITEM item, bool expand);

  // For the tree model: the model, the count of items read, and the children of an item in order
  // (null: the top level), listed once per item while the rows stay as they are.
  CTreeCtrl* TreeModel() const;
  // The model as the toolkit's tree reads it: the one shown at the last reload (a new object behind
  // the handle is announced, and reloaded); null while the tree shows nothing.
  CTreeCtrl* ShownModel() const { return m_bAttached ? m_pShownModel : nullptr; }
  void CountItemsRead(std::size_t count) { m_nItemsRead += count; }
  const std::vector<HTREEITEM>& ChildrenOf(CTreeCtrl& model, HTREEITEM parent);
  // The index of item among its siblings; -1 for an item of no row.
  int PositionOf(CTreeCtrl& model, HTREEITEM item);

 private:
  // The row path of an item; null for an item of no row (deleted).
  GtkTreePath* PathOf(CTreeCtrl& model, HTREEITEM item);
  void Reload(CTreeCtrl& model);
  // Takes the tree model away from the toolkit's tree, which then shows no rows until Reload.
  void Detach();
  void ExpandAsModel(CTreeCtrl& model, HTREEITEM parent);
  void SyncItem(CTreeCtrl& model, HTREEITEM item);
  void SyncSelection(CTreeCtrl& model);
  void SetViewExpanded(HTREEITEM item, bool expanded);
  // Unfolds the ancestors of item in the view.
  void ExpandAncestorsInView(CTreeCtrl& model, HTREEITEM item);
  // The rows as shown: the next and previous one (null at the ends), and how many fit the view.
  HTREEITEM NextShown(CTreeCtrl& model, HTREEITEM item);
  HTREEITEM PreviousShown(CTreeCtrl& model, HTREEITEM item);
  int RowsPerPage();
  // The model item of a row at a point of the tree's bin window; whether the point is on the
  // row's text (else on its expander or indent).
  HTREEITEM ItemAtPoint(double x, double y, bool* onText) const;

  void DoubleClick(HTREEITEM item);
  // A right click on a row (mouse), or the keyboard's menu key on the selection.
  void OnContextMenu(HTREEITEM item, bool mouse);
  // After a right click opened the model's menu: shows it and hands the choice to the model.
  void ShowContextMenu(wxPoint position);
  void AfterTreeEvent();
  // Lets go of the native tree before it is destroyed: its signals, its model, the input method.
  void ReleaseWindow();

  CWxTreeWindow* m_window = nullptr;  // owned by the dialog window; null once it is destroyed
  CTreeStore* m_pStore = nullptr;     // reference-counted; the view holds one reference
  GtkIMContext* m_pInput = nullptr;   // owned
  bool m_bAttached = false;           // the toolkit's tree shows m_pStore
  CTreeCtrl* m_pShownModel = nullptr;  // the model the store reads while attached
  bool m_bStructureDirty = true;
  bool m_bSelectionDirty = true;
  std::vector<HTREEITEM> m_dirtyItems;
  // The model's expanded state as last shown (absent: folded); the view follows the model only
  // where it changed, so rows the view unfolded for the selection stay unfolded.
  std::unordered_map<HTREEITEM, bool> m_knownExpanded;
  std::size_t m_nItemsRead = 0;
  // Made by ChildrenOf; dropped whenever the items change.
  std::unordered_map<HTREEITEM, std::vector<HTREEITEM>> m_children;
  std::unordered_map<HTREEITEM, int> m_positions;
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
  // The selected item the view scrolls to until it is in view; null when none is pending.
  HTREEITEM m_pendingScroll = nullptr;
  // Text typed so far for finding an item, by the rules every backend shares (afx's
  // CTreeTypeToFind), names matched as the module's city search matches them.
  CTreeTypeToFind m_typeToFind;
};

}  // namespace afxwx
