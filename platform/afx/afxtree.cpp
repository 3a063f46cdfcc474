#include "afx/afxtree.h"

#include "afx/afxctrls.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {
// Template controls of the tree class are made as CTreeCtrl objects.
const bool kTreeClassRegistered = [] {
  AfxRegisterControlClass(CTreeCtrl::kClassName, []() -> CWnd* { return new CTreeCtrl; });
  return true;
}();

UINT_PTR ItemKey(HTREEITEM hItem) { return reinterpret_cast<UINT_PTR>(hItem); }
}  // namespace

CTreeCtrl::CTreeCtrl() { (void)kTreeClassRegistered; }

CTreeCtrl::~CTreeCtrl() {
  // While this object is still a tree, so that the view can read it as it goes.
  if (m_hWnd) DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kClassName, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

void CTreeCtrl::PostNcDestroy() {
  // The items go with the window, as on the platform.
  m_items.Clear();
  m_hSelected = nullptr;
  CWnd::PostNcDestroy();
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  HTREEITEM hItem = m_items.Insert(lpszItem ? std::string_view(lpszItem) : std::string_view(), hParent, hInsertAfter);
  if (hItem) NotifyViewChanged(WindowChange::Items, ItemKey(hItem));
  return hItem;
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertMasked(nMask, lpszItem ? std::string_view(lpszItem) : std::string_view(), nImage, nSelectedImage, nState,
                      nStateMask, lParam, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, const CString& strItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertMasked(nMask, std::string_view(strItem.str()), nImage, nSelectedImage, nState, nStateMask, lParam,
                      hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertMasked(UINT nMask, std::string_view text, int, int, UINT nState, UINT nStateMask,
                                  LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  const TREEITEM_DATA data = (nMask & TVIF_PARAM) ? static_cast<TREEITEM_DATA>(lParam) : 0;
  const UINT state = (nMask & TVIF_STATE) ? (nState & nStateMask & TVIS_EXPANDED) : 0;
  HTREEITEM hItem =
      m_items.Insert((nMask & TVIF_TEXT) ? text : std::string_view(), hParent, hInsertAfter, data, state);
  if (hItem) NotifyViewChanged(WindowChange::Items, ItemKey(hItem));
  return hItem;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
  if (hItem == TVI_ROOT) return DeleteAllItems();
  if (!m_items.IsValid(hItem)) return FALSE;
  // Is the selection inside the deleted subtree?
  bool selectionGoes = false;
  for (HTREEITEM h = m_hSelected; h; h = m_items.GetParent(h))
    if (h == hItem) selectionGoes = true;
  HTREEITEM hOld = m_hSelected;
  m_items.Delete(hItem);
  NotifyViewChanged(WindowChange::Items, 0);
  if (selectionGoes) {
    m_hSelected = nullptr;
    NMTREEVIEW nm;
    nm.hdr.code = TVN_SELCHANGED;
    nm.action = TVC_UNKNOWN;
    nm.itemOld.hItem = hOld;  // already deleted: only its handle is told
    NotifyViewChanged(WindowChange::Selection, 0);
    NotifyParent(nm.hdr);
  }
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  HTREEITEM hOld = m_hSelected;
  m_items.Clear();
  m_hSelected = nullptr;
  NotifyViewChanged(WindowChange::Items, 0);
  if (hOld) {
    NMTREEVIEW nm;
    nm.hdr.code = TVN_SELCHANGED;
    nm.action = TVC_UNKNOWN;
    nm.itemOld.hItem = hOld;
    NotifyViewChanged(WindowChange::Selection, 0);
    NotifyParent(nm.hdr);
  }
  return TRUE;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  if (!m_items.SetText(hItem, CString(lpszItem))) return FALSE;
  NotifyViewChanged(WindowChange::ItemState, ItemKey(hItem));
  return TRUE;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  if (!m_items.SetData(hItem, dwData)) return FALSE;
  NotifyViewChanged(WindowChange::ItemState, ItemKey(hItem));
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  if (!m_items.IsValid(hItem)) return 0;
  UINT state = m_items.GetState(hItem);
  if (hItem == m_hSelected) state |= TVIS_SELECTED;
  return state & nStateMask;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
  if (hItem == nullptr || hItem == TVI_ROOT) return GetRootItem();
  return m_items.GetChild(hItem);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  switch (nCode) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(hItem);
    case TVGN_PARENT: return GetParentItem(hItem);
    case TVGN_CHILD: return GetChildItem(hItem);
    case TVGN_CARET: return GetSelectedItem();
    default: return nullptr;
  }
}

void CTreeCtrl::FillItem(TVITEM& item, HTREEITEM hItem) const {
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = hItem;
  item.state = GetItemState(hItem, TVIS_EXPANDED | TVIS_SELECTED);
  item.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
  item.lParam = static_cast<LPARAM>(GetItemData(hItem));
  item.cChildren = ItemHasChildren(hItem);
}

BOOL CTreeCtrl::ChangeSelection(HTREEITEM hItem, UINT nAction) {
  if (hItem != nullptr && !m_items.IsValid(hItem)) return FALSE;
  if (hItem == m_hSelected) return TRUE;
  NMTREEVIEW nm;
  nm.action = nAction;
  FillItem(nm.itemOld, m_hSelected);
  FillItem(nm.itemNew, hItem);
  nm.hdr.code = TVN_SELCHANGING;
  if (NotifyParent(nm.hdr) != 0) return FALSE;
  // The parent may have changed the tree while it was asked.
  if (hItem != nullptr && !m_items.IsValid(hItem)) return FALSE;
  m_hSelected = hItem;
  NotifyViewChanged(WindowChange::Selection, ItemKey(hItem));
  FillItem(nm.itemNew, hItem);
  nm.hdr.code = TVN_SELCHANGED;
  NotifyParent(nm.hdr);
  return TRUE;
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) {
  if (nCode != TVGN_CARET) return FALSE;  // drop highlight and first-visible are not kept
  return ChangeSelection(hItem, TVC_UNKNOWN);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
  if (!m_items.IsValid(hItem)) return FALSE;
  UINT state = m_items.GetState(hItem);
  UINT next = state;
  switch (nCode & 0x0003) {
    case TVE_COLLAPSE: next &= ~TVIS_EXPANDED; break;
    case TVE_EXPAND: next |= TVIS_EXPANDED; break;
    case TVE_TOGGLE: next ^= TVIS_EXPANDED; break;
    default: return FALSE;
  }
  if (next != state) {
    m_items.SetState(hItem, next, TVIS_EXPANDED);
    NotifyViewChanged(WindowChange::ItemState, ItemKey(hItem));
  }
  return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  CImageList*& slot = nImageListType == TVSIL_STATE ? m_pStateImages : m_pNormalImages;
  CImageList* previous = slot;
  slot = pImageList;
  NotifyViewChanged(WindowChange::Repaint);
  return previous;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
  return nImageListType == TVSIL_STATE ? m_pStateImages : m_pNormalImages;
}

LRESULT CTreeCtrl::NotifyParent(NMHDR& header) {
  CWnd* parent = GetParent();
  if (!parent || !m_hWnd) return 0;
  header.hwndFrom = m_hWnd;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

LRESULT CTreeCtrl::NotifyParent(UINT nCode) {
  NMHDR header;
  header.code = nCode;
  return NotifyParent(header);
}

ActionResult CTreeCtrl::PrepareUserInput(HTREEITEM hItem, UINT nMouseMessage) {
  if (!m_hWnd) return ActionResult::Refused("the tree has no window");
  if (!IsWindowEnabled()) return ActionResult::Refused(FormatString("the tree %d is disabled", GetDlgCtrlID()));
  if (!IsWindowVisible()) return ActionResult::Refused(FormatString("the tree %d is hidden", GetDlgCtrlID()));
  if (!m_items.IsValid(hItem)) return ActionResult::Refused("no such tree item");
  MSG msg;
  msg.hwnd = m_hWnd;
  msg.message = nMouseMessage;
  if (AfxPreTranslateInput(msg)) return ActionResult::Refused("the click was taken before it reached the tree");
  // PreTranslateMessage may have changed the tree.
  if (!m_items.IsValid(hItem)) return ActionResult::Refused("the tree item went away");
  return ActionResult::Done();
}

ActionResult CTreeCtrl::UserClickItem(HTREEITEM hItem) {
  ActionResult ready = PrepareUserInput(hItem, WM_LBUTTONDOWN);
  if (!ready) return ready;
  ChangeSelection(hItem, TVC_BYMOUSE);
  NotifyParent(NM_CLICK);
  return ActionResult::Done();
}

ActionResult CTreeCtrl::UserDoubleClickItem(HTREEITEM hItem) {
  ActionResult ready = PrepareUserInput(hItem, WM_LBUTTONDBLCLK);
  if (!ready) return ready;
  ChangeSelection(hItem, TVC_BYMOUSE);
  NotifyParent(NM_DBLCLK);
  return ActionResult::Done();
}

ActionResult CTreeCtrl::UserRightClickItem(HTREEITEM hItem) {
  ActionResult ready = PrepareUserInput(hItem, WM_RBUTTONDOWN);
  if (!ready) return ready;
  if (NotifyParent(NM_RCLICK) != 0) return ActionResult::Done();  // the parent handled it
  if (!m_items.IsValid(hItem)) return ActionResult::Refused("the tree item went away");
  return OnRightClickItem(hItem);
}

ActionResult CTreeCtrl::OnRightClickItem(HTREEITEM) { return ActionResult::Done(); }

ActionResult CTreeCtrl::UserExpandItem(HTREEITEM hItem, bool bExpand) {
  ActionResult ready = PrepareUserInput(hItem, WM_LBUTTONDOWN);
  if (!ready) return ready;
  if (IsExpanded(hItem) == bExpand) return ActionResult::Done();
  NMTREEVIEW nm;
  nm.action = bExpand ? TVE_EXPAND : TVE_COLLAPSE;
  FillItem(nm.itemNew, hItem);
  nm.hdr.code = TVN_ITEMEXPANDING;
  if (NotifyParent(nm.hdr) != 0) return ActionResult::Refused("the tree's parent refused to change the item");
  if (!m_items.IsValid(hItem)) return ActionResult::Refused("the tree item went away");
  Expand(hItem, bExpand ? TVE_EXPAND : TVE_COLLAPSE);
  FillItem(nm.itemNew, hItem);
  nm.hdr.code = TVN_ITEMEXPANDED;
  NotifyParent(nm.hdr);
  return ActionResult::Done();
}

// ---------------------------------------------------------------------------------------------
// CTreeTypeToFind

namespace {

std::string CaseFolded(const CString& text) {
  std::string folded(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  for (char& ch : folded) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return folded;
}

// The item after item in the tree's order (children first), wrapping to the root item.
HTREEITEM FollowingItem(const CTreeCtrl& tree, HTREEITEM item) {
  if (item == nullptr) return tree.GetRootItem();
  if (HTREEITEM child = tree.GetChildItem(item)) return child;
  for (HTREEITEM up = item; up != nullptr; up = tree.GetParentItem(up)) {
    if (HTREEITEM next = tree.GetNextSiblingItem(up)) return next;
  }
  return tree.GetRootItem();
}

}  // namespace

HTREEITEM CTreeTypeToFind::Find(const CTreeCtrl& tree, HTREEITEM from, const CString& text, bool includeFrom) const {
  if (text.IsEmpty() || tree.GetRootItem() == nullptr) return nullptr;
  Matcher matches = m_factory ? m_factory(text) : Matcher([wanted = CaseFolded(text)](const CString& itemText) {
    const std::string shown = CaseFolded(itemText);
    if (shown.compare(0, wanted.size(), wanted) == 0) return Match::Start;
    return shown.find(wanted) != std::string::npos ? Match::Part : Match::None;
  });
  if (!matches) return nullptr;
  if (from != nullptr && !tree.IsValidItem(from)) from = nullptr;
  const HTREEITEM start = includeFrom && from != nullptr ? from : FollowingItem(tree, from);
  // First the items that start with the text, then those that contain it.
  for (bool prefix : {true, false}) {
    HTREEITEM item = start;
    do {
      const Match match = matches(tree.GetItemText(item));
      if (match == Match::Start || (!prefix && match == Match::Part)) return item;
      item = FollowingItem(tree, item);
    } while (item != start);
  }
  return nullptr;
}

HTREEITEM CTreeTypeToFind::Type(const CTreeCtrl& tree, const CString& piece, unsigned long long timeMs) {
  if (piece.IsEmpty() || static_cast<unsigned char>(piece.GetString()[0]) < 0x20) return nullptr;
  const bool continues = !m_strTyped.IsEmpty() && timeMs >= m_nLastMs && timeMs - m_nLastMs <= kPauseMs;
  m_nLastMs = timeMs;
  m_strTyped = continues ? m_strTyped + piece : piece;
  const HTREEITEM selected = tree.GetSelectedItem();
  const std::string typed(m_strTyped.GetString(), static_cast<std::size_t>(m_strTyped.GetLength()));
  const std::string one(piece.GetString(), static_cast<std::size_t>(piece.GetLength()));
  bool repeated = continues && typed.size() % one.size() == 0;
  for (std::size_t at = 0; repeated && at < typed.size(); at += one.size()) repeated = typed.compare(at, one.size(), one) == 0;
  return repeated ? Find(tree, selected, piece, false) : Find(tree, selected, m_strTyped, continues);
}
