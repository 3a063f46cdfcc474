#include "afx/afxinput.h"

#include <strings.h>

#include <algorithm>
#include <deque>

#include "afx/afxctrls.h"
#include "afx/afxdlg.h"
#include "afx/afximpl.h"

namespace {
std::deque<MSG>& PostedMessages() {
  static auto* queue = new std::deque<MSG>;
  return *queue;
}

CString Describe(const CWnd& window) {
  CString text = FormatString("control %d", window.GetDlgCtrlID());
  if (!window.GetWindowTextRef().IsEmpty()) text += FormatString(" \"%s\"", window.GetWindowTextRef());
  return text;
}

ActionResult CheckReachable(const CWnd& control) {
  if (control.m_hWnd == nullptr) return ActionResult::Refused("the control has no window");
  for (const CWnd* w = &control; w != nullptr; w = w->GetParent()) {
    if (!w->IsWindowEnabled()) return ActionResult::Refused(Describe(control) + " is disabled");
  }
  if (!control.IsWindowVisible()) return ActionResult::Refused(Describe(control) + " is hidden");
  return ActionResult::Done();
}

// The group of a radio button: from the nearest sibling at or before it with WS_GROUP up to (not
// including) the next sibling with WS_GROUP.
void CheckInGroup(CWnd& radio) {
  CWnd* start = &radio;
  while ((start->GetStyle() & WS_GROUP) == 0) {
    CWnd* previous = start->GetWindow(GW_HWNDPREV);
    if (previous == nullptr) break;
    start = previous;
  }
  CWnd* control = start;
  do {
    if (control != &radio && (control->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        AfxIsRadioButton(*control)) {
      control->SetButtonCheck(BST_UNCHECKED);
    }
    control = control->GetWindow(GW_HWNDNEXT);
  } while (control != nullptr && (control->GetStyle() & WS_GROUP) == 0);
  radio.SetButtonCheck(BST_CHECKED);
}

MSG MakeMessage(const CWnd& target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  MSG msg;
  msg.hwnd = target.m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}
}  // namespace

namespace afx_impl {
void QueuePostedMessage(const MSG& msg) { PostedMessages().push_back(msg); }
}  // namespace afx_impl

BOOL AfxPreTranslateInput(MSG& msg) {
  for (CWnd* w = CWnd::FromHandle(msg.hwnd); w != nullptr; w = w->GetParent()) {
    HWND handle = w->m_hWnd;
    if (w->PreTranslateMessage(&msg)) return TRUE;
    // The window may have been destroyed by what it did; stop then.
    if (CWnd::FromHandle(handle) != w) return TRUE;
  }
  return FALSE;
}

ActionResult AfxUserClick(CWnd& control) {
  ActionResult reachable = CheckReachable(control);
  if (!reachable) return reachable;
  HWND handle = control.m_hWnd;
  MSG down = MakeMessage(control, WM_LBUTTONDOWN);
  if (AfxPreTranslateInput(down)) return ActionResult::Done();
  if (CWnd::FromHandle(handle) != &control) return ActionResult::Done();
  MSG up = MakeMessage(control, WM_LBUTTONUP);
  if (AfxPreTranslateInput(up)) return ActionResult::Done();
  if (CWnd::FromHandle(handle) != &control) return ActionResult::Done();

  if (AfxIsButton(control)) {
    switch (control.GetStyle() & BS_TYPEMASK) {
      case BS_AUTORADIOBUTTON:
        CheckInGroup(control);
        break;
      case BS_AUTOCHECKBOX:
        control.SetButtonCheck(control.GetButtonCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
      case BS_AUTO3STATE:
        control.SetButtonCheck((control.GetButtonCheck() + 1) % 3);
        break;
      case BS_GROUPBOX:
        return ActionResult::Done();  // a group box takes no clicks
      default:
        break;
    }
  } else if (strcasecmp(control.GetWindowClassName().GetString(), "Static") != 0 ||
             (control.GetStyle() & SS_NOTIFY) == 0) {
    // Other controls, and static controls without SS_NOTIFY, do not tell their parent of a click.
    return ActionResult::Done();
  }
  CWnd* parent = control.GetParent();
  if (parent == nullptr) return ActionResult::Done();
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(control.GetDlgCtrlID()), BN_CLICKED),
                      reinterpret_cast<LPARAM>(handle));
  return ActionResult::Done();
}

