#include "afxwx/afxwxbackend.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/module.h>

#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "afx/afxdlg.h"
#include "afx/afxinput.h"
#include "afx/afxmodule.h"
#include "afxwx/afxwxbackendimpl.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxmessagebox.h"
#include "afxwx/afxwxresources.h"
#include "os/Display.h"

namespace afxwx {

namespace {

// The toolkit's application object: the host program has none of its own.
class CWxBackendApp final : public wxApp {
 public:
  bool OnInit() override { return true; }  // no command line of the toolkit's own
};

// Controls of the platform's sizes (a 14-unit button, an 18 by 16 icon button) are smaller than
// the theme's paddings allow; inside our dialogs the paddings shrink so text and icons fit. The
// button that has the keyboard is framed in the focus colour (the dialog view frames a focused
// tree or grid in the same colour, kFocusFrame).
const char kDialogCss[] = R"css(
.vdv-dialog button { padding: 0px 3px; min-height: 0px; min-width: 0px; }
.vdv-dialog radiobutton, .vdv-dialog checkbutton { padding: 0px; min-height: 0px; }
.vdv-dialog radiobutton radio, .vdv-dialog checkbutton check { margin: 0px 4px 0px 0px; }
.vdv-dialog button:focus { outline: 2px solid #e66100; outline-offset: -2px; transition: none; }
)css";

void InstallDialogCss() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kDialogCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Toolkit assertions are written to standard error; a dialog asking what to do would block a
// program driven without a person.
void WriteAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  std::fprintf(stderr, "wx assertion: %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
               static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
               static_cast<const char*>(msg.utf8_str()));
}

// A host that is a wxWidgets program started the toolkit before this library was loaded, so the
// toolkit modules of the libraries loaded with it (the property grid's globals) were never
// initialized. They are initialized here, once, as the toolkit does at its start; they stay for
// the life of the process.
class LateModules : public wxModule {
 public:
  static void Initialize() {
    std::vector<const wxClassInfo*> known;
    for (wxModule* module : ms_modules) known.push_back(module->GetClassInfo());
    for (auto it = wxClassInfo::begin_classinfo(); it != wxClassInfo::end_classinfo(); ++it) {
      const wxClassInfo* info = *it;
      if (!info->IsKindOf(wxCLASSINFO(wxModule)) || info == wxCLASSINFO(wxModule))
        continue;
      if (std::find(known.begin(), known.end(), info) != known.end()) continue;
      if (wxModule* module = wxDynamicCast(info->CreateObject(), wxModule); module != nullptr && !module->Init())
        delete module;
    }
  }
};

struct StartedToolkit {
  bool started = false;
  bool stopped = false;
  CWxWindowBackend* backend = nullptr;  // owned
};

StartedToolkit& Toolkit() {
  static StartedToolkit toolkit;
  return toolkit;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CWxBackendImpl

std::vector<CWxDialogView*> CWxBackendImpl::DialogViews() const {
  std::vector<CWxDialogView*> views;
  for (const ModalEntry& entry : m_modal) {
    if (entry.dialog != nullptr) views.push_back(entry.dialog);
  }
  return views;
}

CWxDialogView* CWxBackendImpl::FindDialogView(HWND dialog) const {
  for (const ModalEntry& entry : m_modal) {
    if (entry.dialog != nullptr && entry.dialog->Handle() == dialog) return entry.dialog;
  }
  return nullptr;
}

CWxDialogView* CWxBackendImpl::TopDialogView() const {
  for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it) {
    if (it->dialog != nullptr) return it->dialog;
  }
  return nullptr;
}

CWxMessageBox* CWxBackendImpl::TopMessageBox() const {
  for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it) {
    if (it->box != nullptr) return it->box;
  }
  return nullptr;
}

wxWindow* CWxBackendImpl::TopModalWindow() const {
  if (m_modal.empty()) return nullptr;
  const ModalEntry& top = m_modal.back();
  return top.box != nullptr ? static_cast<wxWindow*>(top.box->Window()) : top.dialog->Window();
}

