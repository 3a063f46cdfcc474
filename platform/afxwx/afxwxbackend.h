#pragma once
// The wxWidgets window backend: real GTK windows for the window models of afx. The models keep
// all state; this backend builds a wxDialog with its controls from a dialog model when the
// dialog's modal loop starts, keeps the windows in step with every change the models announce, and
// feeds the user's mouse and keyboard input back through the same entry points a script uses
// (afx/afxinput.h, the tree's and the grid's User* operations).
//
// The system's own code never sees this library, and nothing needs to link it: the window layer
// loads it with dlopen when a dialog first opens on a display (AfxLoadWxWindowBackend in
// afx/afxbackend.h), through the two C functions at the end. A program that links it may start it
// itself and make it current:
//
//   CString error;
//   CWxWindowBackend* wx = AfxWxStartBackend(&error);   // null without a display
//   if (wx) {
//     CWindowBackendScope scope(*wx);
//     ... run the dialogs ...
//   }
//   AfxWxStopBackend();                                   // before the program ends
//
// This header names no toolkit type; afxwxviews.h gives tests access to the real windows.

#include <memory>
#include <vector>

#include "afx/afxbackend.h"
#include "afx/afxheadless.h"
#include "afx/afxmsgbox.h"
#include "afx/afxstr.h"

namespace afxwx {
class CWxBackendImpl;
}

class CWxWindowBackend final : public CWindowBackend {
 public:
  CWxWindowBackend();
  ~CWxWindowBackend() override;
  CWxWindowBackend(const CWxWindowBackend&) = delete;
  CWxWindowBackend& operator=(const CWxWindowBackend&) = delete;

  const char* Name() const override { return "wx"; }

  void RunModalLoop(CDialog& dialog) override;
  void EndModalLoop(CDialog& dialog) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) override;
  void MessagePosted() override;
  // Measured with the font the dialog's windows are drawn with.
  CSize DialogBaseUnits(const DialogFont& font) const override;
  CRect ScreenRect() const override;

  // Every message box shown so far, with the user's answer (the same record the headless backend
  // keeps).
  const std::vector<MessageBoxRecord>& MessageBoxes() const;
  void ClearMessageBoxes();

  afxwx::CWxBackendImpl& Impl() { return *m_impl; }

 private:
  std::unique_ptr<afxwx::CWxBackendImpl> m_impl;
};

// Whether a display can be used: $DISPLAY is set (the toolkit is not started by this).
bool AfxWxDisplayConfigured();
// Starts the toolkit on $DISPLAY once per process and returns the backend (owned by this library);
// later calls return the same backend. Null with a reason in *error when there is no display or the
// toolkit cannot start. The backend is not made current.
CWxWindowBackend* AfxWxStartBackend(CString* error = nullptr);
// The started backend, or null.
CWxWindowBackend* AfxWxGetBackend();
// Closes the toolkit: the headless backend becomes current again if the wx one was. Call it when no
// dialog is open, before the program ends. The toolkit cannot be started again in this process.
void AfxWxStopBackend();

// For the window layer's loader, found by name with dlsym: AfxWxStartBackend and AfxWxStopBackend.
extern "C" CWindowBackend* AfxWxBackendStart(CString* error);
extern "C" void AfxWxBackendStop();
