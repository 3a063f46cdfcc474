#include "afxwx/afxwxdialogview.h"

#include <gtk/gtk.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "afx/afxinput.h"
#include "afx/afxtooltip.h"
#include "afx/afxtree.h"
#include "toolkitpro/PropertyGrid.h"
#include "afxwx/afxwxbackendimpl.h"
#include "afxwx/afxwxcontrols.h"
#include "afxwx/afxwxforeignowner.h"
#include "afxwx/afxwxgridview.h"
#include "afxwx/afxwxresources.h"
#include "afxwx/afxwxtreeview.h"

namespace afxwx {

namespace {

// The frame of the control that has the keyboard: the same orange as the buttons' (the dialog
// CSS of afxwxbackend.cpp), which nothing else in the dialogs is drawn in.
const wxColour kFocusFrame(0xe6, 0x61, 0x00);
constexpr int kFocusFrameWidth = 2;  // pixels

// Window class names compare without regard to case, as on the platform, so "BUTTON" and "Button"
// find the same view.
bool ClassIs(const CWnd& model, const char* name) {
  return strcasecmp(model.GetWindowClassName().GetString(), name) == 0;
}

long DialogStyle(DWORD style) {
  long result = 0;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. Testing for the whole value keeps
  // a dialog with just a border from getting a title bar.
  if ((style & WS_CAPTION) == WS_CAPTION) result |= wxCAPTION;
  if ((style & WS_SYSMENU) != 0) result |= wxSYSTEM_MENU | wxCLOSE_BOX;
  if ((style & WS_THICKFRAME) != 0) result |= wxRESIZE_BORDER;
  return result;
}

}  // namespace

CWxDialogView::CWxDialogView(CWxBackendImpl& backend, CDialog& model, wxWindow* parent)
    : m_backend(backend), m_hwnd(model.m_hWnd), m_parent(parent), m_font(MakeTemplateFont(model.GetDialogFont())) {}

CWxDialogView::~CWxDialogView() {
  m_bClosing = true;
  ReleaseForeignOwner();
  for (const auto& view : m_views) view->ClosePopups();
  // The windows go first, while the views their handlers name still exist.
  delete m_window;
  m_window = nullptr;
  m_byHandle.clear();
  m_views.clear();
}

// Null once the window is gone or when the handle now belongs to something other than a dialog, so
// callers check it each time.
CDialog* CWxDialogView::Model() const { return dynamic_cast<CDialog*>(CWnd::FromHandle(m_hwnd)); }

void CWxDialogView::Build() {
  CDialog* model = Model();
  if (model == nullptr || m_window != nullptr) return;
  m_window = new wxDialog(m_parent, wxID_ANY, ToWx(model->GetWindowTextRef()), wxDefaultPosition, wxDefaultSize,
                          DialogStyle(model->GetStyle()));
  // Enter, Escape and the close box go to the model (OnCharHook, OnClose), not the toolkit's rules.
  m_window->SetEscapeId(wxID_NONE);
  m_window->SetAffirmativeId(wxID_NONE);
  m_window->SetFont(m_font);
  if (GtkWidget* widget = m_window->GetHandle()) gtk_style_context_add_class(gtk_widget_get_style_context(widget), "vdv-dialog");
  CRect client;
  model->GetClientRect(&client);
  m_window->SetClientSize(client.Width(), client.Height());
  // A sizing border lets the user make the dialog larger, never smaller than its template.
  if ((model->GetStyle() & WS_THICKFRAME) != 0) {
    const CSize least = model->GetTemplateClientSize();
    m_window->SetMinClientSize(wxSize(least.cx, least.cy));
  }
  PlaceWindow(*model);

  for (CWnd* child : model->GetChildWindows()) CreateView(*child);
  // The colours the dialog gives its controls are there from the first paint.
  model->QueryControlColors();
  for (const auto& view : m_views) {
    if (CWnd* control = view->Model()) view->SyncAll(*control);
  }
  SyncDialog(*model, WindowChange::Icon);

  m_window->Bind(wxEVT_CHAR_HOOK, &CWxDialogView::OnCharHook, this);
  m_window->Bind(wxEVT_CLOSE_WINDOW, &CWxDialogView::OnClose, this);
  m_window->Bind(wxEVT_MOVE, &CWxDialogView::OnMove, this);
  m_window->Bind(wxEVT_SIZE, &CWxDialogView::OnSize, this);
  m_window->Bind(wxEVT_CHILD_FOCUS, &CWxDialogView::OnChildFocus, this);
  m_window->Bind(wxEVT_PAINT, &CWxDialogView::OnPaint, this);

}

void CWxDialogView::SetForeignOwner(UINT_PTR windowId) {
  GtkWidget* widget = m_window != nullptr ? m_window->GetHandle() : nullptr;
  if (widget == nullptr || windowId == 0) return;
  ReleaseForeignOwner();
  m_foreignOwner = MakeTransientForForeignWindow(widget, static_cast<unsigned long>(windowId));
  if (m_foreignOwner == nullptr)
    std::fprintf(stderr, "VODiduvor: the parent window 0x%lx is not a window of the display; the dialog opens on its own\n",
                 static_cast<unsigned long>(windowId));
}

void CWxDialogView::ReleaseForeignOwner() {
  if (m_foreignOwner == nullptr) return;
  g_object_unref(m_foreignOwner);
  m_foreignOwner = nullptr;
}

void CWxDialogView::CreateView(CWnd& control) {
  // One view per handle: a control announced twice keeps the view it has.
  if (control.m_hWnd == nullptr || m_byHandle.count(control.m_hWnd) != 0) return;
  std::unique_ptr<CWxControlView> view;
  if (ClassIs(control, "Button")) {
    view = std::make_unique<CWxButtonView>(*this, control, m_window);
  } else if (ClassIs(control, "Static")) {
    view = std::make_unique<CWxStaticView>(*this, control, m_window);
  } else if (ClassIs(control, CTreeCtrl::kClassName)) {
    view = std::make_unique<CWxTreeView>(*this, control, m_window);
  } else if (ClassIs(control, CPropertyGrid::kClassName)) {
    view = std::make_unique<CWxGridView>(*this, control, m_window);
  } else if (ClassIs(control, CToolTipCtrl::kClassName)) {
    view = std::make_unique<CWxToolTipView>(*this, control);
  } else {
    view = std::make_unique<CWxBlankView>(*this, control, m_window);
  }
  // m_views owns the view and keeps the order; the map holds a plain pointer for quick lookup.
  // Both must change together, as they do here and in RemoveView.
  m_byHandle[control.m_hWnd] = view.get();
  m_views.push_back(std::move(view));
}

void CWxDialogView::RemoveView(HWND hwnd) {
  auto found = std::find_if(m_views.begin(), m_views.end(), [hwnd](const auto& view) { return view->Handle() == hwnd; });
  if (found == m_views.end()) return;
  // The window goes before its view, because the window's handlers may be bound to the view.
  if (wxWindow* window = (*found)->Window()) window->Destroy();
  m_byHandle.erase(hwnd);
  m_views.erase(found);
}

CWxControlView* CWxDialogView::FindView(HWND hwnd) const {
  auto found = m_byHandle.find(hwnd);
  return found == m_byHandle.end() ? nullptr : found->second;
}

CWxControlView* CWxDialogView::FindViewOfWindow(const wxWindow* window) const {
  // Climbs from an inner toolkit window, such as an editor inside the grid, to the window a view
  // owns. The dialog window itself belongs to no view and gives null.
  for (const wxWindow* w = window; w != nullptr && w != m_window; w = w->GetParent()) {
    for (const auto& view : m_views) {
      if (view->Window() == w) return view.get();
    }
  }
  return nullptr;
}

void CWxDialogView::RunModal() {
  CDialog* model = Model();
  // A model that has ended before its loop starts is not shown at all.
  if (model == nullptr || model->IsEnded() || m_window == nullptr) return;
  m_bRunning = true;
  // Once the loop runs and the window is shown; the toolkit would choose a control of its own.
  m_window->CallAfter([this] {
    if (!m_bClosing && m_bRunning) FocusFirstTabStop();
  });
  // Returns when EndModal was called. The return value is not used, since the result is kept by
  // the model.
  m_window->ShowModal();
  m_bRunning = false;
}

void CWxDialogView::EndModal() {
  m_bEndPending = false;
  // The check makes a call harmless when the loop has not started or has already ended.
  if (m_window != nullptr && m_window->IsModal()) m_window->EndModal(wxID_CANCEL);  // the model keeps the result
}

void CWxDialogView::OnModelChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  if (m_bClosing || m_window == nullptr) return;
  if (window.m_hWnd == m_hwnd) {
    if (auto* dialog = dynamic_cast<CDialog*>(&window)) SyncDialog(*dialog, change);
    return;
  }
  HWND hwnd = window.m_hWnd;
  CWxControlView* view = FindView(hwnd);
  switch (change) {
    case WindowChange::Created:
      // Direct children of the dialog get a view; a window nested deeper inside a control does
      // not.
      if (view == nullptr && window.GetParent() != nullptr && window.GetParent()->m_hWnd == m_hwnd) {
        CreateView(window);
        if (CWxControlView* made = FindView(hwnd)) made->SyncAll(window);
        // The new control has not been asked for its colours yet; the idle work does that in
        // Settle.
        m_backend.ScheduleSettle();
      }
      return;
    case WindowChange::Destroyed:
      if (view != nullptr) RemoveView(hwnd);
      return;
    case WindowChange::Attached:
      // Another C++ object may now stand behind the handle, so the whole view is read again.
      if (view != nullptr) view->SyncAll(window);
      return;
    default:
      if (view != nullptr) view->OnModelChanged(window, change, item);
      return;
  }
}