void CWxBackendImpl::RunModalLoop(CDialog& dialog) {
  // The owner is the window on top: the dialog that opened this one (or a box, for a dialog opened
  // from a box's owner code), so the new window stays above it.
  wxWindow* parent = TopModalWindow();
  if (CWnd* owner = dialog.GetOwnerWindow()) {
    if (CWxDialogView* ownerView = FindDialogView(owner->m_hWnd)) parent = ownerView->Window();
  }
  auto view = std::make_unique<CWxDialogView>(*this, dialog, parent);
  m_modal.push_back({view.get(), nullptr});
  view->Build();
  // A dialog of no window of ours may be modal to one of the host's.
  if (parent == nullptr && dialog.GetNativeOwner() != 0) view->SetForeignOwner(dialog.GetNativeOwner());
  // The new views catch up with the model before the window is shown, so that its first paint
  // shows the dialog as OnInitDialog left it and no idle work of ours waits behind that paint
  // (the toolkit's own idle work would run first and the views would lag for a millisecond or
  // two). Posted messages wait for the loop, as they would on the platform.
  view->Settle();
  if (AfxHasPostedMessages()) ScheduleSettle();
  view->RunModal();
  m_modal.erase(std::find_if(m_modal.begin(), m_modal.end(),
                             [&view](const ModalEntry& entry) { return entry.dialog == view.get(); }));
  view.reset();
  EndPendingTop();
}

void CWxBackendImpl::EndModalLoop(CDialog& dialog) {
  CWxDialogView* view = FindDialogView(dialog.m_hWnd);
  if (view == nullptr) return;  // ended before its loop began: RunModal returns at once
  if (!m_modal.empty() && m_modal.back().dialog == view) {
    view->EndModal();
  } else {
    // A window above it is open; its loop ends when it is on top again.
    view->SetEndPending();
  }
}

void CWxBackendImpl::EndPendingTop() {
  if (m_modal.empty()) return;
  CWxDialogView* top = m_modal.back().dialog;
  if (top != nullptr && top->IsEndPending()) top->EndModal();
}

int CWxBackendImpl::ShowMessageBox(const MessageBoxRequest& request) {
  wxWindow* parent = TopModalWindow();
  CWxDialogView* owner = TopDialogView();
  wxFont font = owner != nullptr ? owner->Font() : MakeTemplateFont(DialogFont{9, "", 0, false, 0});
  CWxMessageBox box(parent, request, font);
  m_modal.push_back({nullptr, &box});
  // The dialogs behind show what their models hold now.
  ScheduleSettle();
  int answer = box.Run();
  m_modal.erase(std::find_if(m_modal.begin(), m_modal.end(), [&box](const ModalEntry& entry) { return entry.box == &box; }));

  m_boxes.push_back(MessageBoxRecord::Of(request, answer));
  EndPendingTop();
  return answer;
}

void CWxBackendImpl::WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  if (m_modal.empty()) return;  // no view yet: the view is built from the model when it opens
  if (CWxDialogView* view = FindDialogView(window.m_hWnd)) {
    view->OnModelChanged(window, change, item);
    return;
  }
  CWnd* top = window.GetTopLevelParent();
  if (top == nullptr || top == &window) return;
  if (CWxDialogView* view = FindDialogView(top->m_hWnd)) view->OnModelChanged(window, change, item);
}

void CWxBackendImpl::ScheduleSettle() {
  if (m_bSettleScheduled || wxTheApp == nullptr) return;
  m_bSettleScheduled = true;
  wxTheApp->CallAfter([this] { SettleNow(); });
}

void CWxBackendImpl::SettleNow() {
  m_bSettleScheduled = false;
  // Posted messages first (their handlers change the models), then paints, colours and the views.
  for (int round = 0; round < 100 && AfxHasPostedMessages(); ++round) AfxDispatchPostedMessages();
  for (CWxDialogView* view : DialogViews()) {
    // A handler run here may open or close dialogs; only views still open are settled.
    if (FindDialogView(view->Handle()) == view) view->Settle();
  }
  if (AfxHasPostedMessages()) ScheduleSettle();
}

CSize CWxBackendImpl::DialogBaseUnits(const DialogFont& font) const {
  auto key = std::make_tuple(std::string(font.typeface.GetString()), font.pointSize, font.weight, font.italic);
  auto found = m_baseUnits.find(key);
  if (found != m_baseUnits.end()) return found->second;
  wxSize units = MeasureDialogBaseUnits(MakeTemplateFont(font));
  CSize result(units.x, units.y);
  m_baseUnits[key] = result;
  return result;
}

