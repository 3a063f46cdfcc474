/*
 * Keeps the tips of a window's controls and works out from relayed mouse messages which one is
 * shown. Messages arrive through RelayEvent, directly or as TTM_RELAYEVENT, and set m_hShownTool;
 * the getters report that tool only while the control is active. Changes are announced with
 * NotifyViewChanged, so the view can read the new state back. No timing is done here: the delays
 * are merely stored.
 */
#include "afx/afxtooltip.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {
constexpr int kDefaultInitialDelay = 500;  // ms
}

CToolTipCtrl::~CToolTipCtrl() {
  // Done here and not left to the base class, because virtual calls made during destruction still
  // reach this class's overrides at this point.
  if (m_hWnd) DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  if (!pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;
  // Only the low word of dwStyle, where the TTS_ styles lie, is taken over. Window styles such as
  // WS_VISIBLE are dropped, so a caller cannot make the popup visible from the start.
  return CreateEx(WS_EX_TOPMOST, kClassName, "", WS_POPUP | (dwStyle & 0xFFFF), CRect(), pParentWnd, 0);
}

void CToolTipCtrl::PostNcDestroy() {
  // A control created again starts inactive and without tools, while its delays and tip width are
  // kept.
  m_tools.clear();
  m_hShownTool = nullptr;
  m_bActive = false;
  CWnd::PostNcDestroy();
}

void CToolTipCtrl::Activate(BOOL bActivate) {
  // The tool under the pointer is not forgotten on deactivation, so its tip shows again as soon as
  // the control is reactivated.
  m_bActive = bActivate != FALSE;
  NotifyViewChanged(WindowChange::Enabled);
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  switch (dwDuration) {
    case TTDT_AUTOMATIC: {
      // For example, 200 gives 200 ms initial, 2000 ms autopop and 40 ms reshow.
      int initial = iTime < 0 ? kDefaultInitialDelay : iTime;
      m_nInitialDelay = initial;
      m_nAutoPopDelay = initial * 10;
      m_nReshowDelay = initial / 5;
      break;
    }
    case TTDT_RESHOW: m_nReshowDelay = iTime < 0 ? kDefaultInitialDelay / 5 : iTime; break;
    case TTDT_AUTOPOP: m_nAutoPopDelay = iTime < 0 ? kDefaultInitialDelay * 10 : iTime; break;
    case TTDT_INITIAL: m_nInitialDelay = iTime < 0 ? kDefaultInitialDelay : iTime; break;
    // An unknown kind changes nothing, so the view is not told either.
    default: return;
  }
  NotifyViewChanged(WindowChange::Style);
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
  switch (dwDuration) {
    case TTDT_RESHOW: return m_nReshowDelay;
    case TTDT_AUTOPOP: return m_nAutoPopDelay;
    case TTDT_INITIAL:
    case TTDT_AUTOMATIC: return m_nInitialDelay;
    default: return 0;
  }
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
  int previous = m_nMaxTipWidth;
  m_nMaxTipWidth = iWidth < 0 ? -1 : iWidth;
  NotifyViewChanged(WindowChange::Style);
  return previous;
}

const ToolTipTool* CToolTipCtrl::FindTool(HWND hwnd) const {
  for (const ToolTipTool& tool : m_tools)
    if (tool.hwndTool == hwnd) return &tool;
  return nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  HWND hwnd = pWnd->GetSafeHwnd();
  for (ToolTipTool& tool : m_tools) {
    // Each window handle has at most one entry, which lets FindTool stop at the first match.
    if (tool.hwndTool == hwnd) {
      tool.text = lpszText;
      NotifyViewChanged(WindowChange::Items);
      return TRUE;
    }
  }
  m_tools.push_back({hwnd, CString(lpszText)});
  NotifyViewChanged(WindowChange::Items);
  return TRUE;
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd) const {
  const ToolTipTool* tool = pWnd ? FindTool(pWnd->GetSafeHwnd()) : nullptr;
  str = tool ? tool->text : CString();
}

void CToolTipCtrl::SetShownTool(HWND hwnd) {
  // Mouse moves come in streams; the view hears only of a real change of tool.
  if (m_hShownTool == hwnd) return;
  m_hShownTool = hwnd;
  NotifyViewChanged(WindowChange::Visible);
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
  if (!lpMsg) return;
  switch (lpMsg->message) {
    case WM_MOUSEMOVE:
      // The match is on the exact window the message is for, so a child window inside a tool does
      // not count as that tool.
      SetShownTool(FindTool(lpMsg->hwnd) ? lpMsg->hwnd : nullptr);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      SetShownTool(nullptr);
      break;
    default:
      break;
  }
}

CString CToolTipCtrl::GetShownText() const {
  // With no shown tool the search is for a null handle, which AddTool never stores, so the text is
  // empty.
  const ToolTipTool* tool = m_bActive ? FindTool(m_hShownTool) : nullptr;
  return tool ? tool->text : CString();
}

LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_RELAYEVENT:
      RelayEvent(reinterpret_cast<LPMSG>(lParam));
      return 0;
    case TTM_ACTIVATE:
      Activate(static_cast<BOOL>(wParam));
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
