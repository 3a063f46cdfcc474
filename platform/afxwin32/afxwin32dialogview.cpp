#include <algorithm>
#include <strings.h>

#include "afx/afxinput.h"
#include "afx/afxtooltip.h"
#include "afx/afxtrace.h"
#include "afxwin32/afxwin32views.h"

namespace afxwin32 {

// Virtual keys the dialogs hear from the keyboard (afx names only Tab, Enter, Escape and Space).
constexpr unsigned kKeyTab = 0x09;
constexpr unsigned kKeyReturn = 0x0D;
constexpr unsigned kKeyEscape = 0x1B;
constexpr unsigned kKeyLeft = 0x25;
constexpr unsigned kKeyUp = 0x26;
constexpr unsigned kKeyRight = 0x27;
constexpr unsigned kKeyDown = 0x28;

namespace {

bool ClassIs(const CWnd& model, const char* name) { return strcasecmp(model.GetWindowClassName().GetString(), name) == 0; }

}  // namespace

native::Rect NativeRectOf(const CRect& rect) { return native::Rect{rect.left, rect.top, rect.right, rect.bottom}; }

CWin32DialogView::CWin32DialogView(CWin32BackendImpl& backend, CDialog& model, NativeWindow owner)
    : m_backend(backend), m_hwnd(model.m_hWnd), m_owner(owner) {}

CWin32DialogView::~CWin32DialogView() {
  m_bClosing = true;
  m_views.clear();  // each destroys its native window
  m_byHandle.clear();
  native::DestroyWindow(m_window);
}

CDialog* CWin32DialogView::Model() const { return dynamic_cast<CDialog*>(CWnd::FromHandle(m_hwnd)); }

bool CWin32DialogView::Build() {
  CDialog* model = Model();
  if (model == nullptr || m_window != nullptr) return false;
  const CDialogTemplate& dialogTemplate = model->GetTemplate();
  native::DialogLayout layout;
  layout.title = Utf8Of(model->GetWindowTextRef());
  layout.style = model->GetStyle();
  layout.exStyle = model->GetExStyle();
  layout.font = NativeDialogFont(model->GetDialogFont());
  layout.cxDialogUnits = dialogTemplate.rect.cx;
  layout.cyDialogUnits = dialogTemplate.rect.cy;
  CRect rect;
  model->GetWindowRect(&rect);  // on the screen, with the frame the model allowed for
  layout.x = rect.left;
  layout.y = rect.top;
  m_window = native::CreateDialogWindow(layout, m_owner, *this);
  if (m_window == nullptr) return false;
  // The client area the template's size maps to; the model's own size stands where they differ.
  CRect client;
  model->GetClientRect(&client);
  const native::Rect shown = native::ClientRect(m_window);
  if (shown.Width() != client.Width() || shown.Height() != client.Height()) {
    const native::Rect frame = native::WindowRect(m_window);
    native::MoveWindow(m_window, native::Rect{rect.left, rect.top, rect.left + frame.Width() + client.Width() - shown.Width(),
                                              rect.top + frame.Height() + client.Height() - shown.Height()});
  }
  // A sizing border lets the user make the dialog larger, never smaller than its template.
  if ((model->GetStyle() & WS_THICKFRAME) != 0) {
    const CSize least = model->GetTemplateClientSize();
    native::SetMinimumClientSize(m_window, least.cx, least.cy);
  }
  for (CWnd* child : model->GetChildWindows()) CreateView(*child);
  // The colours the dialog gives its controls are there from the first paint.
  model->QueryControlColors();
  for (const auto& view : m_views) {
    if (CWnd* control = view->Model()) view->SyncAll(*control);
  }
  SyncDialog(*model, WindowChange::Icon);
  native::SetDefaultButton(m_window, model->GetDefID());
  return true;
}

void CWin32DialogView::CreateView(CWnd& control) {
  if (control.m_hWnd == nullptr || m_byHandle.count(control.m_hWnd) != 0) return;
  std::unique_ptr<CWin32ControlView> view;
  if (ClassIs(control, "Button")) {
    view = std::make_unique<CWin32ButtonView>(*this, control);
  } else if (ClassIs(control, "Static")) {
    view = std::make_unique<CWin32StaticView>(*this, control);
  } else if (ClassIs(control, CTreeCtrl::kClassName)) {
    view = std::make_unique<CWin32TreeView>(*this, control);
  } else if (ClassIs(control, CPropertyGrid::kClassName)) {
    view = std::make_unique<CWin32GridView>(*this, control);
  } else if (ClassIs(control, CToolTipCtrl::kClassName)) {
    view = std::make_unique<CWin32ToolTipView>(*this, control);
  } else {
    view = std::make_unique<CWin32BlankView>(*this, control);
  }
  m_byHandle[control.m_hWnd] = view.get();
  m_views.push_back(std::move(view));
}

void CWin32DialogView::RemoveView(HWND hwnd) {
  auto found = std::find_if(m_views.begin(), m_views.end(), [hwnd](const auto& view) { return view->Handle() == hwnd; });
  if (found == m_views.end()) return;
  m_byHandle.erase(hwnd);
  m_views.erase(found);
}

CWin32ControlView* CWin32DialogView::FindView(HWND model) const {
  auto found = m_byHandle.find(model);
  return found == m_byHandle.end() ? nullptr : found->second;
}

CWin32ControlView* CWin32DialogView::FindViewOfWindow(NativeWindow window) const {
  for (NativeWindow w = window; w != nullptr && w != m_window; w = native::ParentOf(w)) {
    for (const auto& view : m_views) {
      if (view->Window() == w) return view.get();
    }
  }
  return nullptr;
}

NativeWindow CWin32DialogView::ToolTips() {
  if (m_tips == nullptr && m_window != nullptr) m_tips = native::CreateToolTips(m_window);
  return m_tips;
}

void CWin32DialogView::RunModal() {
  CDialog* model = Model();
  if (model == nullptr || model->IsEnded() || m_window == nullptr) return;
  FocusFirstTabStop();
  native::RunModalLoop(m_window, m_owner, *this);
}

void CWin32DialogView::EndModal() {
  m_bEnded = true;
  native::WakeLoop();
}

bool CWin32DialogView::IsEnded() const {
  CDialog* model = Model();
  return m_bEnded || model == nullptr || model->IsEnded();
}

void CWin32DialogView::OnIdle() { m_backend.SettleNow(); }

void CWin32DialogView::OnModelChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  if (m_bClosing || m_window == nullptr) return;
  if (window.m_hWnd == m_hwnd) {
    if (auto* dialog = dynamic_cast<CDialog*>(&window)) SyncDialog(*dialog, change);
    return;
  }
  HWND hwnd = window.m_hWnd;
  CWin32ControlView* view = FindView(hwnd);
  switch (change) {
    case WindowChange::Created:
      if (view == nullptr && window.GetParent() != nullptr && window.GetParent()->m_hWnd == m_hwnd) {
        CreateView(window);
        if (CWin32ControlView* made = FindView(hwnd)) made->SyncAll(window);
        m_backend.ScheduleSettle();
      }
      return;
    case WindowChange::Destroyed:
      if (view != nullptr) RemoveView(hwnd);
      return;
    case WindowChange::Attached:
      if (view != nullptr) view->SyncAll(window);
      return;
    default:
      if (view != nullptr) view->OnModelChanged(window, change, item);
      return;
  }
}