CRect CWxBackendImpl::ScreenRect() const {
  wxRect area = wxDisplay(0u).GetClientArea();
  return CRect(area.GetLeft(), area.GetTop(), area.GetRight() + 1, area.GetBottom() + 1);
}

}  // namespace afxwx

// -----------------------------------------------------------------------------------------------
// CWxWindowBackend

CWxWindowBackend::CWxWindowBackend() : m_impl(std::make_unique<afxwx::CWxBackendImpl>()) {
  // The toolkit's debug messages (its own focus bookkeeping) are not the program's to show; its
  // warnings and errors still reach standard error.
  wxLog::SetLogLevel(wxLOG_Info);
}
CWxWindowBackend::~CWxWindowBackend() = default;

void CWxWindowBackend::RunModalLoop(CDialog& dialog) { m_impl->RunModalLoop(dialog); }
void CWxWindowBackend::EndModalLoop(CDialog& dialog) { m_impl->EndModalLoop(dialog); }
int CWxWindowBackend::ShowMessageBox(const MessageBoxRequest& request) { return m_impl->ShowMessageBox(request); }
void CWxWindowBackend::WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  m_impl->WindowChanged(window, change, item);
}
void CWxWindowBackend::MessagePosted() { m_impl->ScheduleSettle(); }
CSize CWxWindowBackend::DialogBaseUnits(const DialogFont& font) const { return m_impl->DialogBaseUnits(font); }
CRect CWxWindowBackend::ScreenRect() const { return m_impl->ScreenRect(); }
const std::vector<MessageBoxRecord>& CWxWindowBackend::MessageBoxes() const { return m_impl->MessageBoxes(); }
void CWxWindowBackend::ClearMessageBoxes() { m_impl->MessageBoxes().clear(); }

bool AfxWxDisplayConfigured() {
  std::string reason;
  return VdvOs::HasDisplay(reason);
}

CWxWindowBackend* AfxWxStartBackend(CString* error) {
  auto fail = [error](const char* reason) -> CWxWindowBackend* {
    if (error) *error = reason;
    return nullptr;
  };
  afxwx::StartedToolkit& toolkit = afxwx::Toolkit();
  if (toolkit.backend != nullptr) return toolkit.backend;
  if (toolkit.stopped) return fail("the window toolkit was closed and cannot be started again in this process");
  if (!AfxWxDisplayConfigured()) return fail("no display: DISPLAY is not set");
  const bool hostApp = wxTheApp != nullptr;
  if (hostApp) {
    afxwx::LateModules::Initialize();
  } else {
    wxApp::SetInstance(new afxwx::CWxBackendApp);
    // The windows carry the host program's name (their class on the desktop), not the module's.
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    if (!wxEntryStart(argc, argv)) return fail("no display: the window toolkit cannot open the display named by DISPLAY");
    toolkit.started = true;
    if (!wxTheApp->CallOnInit()) {
      wxEntryCleanup();
      toolkit.started = false;
      toolkit.stopped = true;
      return fail("the window toolkit did not start");
    }
  }
  // A host's own application keeps its assertion handler and its log.
  if (!hostApp) {
    wxSetAssertHandler(afxwx::WriteAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
  }
  wxInitAllImageHandlers();
  afxwx::InstallDialogCss();
  toolkit.backend = new CWxWindowBackend;
  return toolkit.backend;
}

CWxWindowBackend* AfxWxGetBackend() { return afxwx::Toolkit().backend; }

void AfxWxStopBackend() {
  afxwx::StartedToolkit& toolkit = afxwx::Toolkit();
  if (toolkit.backend == nullptr) return;
  if (&AfxGetWindowBackend() == toolkit.backend) AfxSetWindowBackend(nullptr);
  delete toolkit.backend;
  toolkit.backend = nullptr;
  if (toolkit.started) {
    wxEntryCleanup();
    toolkit.started = false;
  }
  toolkit.stopped = true;
}

CWindowBackend* AfxWxBackendStart(CString* error) { return AfxWxStartBackend(error); }
void AfxWxBackendStop() { AfxWxStopBackend(); }
