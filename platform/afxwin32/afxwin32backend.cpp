#include "afxwin32/afxwin32backend.h"

#include <algorithm>

#include "afx/afxdlg.h"
#include "afx/afxinput.h"
#include "afx/afxresource.h"
#include "afx/afxtrace.h"
#include "afxwin32/afxwin32views.h"

namespace afxwin32 {

namespace {

native::Font NativeFontOf(const DialogFont& font) {
  native::Font made;
  made.points = font.pointSize > 0 ? font.pointSize : 8;  // a template without FONT: 8 points
  made.face = Utf8Of(font.typeface);
  made.weight = font.weight > 0 ? font.weight : 400;
  made.italic = font.italic;
  made.charset = font.charset;
  return made;
}

}  // namespace

native::Font NativeDialogFont(const DialogFont& font) { return NativeFontOf(font); }

CWin32BackendImpl::~CWin32BackendImpl() {
  for (auto& [key, icon] : m_icons) native::DestroyIcon(icon);
}

CWin32DialogView* CWin32BackendImpl::FindDialogView(HWND dialog) const {
  for (CWin32DialogView* view : m_dialogs) {
    if (view->Handle() == dialog) return view;
  }
  return nullptr;
}

void CWin32BackendImpl::RunModalLoop(CDialog& dialog) {
  // The owner is the dialog on top (or the one that opened this one), so the new window stays
  // above it and it is disabled while this one runs.
  NativeWindow owner = nullptr;
  if (CWin32DialogView* top = TopDialogView()) owner = top->Window();
  if (CWnd* ownerModel = dialog.GetOwnerWindow()) {
    if (CWin32DialogView* ownerView = FindDialogView(ownerModel->m_hWnd)) owner = ownerView->Window();
  } else if (owner == nullptr && dialog.GetNativeOwner() != 0) {
    // A window of the host (an HWND it handed the entry point): the dialog is modal to it.
    owner = reinterpret_cast<NativeWindow>(dialog.GetNativeOwner());
    if (!native::IsWindowHandle(owner)) {
      AfxTraceFault("the parent window %p is not a window; the dialog opens on its own", owner);
      owner = nullptr;
    }
  }
  auto view = std::make_unique<CWin32DialogView>(*this, dialog, owner);
  m_dialogs.push_back(view.get());
  if (!view->Build()) {
    m_dialogs.pop_back();
    AfxTraceFault("the dialog %u cannot be shown: the system refused its window", dialog.GetTemplateId());
    dialog.EndDialog(IDCANCEL);
    return;
  }
  view->RunModal();
  m_dialogs.erase(std::find(m_dialogs.begin(), m_dialogs.end(), view.get()));
  view.reset();
  // An outer dialog may have ended while this one ran; its loop sees it when it wakes.
  if (!m_dialogs.empty()) native::WakeLoop();
}

void CWin32BackendImpl::EndModalLoop(CDialog& dialog) {
  if (CWin32DialogView* view = FindDialogView(dialog.m_hWnd)) view->EndModal();
}

int CWin32BackendImpl::ShowMessageBox(const MessageBoxRequest& request) {
  // The dialogs behind show what their models hold now.
  SettleNow();
  NativeWindow owner = nullptr;
  if (CWin32DialogView* top = TopDialogView()) owner = top->Window();
  m_pOpenBox = &request;
  int answer = native::ShowMessageBox(owner, Utf8Of(request.text), Utf8Of(request.caption), request.type);
  m_pOpenBox = nullptr;
  if (!request.Offers(answer)) answer = request.DefaultAnswer();  // a box closed by other means

  m_boxes.push_back(MessageBoxRecord::Of(request, answer));
  return answer;
}

NativeWindow CWin32BackendImpl::OpenMessageBox() const { return m_pOpenBox != nullptr ? native::OpenMessageBox() : nullptr; }

void CWin32BackendImpl::WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  if (m_dialogs.empty()) return;  // the views are built from the models when they open
  if (CWin32DialogView* view = FindDialogView(window.m_hWnd)) {
    view->OnModelChanged(window, change, item);
    return;
  }
  CWnd* top = window.GetTopLevelParent();
  if (top == nullptr || top == &window) return;
  if (CWin32DialogView* view = FindDialogView(top->m_hWnd)) view->OnModelChanged(window, change, item);
}

void CWin32BackendImpl::ScheduleSettle() {
  if (m_bSettleScheduled) return;
  m_bSettleScheduled = true;
  native::WakeLoop();
}

