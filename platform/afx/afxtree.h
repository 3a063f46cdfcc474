#pragma once
// CTreeCtrl: the tree view control as a window model. Items live in a CTreeItemStore (O(1) per
// insert and per navigation step); the parent hears of selection changes, clicks and expansion
// through WM_NOTIFY with NMTREEVIEW (or NMHDR), dispatched by its message map.
//
// Notifications (all sent to the parent, wParam the control id):
//   TVN_SELCHANGING, TVN_SELCHANGED: the selection (TVGN_CARET) moves, by SelectItem, by a user
//     click, or to null when the selected item is deleted. A parent that answers TRUE to
//     TVN_SELCHANGING keeps the old selection. Selecting the selected item sends nothing.
//   NM_CLICK, NM_DBLCLK, NM_RCLICK: user clicks (NMHDR).
//   TVN_ITEMEXPANDING, TVN_ITEMEXPANDED: the user expands or collapses an item (not Expand).
//
// The backend's view hears: Items (item: the new item for an insert, 0 for a deletion),
// ItemState (text, data or expanded state of one item), Selection, Style.

#include <functional>
#include <utility>

#include "afx/afxinput.h"
#include "afx/afxtreeitems.h"
#include "afx/afxwnd.h"

using DWORD_PTR = std::uintptr_t;

class CImageList;

constexpr UINT TVN_SELCHANGING = TVN_FIRST - 1;
constexpr UINT TVN_SELCHANGED = TVN_FIRST - 2;
constexpr UINT TVN_ITEMEXPANDING = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 6;

// GetNextItem / Select codes.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_CARET = 0x0009;

// Expand codes.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

// Image lists.
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

