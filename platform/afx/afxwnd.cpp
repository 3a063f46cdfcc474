#include "afx/afxwnd.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "afx/afxgdi.h"
#include "afx/afximpl.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace afx_impl {
namespace {
struct HandleTable {
  std::unordered_map<HWND, CWnd*> windows;
  UINT_PTR next = 0x10000;
};
// Immortal: window objects may be destroyed during process end in any order.
HandleTable& Handles() {
  static auto* table = new HandleTable;
  return *table;
}
}  // namespace

HWND AllocateWindowHandle(CWnd* window) {
  auto handle = reinterpret_cast<HWND>(Handles().next++);
  Handles().windows[handle] = window;
  return handle;
}
void ReassignWindowHandle(HWND handle, CWnd* window) { Handles().windows[handle] = window; }
void ReleaseWindowHandle(HWND handle) { Handles().windows.erase(handle); }
CWnd* LookUpWindowHandle(HWND handle) {
  auto& windows = Handles().windows;
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : it->second;
}
}  // namespace afx_impl

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd != nullptr) DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hWnd) { return afx_impl::LookUpWindowHandle(hWnd); }

BOOL CWnd::CreateModel(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, DWORD dwExStyle,
                       const RECT& rect, CWnd* pParentWnd, int nID, bool bAutoDelete) {
  if (m_hWnd != nullptr) return FALSE;
  if (pParentWnd != nullptr && pParentWnd->m_hWnd == nullptr) return FALSE;
  m_strClassName = lpszClassName ? lpszClassName : "";
  m_strText = lpszWindowName ? lpszWindowName : "";
  m_dwStyle = dwStyle;
  m_dwExStyle = dwExStyle;
  m_rect = rect;
  m_nonClientInsets = CRect();
  m_nID = nID;
  m_nCheck = BST_UNCHECKED;
  m_hIconSmall = m_hIconBig = m_hButtonImage = nullptr;
  m_ctlColors = CtlColors();
  m_bPaintPending = true;
  m_bAutoDelete = bAutoDelete;
  m_pParent = pParentWnd;
  m_children.clear();
  m_hWnd = afx_impl::AllocateWindowHandle(this);
  if (m_pParent != nullptr) m_pParent->m_children.push_back(this);
  NotifyViewChanged(WindowChange::Created);
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateModel(lpszClassName, lpszWindowName, dwStyle, dwExStyle, rect, pParentWnd,
                     static_cast<int>(nID), false);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  SendMessage(WM_DESTROY);
  while (!m_children.empty()) {
    CWnd* child = m_children.back();
    bool autoDelete = child->m_bAutoDelete;
    child->DestroyWindow();
    if (!m_children.empty() && m_children.back() == child) m_children.pop_back();
    if (autoDelete) delete child;
  }
  NotifyViewChanged(WindowChange::Destroyed);
  if (m_pParent != nullptr) {
    auto& siblings = m_pParent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_pParent = nullptr;
  }
  afx_impl::ReleaseWindowHandle(m_hWnd);
  m_hWnd = nullptr;
  m_bAutoDelete = false;
  PostNcDestroy();
  return TRUE;
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (m_hWnd != nullptr || pParent == nullptr) return FALSE;
  CWnd* old = pParent->GetDlgItem(static_cast<int>(nID));
  if (old == nullptr || old == this) return FALSE;

  m_hWnd = old->m_hWnd;
  afx_impl::ReassignWindowHandle(m_hWnd, this);
  m_nID = old->m_nID;
  m_strClassName = old->m_strClassName;
  m_dwStyle = old->m_dwStyle;
  m_dwExStyle = old->m_dwExStyle;
  m_rect = old->m_rect;
  m_nonClientInsets = old->m_nonClientInsets;
  m_strText = old->m_strText;
  m_nCheck = old->m_nCheck;
  m_hIconSmall = old->m_hIconSmall;
  m_hIconBig = old->m_hIconBig;
  m_hButtonImage = old->m_hButtonImage;
  m_ctlColors = old->m_ctlColors;
  m_bPaintPending = old->m_bPaintPending;
  m_bAutoDelete = false;
  m_pParent = pParent;
  m_children = std::move(old->m_children);
  for (CWnd* child : m_children) child->m_pParent = this;
  std::replace(pParent->m_children.begin(), pParent->m_children.end(), old, this);

  old->m_hWnd = nullptr;
  old->m_pParent = nullptr;
  old->m_children.clear();
  if (old->m_bAutoDelete) delete old;
  NotifyViewChanged(WindowChange::Attached);
  return TRUE;
}

