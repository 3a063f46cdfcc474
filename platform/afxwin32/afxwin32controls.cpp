// Views of the standard controls: buttons of every kind, static controls, tool tips and a blank
// stand-in for window classes this backend does not draw.

#include "afx/afxctrls.h"
#include "afx/afxgdi.h"
#include "afx/afxinput.h"
#include "afx/afxtooltip.h"
#include "afxwin32/afxwin32views.h"
#include "toolkitpro/IconPushButton.h"

namespace afxwin32 {

// ---------------------------------------------------------------------------------------------
// CWin32ControlView

CWin32ControlView::~CWin32ControlView() { native::DestroyWindow(m_window); }

void CWin32ControlView::SyncAll(CWnd& model) {
  SyncGeometry(model);
  SyncState(model);
}

void CWin32ControlView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  (void)item;
  switch (change) {
    case WindowChange::Position: SyncGeometry(model); break;
    case WindowChange::Enabled:
    case WindowChange::Visible: SyncState(model); break;
    case WindowChange::Colors:
    case WindowChange::Repaint:
      if (m_window != nullptr) native::Redraw(m_window);
      break;
    case WindowChange::Text:
      if (m_window != nullptr) native::SetText(m_window, Utf8Of(model.GetWindowTextRef()));
      break;
    default: break;
  }
}

void CWin32ControlView::SyncGeometry(CWnd& model) {
  if (m_window == nullptr) return;
  native::MoveWindow(m_window, NativeRectOf(model.GetModelRect()));  // the dialog's client coordinates
}

void CWin32ControlView::SyncState(CWnd& model) {
  if (m_window == nullptr) return;
  native::SetEnabled(m_window, model.IsWindowEnabled() != FALSE);
  native::SetVisible(m_window, (model.GetStyle() & WS_VISIBLE) != 0);
}

void CWin32ControlView::RequestFlush() {
  if (m_bFlushRequested) return;
  m_bFlushRequested = true;
  m_owner.RequestFlush(*this);
}

bool CWin32ControlView::Colours(std::uint32_t& text, std::uint32_t& background, bool& transparent) const {
  CWnd* model = Model();
  if (model == nullptr) return false;
  const CtlColors& colours = model->GetCtlColors();
  const bool ownBrush = colours.brush != nullptr && colours.brush != GetSysColorBrush(COLOR_BTNFACE);
  if (!colours.text && !ownBrush && !(colours.backgroundMode == OPAQUE && colours.background)) return false;
  text = colours.text ? *colours.text : RGB(0, 0, 0);
  transparent = colours.backgroundMode == TRANSPARENT;
  background = native::kDialogFace;
  if (colours.backgroundMode == OPAQUE && colours.background) background = *colours.background;
  if (ownBrush) {
    if (std::optional<COLORREF> colour = AfxGetBrushColor(colours.brush)) background = *colour;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Buttons

CWin32ButtonView::CWin32ButtonView(CWin32DialogView& owner, CWnd& model) : CWin32ControlView(owner, model.m_hWnd) {
  switch (model.GetStyle() & BS_TYPEMASK) {
    case BS_GROUPBOX: m_kind = Kind::GroupBox; break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: m_kind = Kind::Radio; break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: m_kind = Kind::CheckBox; break;
    default: m_kind = Kind::Push; break;
  }
  DWORD style = model.GetStyle();
  // The model checks and unchecks; the native buttons show what it decided.
  if ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) style = (style & ~BS_TYPEMASK) | BS_RADIOBUTTON;
  if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) style = (style & ~BS_TYPEMASK) | BS_CHECKBOX;
  if ((style & BS_TYPEMASK) == BS_AUTO3STATE) style = (style & ~BS_TYPEMASK) | BS_3STATE;
  m_window = native::CreateControl(owner.Window(), "Button", Utf8Of(model.GetWindowTextRef()), style & ~WS_VISIBLE,
                                   model.GetExStyle(), model.GetDlgCtrlID(), NativeRectOf(model.GetModelRect()));
}

void CWin32ButtonView::SyncAll(CWnd& model) {
  if (m_window != nullptr) native::SetText(m_window, Utf8Of(model.GetWindowTextRef()));
  SyncCheck(model);
  SyncImage(model);
  CWin32ControlView::SyncAll(model);
}

void CWin32ButtonView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  switch (change) {
    case WindowChange::Check: SyncCheck(model); break;
    case WindowChange::Icon: SyncImage(model); break;
    case WindowChange::Style: SyncState(model); break;
    default: CWin32ControlView::OnModelChanged(model, change, item); break;
  }
}