void CWxDialogView::SyncDialog(CDialog& model, WindowChange change) {
  switch (change) {
    case WindowChange::Text: m_window->SetTitle(ToWx(model.GetWindowTextRef())); break;
    case WindowChange::Icon: {
      wxIconBundle icons;
      // Small and large icons are gathered in one bundle, and the window manager picks the size it
      // needs. With no icon at all, the window keeps what it had.
      for (BOOL big : {FALSE, TRUE}) {
        if (HICON icon = model.GetIcon(big)) {
          wxIconBundle bundle = IconBundle(icon);
          for (size_t i = 0; i < bundle.GetIconCount(); ++i) icons.AddIcon(bundle.GetIconByIndex(i));
        }
      }
      if (!icons.IsEmpty()) m_window->SetIcons(icons);
      break;
    }
    case WindowChange::Position: PlaceWindow(model); break;
    case WindowChange::Enabled: m_window->Enable(model.IsWindowEnabled() != FALSE); break;
    case WindowChange::Repaint: m_window->Refresh(); break;
    default: break;
  }
}

void CWxDialogView::PlaceWindow(CDialog& model) {
  // While OnMove passes a user's move to the model, the model announces a new position that leads
  // back here. The counter stops that, so the window is not moved again under the user's hand.
  if (m_nPlacing > 0) return;
  ++m_nPlacing;
  CRect rect;
  model.GetWindowRect(&rect);  // screen coordinates, with the frame the model allows for
  m_window->Move(rect.left, rect.top);
  --m_nPlacing;
}

