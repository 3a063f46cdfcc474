#pragma once
// Support of the window tests of the Win32 backend under Wine: the backend started on the desktop,
// a script of real input steps that runs inside the dialogs' modal loops, and reading the native
// windows (where a control is on the screen, what it shows).
//
//   CWin32WindowBackend* win32 = nullptr;
//   VDV_START_WIN32_OR_SKIP(win32);
//   CWindowBackendScope scope(*win32);
//   vdv_test::Win32Script script(*win32);
//   script.Then("press OK", [&] { return script.DialogShown(IDD_X); },
//               [&] { script.ClickControl(IDD_X, IDOK); });
//   script.Start();
//   dlg.DoModal();
//   script.ExpectFinished();
//
// A step waits until its condition has held for a few ticks (the windows are drawn and settled),
// then acts once. Each step has a time limit; past it the script records a failure and closes
// every message box and dialog, innermost first, so the test ends by itself.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx/afxdlg.h"
#include "afx/afxtree.h"
#include "afxwin32/afxwin32backend.h"
#include "afxwin32/afxwin32views.h"
#include "toolkitpro/PropertyGridItem.h"
#include "Win32Input.h"

namespace vdv_test {

// The Win32 backend; null with the reason when it cannot start.
CWin32WindowBackend* StartWin32Backend(std::string* why);

#define VDV_START_WIN32_OR_SKIP(backend)                     \
  do {                                                       \
    std::string vdvWhy;                                      \
    (backend) = ::vdv_test::StartWin32Backend(&vdvWhy);      \
    if ((backend) == nullptr) GTEST_SKIP() << vdvWhy;        \
  } while (0)

// Where the tests write screenshots: $VDV_SCREENSHOT_DIR, else screenshots/ in the working folder.
std::string ScreenshotDir();

afxwin32::CWin32DialogView* FindDialogView(CWin32WindowBackend& backend, UINT templateId);
afxwin32::CWin32ControlView* FindControlView(afxwin32::CWin32DialogView* dialog, int controlId);
template <class View>
View* FindControlViewAs(afxwin32::CWin32DialogView* dialog, int controlId) {
  return dynamic_cast<View*>(FindControlView(dialog, controlId));
}

class Win32Script {
 public:
  using Condition = std::function<bool()>;
  using Action = std::function<void()>;

  explicit Win32Script(CWin32WindowBackend& backend, int stepTimeoutMs = 10000);
  ~Win32Script();
  Win32Script(const Win32Script&) = delete;
  Win32Script& operator=(const Win32Script&) = delete;

  Win32Script& Then(std::string name, Condition ready, Action act);
  Win32Script& WaitFor(std::string name, Condition ready) { return Then(std::move(name), std::move(ready), nullptr); }

  void Start();
  bool IsFinished() const { return m_nextStep >= m_steps.size() && !m_bAborted; }
  void Fail(const std::string& what) { m_failures.push_back(what); }
  void ExpectFinished() const;

  // Conditions.
  bool DialogShown(UINT templateId) const;
  bool MessageBoxShown() const;
  // The text of the open message box; empty when none is open.
  std::string MessageBoxText() const;

  // Real input on the windows.
  void ClickWindow(afxwin32::NativeWindow window, int button = 1);
  void ClickControl(UINT templateId, int controlId);
  // An item's row: its ancestors unfold in the model first when its row is not shown.
  bool ClickTreeItem(UINT templateId, int treeId, HTREEITEM item, int button = 1);
  bool ClickGridValue(UINT templateId, int gridId, const CPropertyGridItem* row);
  bool ClickGridCaption(UINT templateId, int gridId, const CPropertyGridItem* row);
  void ClickMessageBoxButton(int answer);
  void PressKey(const char* name, bool shift = false, bool control = false, bool alt = false);
  void TypeText(const std::string& utf8);
  // The dialog's window, as the screen shows it, into ScreenshotDir()/name (a BMP file).
  bool Screenshot(UINT templateId, const std::string& name);

 private:
  bool ClickGridCell(UINT templateId, int gridId, const CPropertyGridItem* row, bool value);
  static void Tick(void* self);
  void OnTick();
  void Abort(const std::string& why);
  void CloseEverything();

  struct Step {
    std::string name;
    Condition ready;
    Action act;
  };
  CWin32WindowBackend& m_backend;
  std::vector<Step> m_steps;
  std::size_t m_nextStep = 0;
  int m_nReadyTicks = 0;
  unsigned long long m_nStepStarted = 0;  // ms
  int m_nStepTimeoutMs;
  bool m_bAborted = false;
  std::vector<std::string> m_failures;
};

}  // namespace vdv_test
