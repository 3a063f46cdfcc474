#include "Win32TestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace vdv_test {

namespace {

constexpr int kTickMs = 25;
constexpr int kReadyTicks = 3;  // a condition holds this many ticks before the step acts

void Centre(const afxwin32::native::Rect& rect, int& x, int& y) {
  x = rect.left + rect.Width() / 2;
  y = rect.top + rect.Height() / 2;
}

}  // namespace

CWin32WindowBackend* StartWin32Backend(std::string* why) {
  CString error;
  CWin32WindowBackend* backend = AfxWin32StartBackend(&error);
  if (backend == nullptr && why != nullptr) *why = std::string("the Win32 backend did not start: ") + error.GetString();
  return backend;
}

std::string ScreenshotDir() {
  const char* dir = std::getenv("VDV_SCREENSHOT_DIR");
  std::string made = dir != nullptr && *dir != '\0' ? dir : "screenshots";
  std::error_code ignored;
  std::filesystem::create_directories(made, ignored);
  return made;
}

afxwin32::CWin32DialogView* FindDialogView(CWin32WindowBackend& backend, UINT templateId) {
  const auto& views = backend.Impl().DialogViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    CDialog* model = (*it)->Model();
    if (model != nullptr && model->GetTemplateId() == templateId) return *it;
  }
  return nullptr;
}

afxwin32::CWin32ControlView* FindControlView(afxwin32::CWin32DialogView* dialog, int controlId) {
  if (dialog == nullptr) return nullptr;
  for (const auto& view : dialog->Views()) {
    CWnd* model = view->Model();
    if (model != nullptr && model->GetDlgCtrlID() == controlId) return view.get();
  }
  return nullptr;
}

Win32Script::Win32Script(CWin32WindowBackend& backend, int stepTimeoutMs)
    : m_backend(backend), m_nStepTimeoutMs(stepTimeoutMs) {}

Win32Script::~Win32Script() { win32::StopTicks(); }

Win32Script& Win32Script::Then(std::string name, Condition ready, Action act) {
  m_steps.push_back({std::move(name), std::move(ready), std::move(act)});
  return *this;
}

void Win32Script::Start() {
  m_nStepStarted = win32::NowMs();
  win32::StartTicks(kTickMs, &Win32Script::Tick, this);
}

void Win32Script::ExpectFinished() const {
  for (const std::string& failure : m_failures) ADD_FAILURE() << failure;
  if (!m_bAborted && m_nextStep < m_steps.size()) {
    ADD_FAILURE() << "the dialogs closed before step " << m_nextStep + 1 << " \"" << m_steps[m_nextStep].name << "\"";
  }
}

bool Win32Script::DialogShown(UINT templateId) const {
  afxwin32::CWin32DialogView* view = FindDialogView(m_backend, templateId);
  // Shown, on top, and no box above it.
  return view != nullptr && view == m_backend.Impl().TopDialogView() && !MessageBoxShown() && view->Window() != nullptr &&
         afxwin32::native::IsVisible(view->Window());
}

bool Win32Script::MessageBoxShown() const { return m_backend.Impl().OpenMessageBox() != nullptr; }

std::string Win32Script::MessageBoxText() const {
  afxwin32::NativeWindow box = m_backend.Impl().OpenMessageBox();
  return box != nullptr ? win32::MessageBoxText(box) : std::string();
}

void Win32Script::ClickWindow(afxwin32::NativeWindow window, int button) {
  if (window == nullptr) {
    Fail("a click on a window that is not there");
    return;
  }
  int x = 0;
  int y = 0;
  Centre(afxwin32::native::WindowRect(window), x, y);
  win32::Click(x, y, button);
}

void Win32Script::ClickControl(UINT templateId, int controlId) {
  afxwin32::CWin32ControlView* view = FindControlView(FindDialogView(m_backend, templateId), controlId);
  if (view == nullptr) {
    Fail("no control " + std::to_string(controlId) + " in dialog " + std::to_string(templateId));
    return;
  }
  ClickWindow(view->Window());
}

bool Win32Script::ClickTreeItem(UINT templateId, int treeId, HTREEITEM item, int button) {
  auto* view = FindControlViewAs<afxwin32::CWin32TreeView>(FindDialogView(m_backend, templateId), treeId);
  afxwin32::native::Rect rect;
  if (view == nullptr || !afxwin32::native::TreeItemScreenRect(view->Window(), reinterpret_cast<std::uintptr_t>(item), rect)) {
    Fail("the tree item is not on the screen");
    return false;
  }
  int x = 0;
  int y = 0;
  Centre(rect, x, y);
  win32::Click(x, y, button);
  return true;
}

