#pragma once
// The seam between the window model and what shows it. The model (CWnd and its controls) keeps all
// state; a backend renders it and feeds the user's input back through the same entry points a
// script uses (afx/afxinput.h), so a real click and a scripted click take one path through the
// message map. The dialogs never see the backend.
//
// One backend is current for the process; by default the headless one (afx/afxheadless.h). A
// module's entry point asks AfxChooseWindowBackend which one its dialog runs on. The backends are
// registered with this seam at start-up (afx/afxbackends.h), so it includes none of them.

#include "afx/afxgeom.h"
#include "afx/afxtypes.h"

class CDialog;
class CString;
class CWnd;
struct DialogFont;
struct MessageBoxRequest;

// What changed on a window model, for the backend's view of it.
enum class WindowChange {
  Created,    // a child window was created (after its parent's view may exist)
  Destroyed,  // the window is about to lose its handle; its model is still readable
  Attached,   // another C++ object took over the window's handle and state (DDX_Control)
  Text,
  Enabled,
  Visible,
  Check,
  Style,
  Position,
  Icon,
  Colors,     // colours recorded from OnCtlColor
  Items,      // the control's items (tree items, grid rows, list entries) were added or removed
  ItemState,  // one item changed (text, value, expanded, enabled...); item names it
  Selection,  // the control's selected item changed; item names it
  Repaint,    // Invalidate
};

class CWindowBackend {
 public:
  virtual ~CWindowBackend() = default;

  virtual const char* Name() const = 0;

  // Runs the modal loop of a dialog whose model is created and initialised (OnInitDialog has run):
  // builds its view from the model, returns once the dialog's EndDialog was called, and removes
  // the view. Nested dialogs run nested loops.
  virtual void RunModalLoop(CDialog& dialog) = 0;
  // EndDialog was called for a dialog (inside its loop, or before it started).
  virtual void EndModalLoop(CDialog& dialog) { (void)dialog; }

  // Shows a message box modally and returns the answer (one of request.Buttons()).
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;

  // A window's model changed. item names the item for ItemState and Selection (the control's own
  // item handle, cast), else 0.
  virtual void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) {
    (void)window; (void)change; (void)item;
  }

  // A message was posted (CWnd::PostMessage); the backend's loop delivers it with
  // AfxDispatchPostedMessages soon.
  virtual void MessagePosted() {}

  // Pixels per 4 horizontal and per 8 vertical dialog units for a dialog font (average character
  // width and height). The default derives them from the point size at 96 pixels per inch.
  virtual CSize DialogBaseUnits(const DialogFont& font) const;
  // Frame widths of a top-level window of that style: left, top (with caption), right, bottom.
  virtual CRect NonClientInsets(DWORD style, DWORD exStyle) const;
  // The screen the dialogs are placed on.
  virtual CRect ScreenRect() const { return CRect(0, 0, 1920, 1080); }
};

// A backend the process may run on. The window layer registers the headless backend and those
// of the platform when it is loaded (afx/afxbackends.h); the seam itself knows none of them.
struct WindowBackendRegistration {
  enum class Kind {
    Scripted,  // runs only when asked for by name; the backend when none is current (headless)
    Windows,   // real windows, chosen when a display is there and nothing else is asked for
  };
  const char* name = "";  // what VODIDUVOR_UI names it by; static text
  Kind kind = Kind::Windows;
  // The backend, started on the first call; later calls return the same backend or the same
  // failure. Null with a one-line reason; a reason that starts with "no display" says there is
  // nothing to show windows on.
  CWindowBackend* (*start)(CString* reason) = nullptr;
  // Closes what start opened (a toolkit); null when there is nothing to close. Called only when
  // no dialog is open.
  void (*stop)() = nullptr;
};

// Adds a backend; a registration of a name already registered replaces it. The first Scripted
// backend is the default one, the first Windows backend the one chosen with a display.
void AfxRegisterWindowBackend(const WindowBackendRegistration& registration);
// The backend registered under name, started (name null: the platform's real windows, the first
// Windows backend); null with a reason when there is none or it cannot start. Not made current.
CWindowBackend* AfxStartWindowBackend(const char* name, CString* reason = nullptr);
// Stops every registered backend that has a stop function (no dialog may be open).
void AfxStopWindowBackends();

// The current backend; the default (headless) backend unless another was set. With no backend
// registered at all, one that shows nothing: every dialog ends as cancelled.
CWindowBackend& AfxGetWindowBackend();
// Makes backend current (not owned; null restores the default) and returns the backend set
// before, null when none was.
CWindowBackend* AfxSetWindowBackend(CWindowBackend* backend);

// Why AfxChooseWindowBackend chose what it chose.
enum class WindowBackendChoice {
  None,               // nothing could be chosen
  ProgramsOwn,        // the backend the program made current
  HeadlessRequested,  // VODIDUVOR_UI named a scripted backend (headless)
  Windows,            // real windows: VODIDUVOR_UI named them, or a display is there
};

// The backend an entry point of a module opens its dialog on, in this order:
//   1. the backend the program made current with AfxSetWindowBackend (a test, a host that drives
//      the dialogs itself);
//   2. the backend VODIDUVOR_UI names: headless (the module then plays VODIDUVOR_UI_SCRIPT, if
//      set, in its dialogs), or a backend of real windows (wx on Linux, win32 on Windows);
//   3. with VODIDUVOR_UI unset or empty, the platform's real windows when a display is there
//      (on Linux $DISPLAY, the wx library loaded on first use, afx/afxwxloader.h; on Windows the
//      interactive desktop, the Win32 library, afx/afxwin32loader.h).
// Null, with a one-line reason in *reason, when none can be used: no display and no request, a
// VODIDUVOR_UI that names no backend, or a backend that cannot start. *choice says which rule
// chose. The result is not made current.
CWindowBackend* AfxChooseWindowBackend(CString* reason = nullptr, WindowBackendChoice* choice = nullptr);

// Makes a backend current for a scope.
class CWindowBackendScope {
 public:
  explicit CWindowBackendScope(CWindowBackend& backend) : m_pPrevious(AfxSetWindowBackend(&backend)) {}
  ~CWindowBackendScope() { AfxSetWindowBackend(m_pPrevious); }
  CWindowBackendScope(const CWindowBackendScope&) = delete;
  CWindowBackendScope& operator=(const CWindowBackendScope&) = delete;

 private:
  CWindowBackend* m_pPrevious;
};