void CWxDialogView::OnMove(wxMoveEvent& event) {
  event.Skip();
  if (m_bClosing || m_nPlacing > 0) return;
  CDialog* model = Model();
  if (model == nullptr) return;
  // The user (or the window manager) moved the window: the model follows, so dialogs opened from
  // it are centred over where it is.
  wxPoint position = m_window->GetPosition();
  const CRect& rect = model->GetModelRect();
  ++m_nPlacing;
  // The position comes from the toolkit window but the size stays the model's own.
  model->MoveWindow(position.x, position.y, rect.Width(), rect.Height(), FALSE);
  --m_nPlacing;
}

void CWxDialogView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (m_bClosing || m_nPlacing > 0) return;
  CDialog* model = Model();
  if (model == nullptr || (model->GetStyle() & WS_THICKFRAME) == 0) return;
  // The user (or the window manager) resized the window: the model takes the new client size and
  // places its controls (WM_SIZE); their views follow.
  const wxSize size = m_window->GetClientSize();
  CRect client;
  model->GetClientRect(&client);
  if (size.x == client.Width() && size.y == client.Height()) return;
  ++m_nPlacing;
  AfxUserResizeWindow(*model, size.x, size.y);
  --m_nPlacing;
  AfterInput();
}

void CWxDialogView::FocusFirstTabStop() {
  CDialog* model = Model();
  CWnd* first = model != nullptr ? model->GetNextDlgTabItem(nullptr) : nullptr;
  CWxControlView* view = first != nullptr ? FindView(first->m_hWnd) : nullptr;
  if (view != nullptr && view->Window() != nullptr) view->Window()->SetFocus();
}