void CWin32DialogView::SyncDialog(CDialog& model, WindowChange change) {
  switch (change) {
    case WindowChange::Text: native::SetText(m_window, Utf8Of(model.GetWindowTextRef())); break;
    case WindowChange::Icon: {
      HICON small = model.GetIcon(FALSE);
      HICON big = model.GetIcon(TRUE);
      if (small == nullptr) small = big;
      if (big == nullptr) big = small;
      if (small != nullptr) native::SetWindowIcons(m_window, m_backend.Icon(small, 16), m_backend.Icon(big, 32));
      break;
    }
    case WindowChange::Position: {
      if (m_nPlacing > 0) break;
      ++m_nPlacing;
      CRect rect;
      model.GetWindowRect(&rect);
      native::MoveWindow(m_window, NativeRectOf(rect));
      --m_nPlacing;
      break;
    }
    case WindowChange::Enabled: native::SetEnabled(m_window, model.IsWindowEnabled() != FALSE); break;
    case WindowChange::Repaint: native::Redraw(m_window); break;
    default: break;
  }
}

void CWin32DialogView::OnMoved() {
  if (m_bClosing || m_nPlacing > 0 || m_window == nullptr) return;
  CDialog* model = Model();
  if (model == nullptr) return;
  // The user (or the system) moved the window: the model follows, so that dialogs opened from it
  // are centred over where it is.
  const native::Rect shown = native::WindowRect(m_window);
  const CRect& rect = model->GetModelRect();
  if (shown.left == rect.left && shown.top == rect.top) return;
  ++m_nPlacing;
  model->MoveWindow(shown.left, shown.top, rect.Width(), rect.Height(), FALSE);
  --m_nPlacing;
}