bool Win32Script::ClickGridValue(UINT templateId, int gridId, const CPropertyGridItem* row) {
  return ClickGridCell(templateId, gridId, row, true);
}

bool Win32Script::ClickGridCaption(UINT templateId, int gridId, const CPropertyGridItem* row) {
  return ClickGridCell(templateId, gridId, row, false);
}

bool Win32Script::ClickGridCell(UINT templateId, int gridId, const CPropertyGridItem* row, bool value) {
  auto* view = FindControlViewAs<afxwin32::CWin32GridView>(FindDialogView(m_backend, templateId), gridId);
  afxwin32::native::Rect rect;
  const int index = view != nullptr ? view->IndexOf(row) : -1;
  if (view == nullptr || !(value ? afxwin32::native::GridValueScreenRect(view->Window(), index, rect)
                                 : afxwin32::native::GridCaptionScreenRect(view->Window(), index, rect))) {
    Fail("the grid row is not on the screen");
    return false;
  }
  int x = 0;
  int y = 0;
  Centre(rect, x, y);
  win32::Click(x, y);
  return true;
}

void Win32Script::ClickMessageBoxButton(int answer) {
  afxwin32::NativeWindow box = m_backend.Impl().OpenMessageBox();
  afxwin32::NativeWindow button = box != nullptr ? win32::MessageBoxButton(box, answer) : nullptr;
  if (button == nullptr) {
    Fail("no message box button " + std::to_string(answer));
    return;
  }
  ClickWindow(button);
}

void Win32Script::PressKey(const char* name, bool shift, bool control, bool alt) {
  if (!win32::PressKey(name, shift, control, alt)) Fail(std::string("no key ") + name);
}

void Win32Script::TypeText(const std::string& utf8) { win32::TypeText(utf8); }

bool Win32Script::Screenshot(UINT templateId, const std::string& name) {
  afxwin32::CWin32DialogView* view = FindDialogView(m_backend, templateId);
  if (view == nullptr || !win32::SaveScreenshot(view->Window(), ScreenshotDir() + "/" + name)) {
    Fail("no screenshot " + name);
    return false;
  }
  return true;
}

void Win32Script::Tick(void* self) { static_cast<Win32Script*>(self)->OnTick(); }

void Win32Script::OnTick() {
  if (m_bAborted) {
    CloseEverything();
    return;
  }
  const unsigned long long now = win32::NowMs();
  if (m_nextStep >= m_steps.size()) {
    // Every step ran: a window still open after the time a step may take waits for input the
    // script does not give, and would keep the test from ending.
    if ((AfxGetTopModalDialog() != nullptr || MessageBoxShown()) &&
        now - m_nStepStarted > static_cast<unsigned long long>(m_nStepTimeoutMs)) {
      Abort("the script ended with a window still open, " + std::to_string(m_nStepTimeoutMs) + " ms after its last step");
    }
    return;
  }
  Step& step = m_steps[m_nextStep];
  if (!step.ready || step.ready()) {
    if (++m_nReadyTicks < kReadyTicks) return;
    m_nReadyTicks = 0;
    ++m_nextStep;
    m_nStepStarted = now;
    if (step.act) step.act();
    return;
  }
  m_nReadyTicks = 0;
  if (now - m_nStepStarted > static_cast<unsigned long long>(m_nStepTimeoutMs)) {
    Abort("step " + std::to_string(m_nextStep + 1) + " \"" + step.name + "\" waited more than " +
          std::to_string(m_nStepTimeoutMs) + " ms");
  }
}

void Win32Script::Abort(const std::string& why) {
  m_failures.push_back(why);
  m_bAborted = true;
  CloseEverything();
}

void Win32Script::CloseEverything() {
  // Innermost first, one a tick: a menu or a message box (Escape), then the dialog on top.
  if (afxwin32::native::IsMenuOpen() || MessageBoxShown()) {
    win32::PressKey("Escape");
    return;
  }
  if (CDialog* top = AfxGetTopModalDialog()) top->EndDialog(IDCANCEL);
}

}  // namespace vdv_test
