// The system's tree view for a tree model: items are inserted as their parents unfold, each
// holding its model item as data; what the user does goes to the handler, which decides.

#include "afxwin32/win32internal.h"

#include <commctrl.h>

#include <unordered_map>
#include <unordered_set>

namespace afxwin32::native {

namespace {

struct TreeState {
  TreeHandler* handler = nullptr;
  std::unordered_map<std::uintptr_t, HTREEITEM> items;  // model item -> native item
  std::unordered_set<HTREEITEM> filled;                 // native items whose children are inserted
  int syncing = 0;                                      // >0 while this side changes the tree itself
  wchar_t highSurrogate = 0;                            // the first half of a typed character
};

std::unordered_map<HWND, TreeState*>& Trees() {
  static std::unordered_map<HWND, TreeState*> trees;
  return trees;
}

TreeState* StateOf(HWND tree) {
  auto found = Trees().find(tree);
  return found == Trees().end() ? nullptr : found->second;
}

class Syncing {
 public:
  explicit Syncing(TreeState& state) : m_state(state) { ++m_state.syncing; }
  ~Syncing() { --m_state.syncing; }
  Syncing(const Syncing&) = delete;
  Syncing& operator=(const Syncing&) = delete;

 private:
  TreeState& m_state;
};

std::uintptr_t ModelItemOf(HWND tree, HTREEITEM item) {
  if (item == nullptr) return 0;
  TVITEMW data{};
  data.mask = TVIF_PARAM | TVIF_HANDLE;
  data.hItem = item;
  if (!TreeView_GetItem(tree, &data)) return 0;
  return static_cast<std::uintptr_t>(data.lParam);
}

void FillChildren(HWND tree, TreeState& state, HTREEITEM parent, std::uintptr_t modelParent);

HTREEITEM InsertChild(HWND tree, TreeState& state, HTREEITEM parent, const TreeHandler::Child& child) {
  std::wstring text = Wide(child.text);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent == nullptr ? TVI_ROOT : parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = text.data();
  insert.item.cChildren = child.hasChildren ? 1 : 0;
  insert.item.lParam = static_cast<LPARAM>(child.item);
  HTREEITEM made = TreeView_InsertItem(tree, &insert);
  if (made == nullptr) return nullptr;
  state.items[child.item] = made;
  if (child.hasChildren && child.expanded) {
    FillChildren(tree, state, made, child.item);
    TreeView_Expand(tree, made, TVE_EXPAND);
  }
  return made;
}

void FillChildren(HWND tree, TreeState& state, HTREEITEM parent, std::uintptr_t modelParent) {
  if (parent != nullptr && !state.filled.insert(parent).second) return;
  Syncing syncing(state);
  for (const TreeHandler::Child& child : state.handler->ChildrenOf(modelParent)) InsertChild(tree, state, parent, child);
}

HTREEITEM ItemAtCursor(HWND tree, bool* onItem) {
  TVHITTESTINFO hit{};
  DWORD position = GetMessagePos();
  hit.pt.x = static_cast<short>(LOWORD(position));
  hit.pt.y = static_cast<short>(HIWORD(position));
  ScreenToClient(tree, &hit.pt);
  HTREEITEM item = TreeView_HitTest(tree, &hit);
  if (onItem != nullptr) *onItem = (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) != 0;
  return item;
}

LRESULT CALLBACK TreeSubclass(HWND tree, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* state = reinterpret_cast<TreeState*>(data);
  switch (message) {
    case WM_CHAR: {
      const auto unit = static_cast<wchar_t>(wParam);
      if (unit < L' ' || unit == 0x7F) break;  // control characters: the tree's own
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        state->highSurrogate = unit;
        return 0;
      }
      std::wstring typed;
      if (unit >= 0xDC00 && unit <= 0xDFFF && state->highSurrogate != 0) typed += state->highSurrogate;
      state->highSurrogate = 0;
      typed += unit;
      // Finding the typed item is the model's (folded branches included), not the view's.
      state->handler->OnTypedText(Utf8(typed));
      return 0;
    }
    case WM_CONTEXTMENU: {
      if (reinterpret_cast<HWND>(wParam) != tree) break;
      HTREEITEM item = nullptr;
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (lParam == -1) {
        // The menu key: the selection, the menu under its row.
        item = TreeView_GetSelection(tree);
        RECT rect{};
        if (item != nullptr && TreeView_GetItemRect(tree, item, &rect, TRUE)) {
          point = POINT{rect.left, rect.bottom};
          ClientToScreen(tree, &point);
        } else {
          point = POINT{0, 0};
          ClientToScreen(tree, &point);
        }
      } else {
        item = ItemAtCursor(tree, nullptr);
      }
      state->handler->OnUserContextMenu(ModelItemOf(tree, item), point.x, point.y);
      return 0;
    }
    case WM_NCDESTROY: {
      RemoveWindowSubclass(tree, TreeSubclass, 0);
      Trees().erase(tree);
      delete state;
      return DefSubclassProc(tree, message, wParam, lParam);
    }
    default: break;
  }
  return DefSubclassProc(tree, message, wParam, lParam);
}

// The selection of a tree that has not the keyboard, as the system draws it with
// TVS_SHOWSELALWAYS, is the dialog's face behind the text: on a white tree it can hardly be told
// from the other items, and the city the manager shows would seem unselected. It is drawn in the
// highlight colour blended into the window's instead, paler than the selection with the keyboard.
COLORREF InactiveSelectionFace() {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  auto mix = [](int a, int b) { return static_cast<BYTE>((a * 2 + b * 3) / 5); };  // 40 % highlight
  return RGB(mix(GetRValue(highlight), GetRValue(window)), mix(GetGValue(highlight), GetGValue(window)),
             mix(GetBValue(highlight), GetBValue(window)));
}

LRESULT TreeCustomDraw(HWND tree, NMTVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return ::GetFocus() == tree ? CDRF_DODEFAULT : CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
      if (::GetFocus() != tree && (GetWindowLongW(tree, GWL_STYLE) & TVS_SHOWSELALWAYS) != 0 &&
          (TreeView_GetItemState(tree, item, TVIS_SELECTED) & TVIS_SELECTED) != 0) {
        draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
        draw.clrTextBk = InactiveSelectionFace();
      }
      return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
  }
}

}  // namespace