void CWin32ButtonView::SyncCheck(CWnd& model) {
  if (m_window == nullptr || (m_kind != Kind::Radio && m_kind != Kind::CheckBox)) return;
  native::SetCheck(m_window, model.GetButtonCheck());
}

void CWin32ButtonView::SyncImage(CWnd& model) {
  if (m_window == nullptr || m_kind != Kind::Push) return;
  auto* button = dynamic_cast<CButton*>(&model);
  HICON icon = button != nullptr ? button->GetIcon() : nullptr;
  int size = 16;  // pixels
  if (auto* iconButton = dynamic_cast<CIconPushButton*>(&model)) {
    const CSize asked = iconButton->GetIconSize();
    if (asked.cx > 0) size = asked.cx;
  }
  native::SetButtonIcon(m_window, icon != nullptr ? Owner().Backend().Icon(icon, size) : nullptr);
}

void CWin32ButtonView::OnNativeCommand(int code) {
  (void)code;  // BN_CLICKED, or Enter on the focused button
  CWin32DialogView& owner = Owner();
  if (owner.IsClosing() || m_kind == Kind::GroupBox) return;
  CWnd* model = Model();
  if (model == nullptr) return;
  const HWND hwnd = Handle();
  // Past a typed value the model refused only Cancel acts (it stores nothing): any other button
  // would act on the value from before the typing, as if the typed one had been taken.
  const bool typingTaken = owner.CommitEdits();
  model = CWnd::FromHandle(hwnd);
  if (model != nullptr && (typingTaken || model->GetDlgCtrlID() == IDCANCEL)) AfxUserClick(*model);
  // The buttons show what the model decided, also when it refused the click. The dialog may be
  // gone by now (a click that ended it).
  if (!owner.IsEnded()) owner.SyncChecks();
  owner.AfterInput();
}

// ---------------------------------------------------------------------------------------------
// Statics

CWin32StaticView::CWin32StaticView(CWin32DialogView& owner, CWnd& model) : CWin32ControlView(owner, model.m_hWnd) {
  m_window = native::CreateControl(owner.Window(), "Static", Utf8Of(model.GetWindowTextRef()),
                                   model.GetStyle() & ~WS_VISIBLE, model.GetExStyle(), model.GetDlgCtrlID(),
                                   NativeRectOf(model.GetModelRect()));
}

void CWin32StaticView::SyncAll(CWnd& model) {
  if (m_window != nullptr) native::SetText(m_window, Utf8Of(model.GetWindowTextRef()));
  CWin32ControlView::SyncAll(model);
}

void CWin32StaticView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  CWin32ControlView::OnModelChanged(model, change, item);
}

CWin32BlankView::CWin32BlankView(CWin32DialogView& owner, CWnd& model) : CWin32ControlView(owner, model.m_hWnd) {
  m_window = native::CreateControl(owner.Window(), "Static", "", (model.GetStyle() & ~WS_VISIBLE & 0xFFFF0000u),
                                   model.GetExStyle(), model.GetDlgCtrlID(), NativeRectOf(model.GetModelRect()));
}

// ---------------------------------------------------------------------------------------------
// Tool tips

CWin32ToolTipView::CWin32ToolTipView(CWin32DialogView& owner, CWnd& model) : CWin32ControlView(owner, model.m_hWnd) {}

void CWin32ToolTipView::SyncAll(CWnd& model) {
  (void)model;
  RequestFlush();  // once every control has its window
}

void CWin32ToolTipView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  (void)model;
  (void)item;
  if (change == WindowChange::Items || change == WindowChange::Style || change == WindowChange::Enabled) RequestFlush();
}

void CWin32ToolTipView::Flush() {
  auto* tips = dynamic_cast<CToolTipCtrl*>(Model());
  if (tips == nullptr) return;
  NativeWindow control = Owner().ToolTips();
  native::SetToolTipTimes(control, tips->GetDelayTime(TTDT_INITIAL), tips->GetDelayTime(TTDT_AUTOPOP),
                          tips->GetDelayTime(TTDT_RESHOW), tips->GetMaxTipWidth());
  for (const ToolTipTool& tool : tips->GetTools()) {
    CWin32ControlView* view = Owner().FindView(tool.hwndTool);
    if (view == nullptr || view->Window() == nullptr) continue;
    native::SetToolTip(control, view->Window(), Utf8Of(tool.text));
  }
  native::ActivateToolTips(control, tips->IsActive());
}

}  // namespace afxwin32