void CWnd::SetStyleBits(DWORD style) {
  DWORD changed = m_dwStyle ^ style;
  m_dwStyle = style;
  if (changed == 0) return;
  NotifyViewChanged(WindowChange::Style);
  if (changed & WS_DISABLED) NotifyViewChanged(WindowChange::Enabled);
  if (changed & WS_VISIBLE) NotifyViewChanged(WindowChange::Visible);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  (void)nFlags;
  DWORD style = (m_dwStyle & ~dwRemove) | dwAdd;
  if (style == m_dwStyle) return FALSE;
  SetStyleBits(style);
  return TRUE;
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
  CString text(lpszString ? lpszString : "");
  if (text == m_strText) return;
  m_strText = text;
  NotifyViewChanged(WindowChange::Text);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  if (lpszStringBuf == nullptr || nMaxCount <= 0) return 0;
  int count = std::min(m_strText.GetLength(), nMaxCount - 1);
  std::memcpy(lpszStringBuf, m_strText.GetString(), static_cast<std::size_t>(count));
  lpszStringBuf[count] = '\0';
  return count;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  BOOL wasDisabled = (m_dwStyle & WS_DISABLED) != 0;
  SetStyleBits(bEnable ? (m_dwStyle & ~WS_DISABLED) : (m_dwStyle | WS_DISABLED));
  return wasDisabled;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  BOOL wasVisible = (m_dwStyle & WS_VISIBLE) != 0;
  SetStyleBits(nCmdShow == SW_HIDE ? (m_dwStyle & ~WS_VISIBLE) : (m_dwStyle | WS_VISIBLE));
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  if (m_hWnd == nullptr) return FALSE;
  for (const CWnd* w = this; w != nullptr; w = w->m_pParent) {
    if ((w->m_dwStyle & WS_VISIBLE) == 0) return FALSE;
  }
  return TRUE;
}

CPoint CWnd::ClientOriginOnScreen() const {
  CPoint origin(m_rect.left + m_nonClientInsets.left, m_rect.top + m_nonClientInsets.top);
  if (m_pParent != nullptr) {
    CPoint parentOrigin = m_pParent->ClientOriginOnScreen();
    origin.Offset(parentOrigin.x, parentOrigin.y);
  }
  return origin;
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  CRect rect = m_rect;
  if (m_pParent != nullptr) {
    CPoint parentOrigin = m_pParent->ClientOriginOnScreen();
    rect.OffsetRect(parentOrigin.x, parentOrigin.y);
  }
  *lpRect = rect;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  LONG width = m_rect.Width() - m_nonClientInsets.left - m_nonClientInsets.right;
  LONG height = m_rect.Height() - m_nonClientInsets.top - m_nonClientInsets.bottom;
  *lpRect = CRect(0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  if (lpPoint == nullptr) return;
  CPoint origin = ClientOriginOnScreen();
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  CPoint origin = ClientOriginOnScreen();
  static_cast<CRect*>(lpRect)->OffsetRect(-origin.x, -origin.y);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  if (lpPoint == nullptr) return;
  CPoint origin = ClientOriginOnScreen();
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  CPoint origin = ClientOriginOnScreen();
  static_cast<CRect*>(lpRect)->OffsetRect(origin.x, origin.y);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  CRect rect(x, y, x + nWidth, y + nHeight);
  if (rect == m_rect) return;
  const bool resized = rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height();
  m_rect = rect;
  NotifyViewChanged(WindowChange::Position);
  if (bRepaint) Invalidate();
  // As on the platform, a window whose size changed hears it with its new client size.
  if (resized && m_hWnd != nullptr) {
    CRect client;
    GetClientRect(&client);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  }
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  if (lpRect == nullptr) return;
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             bRepaint);
}

CWnd* CWnd::GetTopLevelParent() const {
  const CWnd* w = this;
  while (w->m_pParent != nullptr) w = w->m_pParent;
  return const_cast<CWnd*>(w);
}

CWnd* CWnd::GetDlgItem(int nID) const {
  for (CWnd* child : m_children) {
    if (child->m_nID == nID) return child;
  }
  return nullptr;
}

CWnd* CWnd::GetNextDlgTabItem(const CWnd* pWndCtl, BOOL bPrevious) const {
  const std::size_t count = m_children.size();
  if (count == 0) return nullptr;
  const bool forward = bPrevious == FALSE;
  std::size_t start = forward ? count - 1 : 0;  // from null: the first or the last
  for (std::size_t i = 0; i < count; ++i) {
    if (m_children[i] == pWndCtl) start = i;
  }
  for (std::size_t step = 1; step <= count; ++step) {
    CWnd* child = m_children[forward ? (start + step) % count : (start + count - step) % count];
    if (child != pWndCtl && (child->GetStyle() & WS_TABSTOP) != 0 && child->IsWindowVisible() && child->IsWindowEnabled()) {
      return child;
    }
  }
  return nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
  if (nCmd == GW_CHILD) return m_children.empty() ? nullptr : m_children.front();
  if (m_pParent == nullptr) return nullptr;
  const auto& siblings = m_pParent->m_children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) return nullptr;
  switch (nCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
  if (CWnd* item = GetDlgItem(nID)) item->SetWindowText(lpszString);
}