bool TreeNotify(HWND tree, const NMHDR& header, LRESULT& result) {
  TreeState* state = StateOf(tree);
  if (state == nullptr) return false;
  result = 0;
  switch (header.code) {
    case TVN_SELCHANGINGW: {
      if (state->syncing > 0) return true;
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      // The model decides; the view shows its selection once it has (a mouse click selects through
      // NM_CLICK, which comes after the button is let go).
      if (change.action == TVC_BYKEYBOARD) state->handler->OnUserSelect(ModelItemOf(tree, change.itemNew.hItem), false);
      result = TRUE;
      return true;
    }
    case TVN_ITEMEXPANDINGW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      const std::uintptr_t item = static_cast<std::uintptr_t>(change.itemNew.lParam);
      const bool expand = (change.itemNew.state & TVIS_EXPANDED) == 0;  // folded now: it unfolds
      if (state->syncing == 0 && !state->handler->OnUserExpand(item, expand)) {
        result = TRUE;
        return true;
      }
      if (expand) FillChildren(tree, *state, change.itemNew.hItem, item);
      return true;
    }
    case NM_CLICK:
    case NM_DBLCLK: {
      bool onItem = false;
      HTREEITEM item = ItemAtCursor(tree, &onItem);
      if (item != nullptr && onItem) state->handler->OnUserClick(ModelItemOf(tree, item), header.code == NM_DBLCLK);
      return true;
    }
    case NM_CUSTOMDRAW:
      result = TreeCustomDraw(tree, *reinterpret_cast<NMTVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
      return true;
    case NM_RCLICK: {
      HTREEITEM item = ItemAtCursor(tree, nullptr);
      DWORD position = GetMessagePos();
      state->handler->OnUserContextMenu(ModelItemOf(tree, item), static_cast<short>(LOWORD(position)),
                                        static_cast<short>(HIWORD(position)));
      result = TRUE;  // no WM_CONTEXTMENU after it
      return true;
    }
    default: return false;
  }
}