void CWin32BackendImpl::SettleNow() {
  m_bSettleScheduled = false;
  // Posted messages first (their handlers change the models), then paints, colours and views.
  for (int round = 0; round < 100 && AfxHasPostedMessages(); ++round) AfxDispatchPostedMessages();
  const std::vector<CWin32DialogView*> views = m_dialogs;
  for (CWin32DialogView* view : views) {
    // A handler run here may open or close dialogs; only views still open are settled.
    if (std::find(m_dialogs.begin(), m_dialogs.end(), view) != m_dialogs.end()) view->Settle();
  }
  if (AfxHasPostedMessages()) ScheduleSettle();
}

native::NativeIcon CWin32BackendImpl::Icon(HICON icon, int size) {
  auto key = std::make_pair(icon, size);
  auto found = m_icons.find(key);
  if (found != m_icons.end()) return found->second;
  const CIconResource* resource = AfxGetIconFromHandle(icon);
  native::NativeIcon made = resource != nullptr ? native::MakeIcon(resource->data, size) : nullptr;
  m_icons.emplace(key, made);
  return made;
}

namespace {

struct Started {
  bool tried = false;
  CString failure;
  CWin32WindowBackend* backend = nullptr;  // owned
};

Started& Backend() {
  static Started started;
  return started;
}

}  // namespace

}  // namespace afxwin32

CWin32WindowBackend::CWin32WindowBackend() : m_impl(std::make_unique<afxwin32::CWin32BackendImpl>()) {}
CWin32WindowBackend::~CWin32WindowBackend() = default;

void CWin32WindowBackend::RunModalLoop(CDialog& dialog) { m_impl->RunModalLoop(dialog); }
void CWin32WindowBackend::EndModalLoop(CDialog& dialog) { m_impl->EndModalLoop(dialog); }
int CWin32WindowBackend::ShowMessageBox(const MessageBoxRequest& request) { return m_impl->ShowMessageBox(request); }
void CWin32WindowBackend::WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  m_impl->WindowChanged(window, change, item);
}
void CWin32WindowBackend::MessagePosted() { m_impl->ScheduleSettle(); }

CSize CWin32WindowBackend::DialogBaseUnits(const DialogFont& font) const {
  int cx = 0;
  int cy = 0;
  afxwin32::native::DialogBaseUnits(afxwin32::NativeDialogFont(font), cx, cy);
  return CSize(cx, cy);
}

CRect CWin32WindowBackend::NonClientInsets(DWORD style, DWORD exStyle) const {
  if ((style & WS_CHILD) != 0) return CRect();
  const afxwin32::native::Rect insets = afxwin32::native::FrameInsets(style, exStyle);
  return CRect(insets.left, insets.top, insets.right, insets.bottom);
}

CRect CWin32WindowBackend::ScreenRect() const {
  const afxwin32::native::Rect area = afxwin32::native::WorkArea();
  return CRect(area.left, area.top, area.right, area.bottom);
}

const std::vector<MessageBoxRecord>& CWin32WindowBackend::MessageBoxes() const { return m_impl->MessageBoxes(); }
void CWin32WindowBackend::ClearMessageBoxes() { m_impl->MessageBoxes().clear(); }

CWin32WindowBackend* AfxWin32StartBackend(CString* error) {
  afxwin32::Started& started = afxwin32::Backend();
  if (started.backend == nullptr && !started.tried) {
    started.tried = true;
    std::string failure;
    if (afxwin32::native::Start(failure)) {
      started.backend = new CWin32WindowBackend;
    } else {
      started.failure = afxwin32::CStringOf("the windows cannot be shown: " + failure);
    }
  }
  if (started.backend == nullptr && error != nullptr) *error = started.failure;
  return started.backend;
}

CWin32WindowBackend* AfxWin32GetBackend() { return afxwin32::Backend().backend; }

void AfxWin32StopBackend() {
  afxwin32::Started& started = afxwin32::Backend();
  if (started.backend == nullptr) return;
  if (&AfxGetWindowBackend() == started.backend) AfxSetWindowBackend(nullptr);
  delete started.backend;
  started.backend = nullptr;
  started.tried = false;
}

CWindowBackend* AfxWin32BackendStart(CString* error) { return AfxWin32StartBackend(error); }
void AfxWin32BackendStop() { AfxWin32StopBackend(); }