void CWnd::SetButtonCheck(int nCheck) {
  if (nCheck == m_nCheck) return;
  m_nCheck = nCheck;
  NotifyViewChanged(WindowChange::Check);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
  CWnd* item = GetDlgItem(nIDButton);
  return item ? static_cast<UINT>(item->m_nCheck) : 0;
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  for (CWnd* child : m_children) {
    if (child->m_nID >= nIDFirstButton && child->m_nID <= nIDLastButton) {
      child->SetButtonCheck(child->m_nID == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
  int found = 0;
  for (const CWnd* child : m_children) {
    int id = child->m_nID;
    if (id >= nIDFirstButton && id <= nIDLastButton && child->m_nCheck == BST_CHECKED &&
        (found == 0 || id < found)) {
      found = id;
    }
  }
  return found;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

void CWnd::Invalidate(BOOL bErase) {
  (void)bErase;
  if (m_hWnd == nullptr) return;
  m_bPaintPending = true;
  NotifyViewChanged(WindowChange::Repaint);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) return 0;
  return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) return FALSE;
  MSG msg;
  msg.hwnd = m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  afx_impl::QueuePostedMessage(msg);
  AfxGetWindowBackend().MessagePosted();
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
  (void)pMsg;
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, pResult);
  return DispatchToMessageMap(message, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  return DispatchToMessageMap(WM_COMMAND, wParam, lParam, &result);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  (void)wParam;
  return DispatchToMessageMap(WM_NOTIFY, wParam, lParam, pResult);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETICON: {
      HICON icon = reinterpret_cast<HICON>(lParam);
      HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
      HICON previous = slot;
      if (previous != icon) {
        slot = icon;
        NotifyViewChanged(WindowChange::Icon);
      }
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT:
      SetWindowText(reinterpret_cast<LPCTSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return GetWindowText(reinterpret_cast<LPTSTR>(lParam), static_cast<int>(wParam));
    case WM_CTLCOLOR: {
      auto* colour = reinterpret_cast<AFX_CTLCOLOR*>(lParam);
      if (colour == nullptr) return 0;
      return reinterpret_cast<LRESULT>(CWnd::OnCtlColor(colour->pDC, colour->pWnd, colour->nCtlType));
    }
    case WM_PAINT:
      m_bPaintPending = false;
      return 0;
    case BM_GETCHECK:
      return m_nCheck;
    case BM_SETCHECK:
      SetButtonCheck(static_cast<int>(wParam));
      return 0;
    default:
      return 0;
  }
}

void CWnd::DoDataExchange(CDataExchange* pDX) { (void)pDX; }

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  (void)pDC;
  (void)pWnd;
  if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX) return GetSysColorBrush(COLOR_WINDOW);
  return GetSysColorBrush(COLOR_BTNFACE);
}

namespace {
// Window class names compare without regard to ASCII case.
bool ClassIs(const CString& className, const char* name) {
  return strcasecmp(className.GetString(), name) == 0;
}
}  // namespace

int CWnd::GetCtlColorType() const {
  if (ClassIs(m_strClassName, "Static")) return static_cast<int>(CTLCOLOR_STATIC);
  if (ClassIs(m_strClassName, "Button")) {
    switch (m_dwStyle & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
      case BS_PUSHBOX:
        return static_cast<int>(CTLCOLOR_BTN);
      case BS_OWNERDRAW:
      case BS_USERBUTTON:
        return -1;
      default:
        return static_cast<int>(CTLCOLOR_STATIC);
    }
  }
  if (ClassIs(m_strClassName, "Edit")) {
    bool readOnly = (m_dwStyle & (ES_READONLY | WS_DISABLED)) != 0;
    return static_cast<int>(readOnly ? CTLCOLOR_STATIC : CTLCOLOR_EDIT);
  }
  if (ClassIs(m_strClassName, "ListBox")) return static_cast<int>(CTLCOLOR_LISTBOX);
  return -1;
}

HBRUSH CWnd::QueryCtlColors() {
  int type = GetCtlColorType();
  if (type < 0 || m_pParent == nullptr || m_hWnd == nullptr) return nullptr;
  CDC dc;
  AFX_CTLCOLOR request;
  request.pWnd = this;
  request.pDC = &dc;
  request.nCtlType = static_cast<UINT>(type);
  auto brush = reinterpret_cast<HBRUSH>(m_pParent->SendMessage(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&request)));
  CtlColors colours;
  colours.text = dc.TextColorSet();
  colours.background = dc.BkColorSet();
  colours.backgroundMode = dc.GetBkMode();
  colours.brush = brush;
  if (!(colours == m_ctlColors)) {
    m_ctlColors = colours;
    NotifyViewChanged(WindowChange::Colors);
  }
  return brush;
}

void CWnd::NotifyViewChanged(WindowChange change, UINT_PTR item) {
  if (m_hWnd == nullptr) return;
  AfxGetWindowBackend().WindowChanged(*this, change, item);
}