ActionResult AfxUserPressKey(CWnd& target, UINT nVirtKey) {
  if (target.m_hWnd == nullptr) return ActionResult::Refused("the window has no window");
  HWND handle = target.m_hWnd;
  MSG down = MakeMessage(target, WM_KEYDOWN, nVirtKey);
  if (!AfxPreTranslateInput(down) && CWnd::FromHandle(handle) == &target) {
    target.SendMessage(WM_KEYDOWN, nVirtKey);
  }
  if (CWnd::FromHandle(handle) == &target) {
    MSG up = MakeMessage(target, WM_KEYUP, nVirtKey);
    if (!AfxPreTranslateInput(up) && CWnd::FromHandle(handle) == &target) target.SendMessage(WM_KEYUP, nVirtKey);
  }
  return ActionResult::Done();
}

ActionResult AfxUserCloseWindow(CWnd& window) {
  if (window.m_hWnd == nullptr) return ActionResult::Refused("the window has no window");
  window.SendMessage(WM_CLOSE);
  return ActionResult::Done();
}

ActionResult AfxUserResizeWindow(CWnd& window, int width, int height) {
  if (window.m_hWnd == nullptr) return ActionResult::Refused("the window has no window");
  if ((window.GetStyle() & WS_THICKFRAME) == 0) return ActionResult::Refused("the window has no sizing border");
  if (auto* dialog = dynamic_cast<CDialog*>(&window)) {
    const CSize least = dialog->GetTemplateClientSize();
    width = std::max<int>(width, least.cx);
    height = std::max<int>(height, least.cy);
  }
  CRect client;
  window.GetClientRect(&client);
  const CRect& rect = window.GetModelRect();
  window.MoveWindow(rect.left, rect.top, rect.Width() + width - client.Width(), rect.Height() + height - client.Height(),
                    TRUE);
  return ActionResult::Done();
}

int AfxDispatchPostedMessages() {
  int delivered = 0;
  auto& queue = PostedMessages();
  // Only what was queued before this call; messages posted by handlers wait for the next round.
  std::size_t count = queue.size();
  for (std::size_t i = 0; i < count && !queue.empty(); ++i) {
    MSG msg = queue.front();
    queue.pop_front();
    CWnd* target = CWnd::FromHandle(msg.hwnd);
    if (target == nullptr) continue;
    ++delivered;
    if (AfxPreTranslateInput(msg)) continue;
    target = CWnd::FromHandle(msg.hwnd);
    if (target != nullptr) target->SendMessage(msg.message, msg.wParam, msg.lParam);
  }
  return delivered;
}

bool AfxHasPostedMessages() { return !PostedMessages().empty(); }

namespace {
void CollectPaints(CWnd& window, std::vector<HWND>& out) {
  if (window.IsPaintPending()) out.push_back(window.m_hWnd);
  for (CWnd* child : window.GetChildWindows()) CollectPaints(*child, out);
}
}  // namespace

int AfxDispatchPaints(CWnd& root) {
  std::vector<HWND> pending;
  CollectPaints(root, pending);
  int painted = 0;
  for (HWND handle : pending) {
    CWnd* window = CWnd::FromHandle(handle);
    if (window == nullptr || !window->IsPaintPending()) continue;
    ++painted;
    MSG msg;
    msg.hwnd = handle;
    msg.message = WM_PAINT;
    if (!AfxPreTranslateInput(msg)) {
      window = CWnd::FromHandle(handle);
      if (window != nullptr) window->SendMessage(WM_PAINT);
    }
    // The window counts as painted whoever took the message.
    window = CWnd::FromHandle(handle);
    if (window != nullptr) window->ValidateRect();
  }
  return painted;
}