void CWin32DialogView::OnSized() {
  if (m_bClosing || m_nPlacing > 0 || m_window == nullptr) return;
  CDialog* model = Model();
  if (model == nullptr || (model->GetStyle() & WS_THICKFRAME) == 0) return;
  // The user resized the window: the model takes the new client size and places its controls
  // (WM_SIZE); their views follow.
  const native::Rect client = native::ClientRect(m_window);
  CRect modelClient;
  model->GetClientRect(&modelClient);
  if (client.Width() == modelClient.Width() && client.Height() == modelClient.Height()) return;
  ++m_nPlacing;
  AfxUserResizeWindow(*model, client.Width(), client.Height());
  // The model keeps at least its template's size: the window takes the size the model took.
  if (CDialog* resized = Model()) {
    CRect rect;
    resized->GetWindowRect(&rect);
    const native::Rect shown = native::WindowRect(m_window);
    if (shown.Width() != rect.Width() || shown.Height() != rect.Height()) native::MoveWindow(m_window, NativeRectOf(rect));
  }
  --m_nPlacing;
  AfterInput();
}

void CWin32DialogView::OnControlCommand(NativeWindow control, int code) {
  if (m_bClosing) return;
  for (const auto& view : m_views) {
    if (view->Window() == control) {
      view->OnNativeCommand(code);
      return;
    }
  }
}

void CWin32DialogView::OnCloseBox() {
  CDialog* model = Model();
  if (m_bClosing || model == nullptr) return;
  AfxUserCloseWindow(*model);
  AfterInput();
}

bool CWin32DialogView::OnControlColours(NativeWindow control, std::uint32_t& text, std::uint32_t& background,
                                        bool& transparent) {
  for (const auto& view : m_views) {
    if (view->Window() == control) return view->Colours(text, background, transparent);
  }
  return false;
}

void CWin32DialogView::FocusFirstTabStop() {
  CDialog* model = Model();
  CWnd* first = model != nullptr ? model->GetNextDlgTabItem(nullptr) : nullptr;
  CWin32ControlView* view = first != nullptr ? FindView(first->m_hWnd) : nullptr;
  native::SetFocus(view != nullptr && view->Window() != nullptr ? view->Window() : m_window);
}

void CWin32DialogView::MoveFocusFrom(CWin32ControlView* from, bool forward) {
  CDialog* model = Model();
  if (model == nullptr) return;
  CWnd* next = model->GetNextDlgTabItem(from != nullptr ? from->Model() : nullptr, forward ? FALSE : TRUE);
  if (CWin32ControlView* view = next != nullptr ? FindView(next->m_hWnd) : nullptr; view != nullptr && view->Window() != nullptr) {
    native::SetFocus(view->Window());
  }
}