void CWxDialogView::MoveFocusFrom(CWxControlView* from, bool forward) {
  CDialog* model = Model();
  if (model == nullptr) return;
  // The template's tab stops in its order, as the model walks them.
  CWnd* next = model->GetNextDlgTabItem(from != nullptr ? from->Model() : nullptr, forward ? FALSE : TRUE);
  CWxControlView* view = next != nullptr ? FindView(next->m_hWnd) : nullptr;
  if (view != nullptr && view->Window() != nullptr) view->Window()->SetFocusFromKbd();
}

void CWxDialogView::OnCharHook(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (key == WXK_TAB && !m_bClosing && !event.ControlDown() && !event.AltDown()) {
    // The template's tab stops in its order, not the toolkit's (which also stops at radio buttons
    // and keeps Tab inside the grid). Leaving the grid commits what was typed there; a value the
    // model refuses keeps the keyboard, as Enter there does.
    // From now on the window shows which control has the keyboard, as the platform does once the
    // keyboard is used to move around.
    if (GtkWidget* widget = m_window->GetHandle(); widget != nullptr && GTK_IS_WINDOW(widget))
      gtk_window_set_focus_visible(GTK_WINDOW(widget), TRUE);
    CWxControlView* view = FindViewOfWindow(wxWindow::FindFocus());
    if (auto* grid = dynamic_cast<CWxGridView*>(view); grid != nullptr && !grid->CommitEdits()) {
      grid->FocusTyping();
      return;
    }
    MoveFocusFrom(view, !event.ShiftDown());
    return;
  }
  if ((key == WXK_UP || key == WXK_DOWN || key == WXK_LEFT || key == WXK_RIGHT) && !m_bClosing && !event.HasAnyModifiers()) {
    // On a push button the arrows would move the keyboard to whatever control lies that way (a
    // radio button, which the toolkit then checks); they stay on the button.
    auto* button = dynamic_cast<CWxButtonView*>(FindViewOfWindow(wxWindow::FindFocus()));
    if (button != nullptr && button->GetKind() == CWxButtonView::Kind::Push) return;
    event.Skip();
    return;
  }
  bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
  bool escape = key == WXK_ESCAPE;
  if (m_bClosing || (!enter && !escape) || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  wxWindow* focus = wxWindow::FindFocus();
  CWxControlView* view = FindViewOfWindow(focus);
  if (auto* grid = dynamic_cast<CWxGridView*>(view); grid != nullptr && grid->WantsDialogKey(key, focus)) {
    event.Skip();  // the grid commits or reverts what is being typed
    return;
  }
  if (auto* button = dynamic_cast<CWxButtonView*>(view);
      enter && button != nullptr && button->GetKind() == CWxButtonView::Kind::Push && focus == button->Window()) {
    event.Skip();  // Enter on a focused push button presses that button (the toolkit's activation)
    return;
  }
  MSG msg;
  msg.hwnd = view != nullptr ? view->Handle() : m_hwnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = enter ? VK_RETURN : VK_ESCAPE;
  if (CWnd::FromHandle(msg.hwnd) == nullptr) msg.hwnd = m_hwnd;
  // Enter presses the default button and Escape cancels (the dialog's PreTranslateMessage).
  if (!AfxPreTranslateInput(msg)) event.Skip();
  AfterInput();
}

void CWxDialogView::OnClose(wxCloseEvent& event) {
  CDialog* model = Model();
  // The toolkit must not close the window by itself. The model decides, and if it ends, its
  // announcement leads to EndModal.
  if (event.CanVeto()) event.Veto();
  if (m_bClosing || model == nullptr) return;
  // This close cannot be refused, so the model is ended as cancelled without going through the
  // user's close command.
  if (!event.CanVeto()) {
    model->EndDialog(IDCANCEL);
    return;
  }
  AfxUserCloseWindow(*model);
  AfterInput();
}

void CWxDialogView::OnPaint(wxPaintEvent&) {
  m_bPainted = true;
  wxPaintDC dc(m_window);
  if (m_pFramed == nullptr || m_bClosing) return;
  // Two pixels just outside the control, where the template leaves room around a tree or a grid.
  wxRect rect(m_pFramed->GetPosition(), m_pFramed->GetSize());
  rect.Inflate(kFocusFrameWidth);
  dc.SetPen(wxPen(kFocusFrame, kFocusFrameWidth));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(rect.x + kFocusFrameWidth / 2, rect.y + kFocusFrameWidth / 2, rect.width - kFocusFrameWidth + 1,
                   rect.height - kFocusFrameWidth + 1);
}

void CWxDialogView::FrameFocusedView(wxWindow* focus) {
  CWxControlView* view = FindViewOfWindow(focus);
  wxWindow* framed = nullptr;
  if (dynamic_cast<CWxTreeView*>(view) != nullptr || dynamic_cast<CWxGridView*>(view) != nullptr) framed = view->Window();
  if (framed == m_pFramed) return;
  for (wxWindow* window : {m_pFramed, framed}) {
    if (window == nullptr) continue;
    wxRect rect(window->GetPosition(), window->GetSize());
    m_window->RefreshRect(rect.Inflate(kFocusFrameWidth + 1));
  }
  m_pFramed = framed;
}

void CWxDialogView::OnChildFocus(wxChildFocusEvent& event) {
  event.Skip();
  if (m_bClosing) return;
  FrameFocusedView(event.GetWindow());
  // Leaving the grid commits what was typed there, as leaving its row does.
  wxWindow* focus = event.GetWindow();
  for (const auto& view : m_views) {
    auto* grid = dynamic_cast<CWxGridView*>(view.get());
    if (grid == nullptr) continue;
    if (FindViewOfWindow(focus) != grid) grid->CommitEdits();
  }
}

void CWxDialogView::RequestFlush(CWxControlView& view) {
  // The handle is stored, not the view, since the view can be removed before the idle work comes
  // round.
  m_flushRequests.push_back(view.Handle());
  m_backend.ScheduleSettle();
}

// Runs the deferred work in order: paints, then colours, then the views' own flushes.
void CWxDialogView::Settle() {
  if (m_bClosing || m_window == nullptr) return;
  CDialog* model = Model();
  if (model == nullptr) return;
  AfxDispatchPaints(*model);
  // Paint handlers are the dialog's code and may close it, so the model is looked up again before
  // use.
  model = Model();
  if (model == nullptr) return;
  model->QueryControlColors();
  std::vector<HWND> requests;
  // Taking the list out first lets Flush queue new requests without disturbing this loop; they
  // wait for the next round.
  requests.swap(m_flushRequests);
  for (HWND hwnd : requests) {
    CWxControlView* view = FindView(hwnd);
    if (view == nullptr) continue;
    view->m_bFlushRequested = false;
    view->Flush();
  }
}

bool CWxDialogView::CommitEdits() {
  CWxControlView* refused = nullptr;
  for (const auto& view : m_views) {
    if (!view->CommitEdits() && refused == nullptr) refused = view.get();
  }
  if (refused == nullptr) return true;
  refused->FocusTyping();
  return false;
}

// Input may have posted messages or changed what the dialog would colour, so idle work is asked
// for after each input.
void CWxDialogView::AfterInput() { m_backend.ScheduleSettle(); }

}  // namespace afxwx