// How a selection change came about (NMTREEVIEW::action).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// TVITEM mask bits.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_PARAM = 0x0004;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  LPTSTR pszText = nullptr;  // not filled: read the text with GetItemText
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;  // the item data
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;  // TVC_* for selection changes, TVE_* for expansion
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  // The window class of tree controls in templates.
  static constexpr const char* kClassName = "SysTreeView32";

  CTreeCtrl();
  ~CTreeCtrl() override;

  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Items. Handles stay valid until their item is deleted; a stale handle is refused (FALSE,
  // null, empty text, data 0).
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  // The same with the item's data (TVIF_PARAM) and state (TVIF_STATE: the bits of nStateMask
  // that are set in nState; only TVIS_EXPANDED is kept) given at once, as SetItemData and Expand
  // would set them afterwards, with one change told to the view. TVIF_TEXT: the text, else empty.
  // Images are not kept.
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  // The same from a CString, whose length is known.
  HTREEITEM InsertItem(UINT nMask, const CString& strItem, int nImage, int nSelectedImage, UINT nState,
                       UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();
  UINT GetCount() const { return static_cast<UINT>(m_items.GetCount()); }
  bool IsValidItem(HTREEITEM hItem) const { return m_items.IsValid(hItem); }

  CString GetItemText(HTREEITEM hItem) const { return m_items.GetText(hItem); }
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  DWORD_PTR GetItemData(HTREEITEM hItem) const { return m_items.GetData(hItem); }
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  // TVIS_EXPANDED and TVIS_SELECTED, masked.
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
  bool IsExpanded(HTREEITEM hItem) const { return (GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }

  // Navigation.
  HTREEITEM GetRootItem() const { return m_items.GetRoot(); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return m_items.GetParent(hItem); }
  HTREEITEM GetChildItem(HTREEITEM hItem) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return m_items.GetNextSibling(hItem); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return m_items.GetPrevSibling(hItem); }
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  BOOL ItemHasChildren(HTREEITEM hItem) const { return m_items.HasChildren(hItem) ? TRUE : FALSE; }

  // Selection.
  HTREEITEM GetSelectedItem() const { return m_hSelected; }
  // TVGN_CARET; null clears the selection. FALSE for a stale handle or when the parent vetoed.
  BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
  BOOL Select(HTREEITEM hItem, UINT nCode);

  // Expansion state; no notification (as for a program's call on the platform's tree view).
  BOOL Expand(HTREEITEM hItem, UINT nCode);

  // Image lists are only remembered (nothing is drawn from them here).
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageListType) const;

  // The user's input, as a window backend or a script gives it. Each is refused for a tree that
  // has no window, is disabled or hidden, for a stale item, or when PreTranslateMessage of the
  // tree or an ancestor took the mouse message.
  // A left click: selects the item (TVC_BYMOUSE), then NM_CLICK.
  ActionResult UserClickItem(HTREEITEM hItem);
  // A double click: selects the item, then NM_DBLCLK.
  ActionResult UserDoubleClickItem(HTREEITEM hItem);
  // A right click: NM_RCLICK, then OnRightClickItem (the plain tree does nothing more).
  ActionResult UserRightClickItem(HTREEITEM hItem);
  // The expand button: TVN_ITEMEXPANDING (TRUE from the parent refuses), the change, TVN_ITEMEXPANDED.
  ActionResult UserExpandItem(HTREEITEM hItem, bool bExpand);

 protected:
  // Called by UserRightClickItem after NM_RCLICK; derived trees open their context menu here.
  virtual ActionResult OnRightClickItem(HTREEITEM hItem);
  // Sends a WM_NOTIFY to the parent; returns its answer (0 without a parent).
  LRESULT NotifyParent(NMHDR& header);
  LRESULT NotifyParent(UINT nCode);
  // Checks that the user can act on the tree and on hItem, and runs the mouse message through
  // PreTranslateMessage.
  ActionResult PrepareUserInput(HTREEITEM hItem, UINT nMouseMessage);
  void PostNcDestroy() override;

 private:
  HTREEITEM InsertMasked(UINT nMask, std::string_view text, int nImage, int nSelectedImage, UINT nState,
                         UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  BOOL ChangeSelection(HTREEITEM hItem, UINT nAction);
  void FillItem(TVITEM& item, HTREEITEM hItem) const;

  CTreeItemStore m_items;
  HTREEITEM m_hSelected = nullptr;
  CImageList* m_pNormalImages = nullptr;  // not owned
  CImageList* m_pStateImages = nullptr;   // not owned
};

// Finding an item by typed text, as a tree view does while the user types: a piece typed within
// kPauseMs of the last one goes on with the text typed so far, else starts again. The same
// character typed again and again goes from item to item that starts with it; a longer text first
// tries the item found so far. Window backends share it, so every tree finds the same item; how an
// item's text matches is the backend's (the module's city search matches names by pinyin too).
class CTreeTypeToFind {
 public:
  static constexpr unsigned long long kPauseMs = 1000;

  enum class Match { None, Part, Start };  // Start: the text starts with (or is) what was typed
  // A test of items' texts against one typed text, made once for each search.
  using Matcher = std::function<Match(const CString& itemText)>;
  using MatcherFactory = std::function<Matcher(const CString& typed)>;

  // Without a factory, ASCII letters match in either case and other text byte for byte.
  explicit CTreeTypeToFind(MatcherFactory factory = {}) : m_factory(std::move(factory)) {}

  // The item that the piece (UTF-8) typed at timeMs leads to from the tree's selection; null when
  // no item matches.
  HTREEITEM Type(const CTreeCtrl& tree, const CString& piece, unsigned long long timeMs);
  // The first item after from (in the tree's order, folded branches included, wrapping) whose
  // text starts with text, else the first that contains it. With includeFrom, from itself is
  // tried first.
  HTREEITEM Find(const CTreeCtrl& tree, HTREEITEM from, const CString& text, bool includeFrom) const;
  // Ends the text typed so far, so that the next piece starts a new one (after a key that moves
  // the selection).
  void EndText() { m_strTyped.Empty(); }

 private:
  MatcherFactory m_factory;
  CString m_strTyped;
  unsigned long long m_nLastMs = 0;  // ms
};
