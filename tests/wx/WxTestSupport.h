#pragma once
// Support of the window tests: the wx backend on the test display, a script of real input steps
// that runs inside the dialogs' modal loops, and reading the real windows (where a control is on
// the screen, what a window shows).
//
//   CWxWindowBackend* wx = nullptr;
//   VDV_START_WX_OR_SKIP(wx);                      // skips without VDV_TEST_DISPLAY
//   CWindowBackendScope scope(*wx);
//   vdv_test::UiScript script(*wx);
//   script.Then("click OK", [&] { return script.DialogShown(IDD_X); },
//               [&] { script.ClickControl(IDD_X, IDOK); });
//   script.Start();
//   dlg.DoModal();
//   script.ExpectFinished();
//
// A step waits until its condition has held for a few ticks (the windows are drawn and settled),
// then acts once. Each step has a time limit; when it passes, the script records a failure, closes
// every message box and dialog (innermost first) and the test ends by itself.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/timer.h>

#include "afx/afxdlg.h"
#include "afx/afxtree.h"
#include "XInput.h"
#include "toolkitpro/PropertyGridItem.h"
#include "afxwx/afxwxbackend.h"
#include "afxwx/afxwxbackendimpl.h"
#include "afxwx/afxwxcontrols.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxgridview.h"
#include "afxwx/afxwxmessagebox.h"
#include "afxwx/afxwxtreeview.h"

namespace vdv_test {

// The wx backend on the display named by VDV_TEST_DISPLAY (which scripts/test sets when it has
// started Xvfb). Null with the reason in *why when that variable is unset or the display cannot be
// opened.
CWxWindowBackend* StartWxBackend(std::string* why);

#define VDV_START_WX_OR_SKIP(backend)                                                     \
  do {                                                                                     \
    std::string vdvWhy;                                                                    \
    (backend) = ::vdv_test::StartWxBackend(&vdvWhy);                                       \
    if ((backend) == nullptr) GTEST_SKIP() << vdvWhy;                                      \
  } while (0)

// Where the tests write screenshots: <build>/screenshots.
std::string ScreenshotDir();

// Views of the open windows.
afxwx::CWxDialogView* FindDialogView(CWxWindowBackend& backend, UINT templateId);
afxwx::CWxControlView* FindControlView(afxwx::CWxDialogView* dialog, int controlId);
template <class View>
View* FindControlViewAs(afxwx::CWxDialogView* dialog, int controlId) {
  return dynamic_cast<View*>(FindControlView(dialog, controlId));
}

// Whether a window is on the screen with its final size (mapped, allocated, drawn once).
bool IsWindowReady(wxWindow* window);
unsigned long XWindowOf(wxWindow* topLevel);
// Screen points.
wxPoint CentreOnScreen(wxWindow* window);
// The centre of an item's text; the item is made (and its parents expanded in the view) first.
bool TreeItemPoint(afxwx::CWxTreeView& view, HTREEITEM item, wxPoint* point);
// The expand button of an item on the screen.
bool TreeButtonPoint(afxwx::CWxTreeView& view, HTREEITEM item, wxPoint* point);
// The centre of a row's value cell (scrolled into view first).
bool GridValuePoint(afxwx::CWxGridView& view, const CPropertyGridItem* row, wxPoint* point);

// The client area of a top-level window as the screen shows it.
wxImage CaptureWindow(wxWindow* topLevel);
struct ImageStats {
  int width = 0;
  int height = 0;
  int distinctColours = 0;
  double dominantShare = 1.0;  // fraction of pixels of the commonest colour
  int redPixels = 0;           // red text, with its anti-aliased edges
};
ImageStats AnalyseImage(const wxImage& image);

// Standard error of the process while it lives (the toolkit's assertions and warnings go there),
// kept in a file of its own; Text() reads what was written so far.
class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;
  std::string Text() const;

 private:
  int m_saved = -1;  // the original descriptor 2
  std::string m_path;
};

class UiScript : public wxTimer {
 public:
  using Condition = std::function<bool()>;
  using Action = std::function<void()>;

  explicit UiScript(CWxWindowBackend& backend, int stepTimeoutMs = 10000);
  ~UiScript() override;

  // A step: waits until ready holds (null: at once), then runs act.
  UiScript& Then(std::string name, Condition ready, Action act);
  UiScript& WaitFor(std::string name, Condition ready) { return Then(std::move(name), std::move(ready), nullptr); }

  // Starts the ticks; the steps run inside the modal loops that follow.
  void Start();
  bool IsFinished() const { return m_nextStep >= m_steps.size() && !m_bAborted; }
  const std::vector<std::string>& Failures() const { return m_failures; }
  // Records a failure of a check made inside a step (the script goes on).
  void Fail(const std::string& what) { m_failures.push_back(what); }
  // Every step ran and no failure was recorded.
  void ExpectFinished() const;

  XInput& Input() { return m_input; }
  CWxWindowBackend& Backend() { return m_backend; }

  // Conditions.
  bool DialogShown(UINT templateId) const;
  bool MessageBoxShown() const;
  bool NoModalWindow() const;
  // Whether a tree item's row is on the screen, its ancestors unfolded; scrolls it there when it
  // is not (the condition then holds a little later).
  bool TreeItemShown(UINT templateId, int treeId, HTREEITEM item);
  afxwx::CWxMessageBox* TopMessageBox() const;

  // Real input on the windows.
  void ClickWindow(wxWindow* window, int button = 1);
  void ClickControl(UINT templateId, int controlId);
  void ClickTreeItem(UINT templateId, int treeId, HTREEITEM item, int button = 1);
  void ClickTreeButton(UINT templateId, int treeId, HTREEITEM item);
  void DoubleClickTreeItem(UINT templateId, int treeId, HTREEITEM item);
  void ClickGridValue(UINT templateId, int gridId, const CPropertyGridItem* row);
  void ClickMessageBoxButton(int answer);
  // Keys go to the top modal window, which gets the keyboard first.
  void PressKey(const char* keysymName, bool shift = false, bool control = false);
  void TypeText(const std::string& text);
  // Any text, Chinese too (XInput::TypeUnicode).
  void TypeUnicode(const std::string& utf8);

 private:
  void Notify() override;
  void Abort(const std::string& why);
  void CloseEverything();

  struct Step {
    std::string name;
    Condition ready;
    Action act;
  };
  CWxWindowBackend& m_backend;
  XInput m_input;
  std::vector<Step> m_steps;
  std::size_t m_nextStep = 0;
  int m_nReadyTicks = 0;
  long m_nStepStarted = 0;  // ms
  int m_nStepTimeoutMs;
  bool m_bAborted = false;
  std::vector<std::string> m_failures;
};

}  // namespace vdv_test