NativeWindow CreateTree(NativeWindow dialog, std::uint32_t style, std::uint32_t exStyle, int id, const Rect& rect,
                        TreeHandler& handler) {
  // Checkboxes and label editing are not the model's; the view draws neither.
  style &= ~static_cast<std::uint32_t>(TVS_CHECKBOXES | TVS_EDITLABELS);
  NativeWindow made = CreateControl(dialog, "SysTreeView32", "", style, exStyle, id, rect);
  if (made == nullptr) return nullptr;
  auto* state = new TreeState;
  state->handler = &handler;
  Trees()[H(made)] = state;
  SetWindowSubclass(H(made), TreeSubclass, 0, reinterpret_cast<DWORD_PTR>(state));
  return made;
}

void TreeReload(NativeWindow window) {
  HWND tree = H(window);
  TreeState* state = StateOf(tree);
  if (state == nullptr) return;
  Syncing syncing(*state);
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  state->items.clear();
  state->filled.clear();
  FillChildren(tree, *state, nullptr, 0);
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
}

void TreeShowSelection(NativeWindow window, const std::vector<std::uintptr_t>& ancestors, std::uintptr_t item) {
  HWND tree = H(window);
  TreeState* state = StateOf(tree);
  if (state == nullptr) return;
  Syncing syncing(*state);
  if (item == 0) {
    TreeView_SelectItem(tree, nullptr);
    return;
  }
  for (std::uintptr_t ancestor : ancestors) {
    auto found = state->items.find(ancestor);
    if (found == state->items.end()) return;  // not a shown item: the view is being reloaded
    FillChildren(tree, *state, found->second, ancestor);
    if ((TreeView_GetItemState(tree, found->second, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) {
      TreeView_Expand(tree, found->second, TVE_EXPAND);
    }
  }
  auto found = state->items.find(item);
  if (found == state->items.end()) return;
  if (TreeView_GetSelection(tree) != found->second) TreeView_SelectItem(tree, found->second);
  TreeView_EnsureVisible(tree, found->second);
}

void TreeSetItemText(NativeWindow window, std::uintptr_t item, const std::string& text) {
  HWND tree = H(window);
  TreeState* state = StateOf(tree);
  if (state == nullptr) return;
  auto found = state->items.find(item);
  if (found == state->items.end()) return;
  std::wstring wide = Wide(text);
  TVITEMW data{};
  data.mask = TVIF_TEXT | TVIF_HANDLE;
  data.hItem = found->second;
  data.pszText = wide.data();
  TreeView_SetItem(tree, &data);
}

void TreeSetExpanded(NativeWindow window, std::uintptr_t item, bool expanded) {
  HWND tree = H(window);
  TreeState* state = StateOf(tree);
  if (state == nullptr) return;
  auto found = state->items.find(item);
  if (found == state->items.end()) return;
  Syncing syncing(*state);
  const bool shown = (TreeView_GetItemState(tree, found->second, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  if (shown == expanded) return;
  if (expanded) FillChildren(tree, *state, found->second, item);
  TreeView_Expand(tree, found->second, expanded ? TVE_EXPAND : TVE_COLLAPSE);
}

std::uintptr_t TreeSelectedItem(NativeWindow window) {
  HWND tree = H(window);
  return ModelItemOf(tree, TreeView_GetSelection(tree));
}

bool TreeItemScreenRect(NativeWindow window, std::uintptr_t item, Rect& rect) {
  HWND tree = H(window);
  TreeState* state = StateOf(tree);
  if (state == nullptr) return false;
  auto found = state->items.find(item);
  if (found == state->items.end()) return false;
  RECT itemRect{};
  if (!TreeView_GetItemRect(tree, found->second, &itemRect, TRUE)) return false;
  RECT client{};
  GetClientRect(tree, &client);
  if (itemRect.top < 0 || itemRect.bottom > client.bottom) return false;
  POINT topLeft{itemRect.left, itemRect.top};
  POINT bottomRight{itemRect.right, itemRect.bottom};
  ClientToScreen(tree, &topLeft);
  ClientToScreen(tree, &bottomRight);
  rect = Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return true;
}

bool TreeIsExpanded(NativeWindow window, std::uintptr_t item) {
  HWND tree = H(window);
  TreeState* state = StateOf(tree);
  if (state == nullptr) return false;
  auto found = state->items.find(item);
  return found != state->items.end() && (TreeView_GetItemState(tree, found->second, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

std::size_t TreeItemsShown(NativeWindow window) {
  TreeState* state = StateOf(H(window));
  return state == nullptr ? 0 : state->items.size();
}

}  // namespace afxwin32::native