bool CWin32DialogView::PreTranslateKey(NativeWindow focus, unsigned vk, bool shift, bool control, bool alt) {
  if (m_bClosing) return false;
  CWin32ControlView* view = FindViewOfWindow(focus);
  auto* grid = dynamic_cast<CWin32GridView*>(view);
  if (vk == kKeyTab && !control && !alt) {
    // The template's tab stops in its order. Leaving the grid commits what was typed there; a
    // value the model refuses keeps the keyboard.
    if (grid != nullptr && !grid->CommitEdits()) {
      grid->FocusTyping();
      return true;
    }
    MoveFocusFrom(view, !shift);
    return true;
  }
  if ((vk == kKeyUp || vk == kKeyDown || vk == kKeyLeft || vk == kKeyRight) && !control && !alt && !shift) {
    // On a push button the arrows would move the keyboard to whatever lies that way (a radio
    // button, which would then be checked); they stay on the button.
    auto* button = dynamic_cast<CWin32ButtonView*>(view);
    return button != nullptr && button->GetKind() == CWin32ButtonView::Kind::Push;
  }
  if ((vk != kKeyReturn && vk != kKeyEscape) || control || alt || shift) return false;
  if (grid != nullptr && grid->WantsDialogKey(vk)) return false;  // the grid commits or reverts its typing
  if (grid != nullptr) native::GridCancelEdit(grid->Window());    // an untouched value: the dialog's key
  if (auto* button = dynamic_cast<CWin32ButtonView*>(view);
      vk == kKeyReturn && button != nullptr && button->GetKind() == CWin32ButtonView::Kind::Push && focus == button->Window()) {
    button->OnNativeCommand(0);  // Enter on a focused push button presses that button
    return true;
  }
  if (!CommitEdits()) return true;
  MSG msg;
  msg.hwnd = view != nullptr ? view->Handle() : m_hwnd;
  if (CWnd::FromHandle(msg.hwnd) == nullptr) msg.hwnd = m_hwnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = vk == kKeyReturn ? VK_RETURN : VK_ESCAPE;
  // Enter presses the default button and Escape cancels (the dialog's PreTranslateMessage).
  AfxPreTranslateInput(msg);
  AfterInput();
  return true;
}

void CWin32DialogView::RequestFlush(CWin32ControlView& view) {
  m_flushRequests.push_back(view.Handle());
  m_backend.ScheduleSettle();
}

void CWin32DialogView::Settle() {
  if (m_bClosing || m_window == nullptr) return;
  CDialog* model = Model();
  if (model == nullptr) return;
  AfxDispatchPaints(*model);
  model = Model();
  if (model == nullptr) return;
  model->QueryControlColors();
  std::vector<HWND> requests;
  requests.swap(m_flushRequests);
  for (HWND hwnd : requests) {
    CWin32ControlView* view = FindView(hwnd);
    if (view == nullptr) continue;
    view->m_bFlushRequested = false;
    view->Flush();
  }
}

bool CWin32DialogView::CommitEdits() {
  CWin32ControlView* refused = nullptr;
  for (const auto& view : m_views) {
    if (!view->CommitEdits() && refused == nullptr) refused = view.get();
  }
  if (refused == nullptr) return true;
  refused->FocusTyping();
  return false;
}

void CWin32DialogView::SyncChecks() {
  for (const auto& view : m_views) {
    auto* button = dynamic_cast<CWin32ButtonView*>(view.get());
    CWnd* model = view->Model();
    if (button != nullptr && model != nullptr) button->SyncCheck(*model);
  }
}

void CWin32DialogView::AfterInput() { m_backend.ScheduleSettle(); }

}  // namespace afxwin32
