#pragma once
// The Win32 window backend: the system's own windows for the window models of afx. The models
// keep all state; this backend makes a native dialog for each dialog model when its modal loop
// starts (from an in-memory template of the dialog's font and size in dialog units, with native
// controls at the places the model mapped from the template's dialog units), keeps the windows in
// step with the changes the models announce, and feeds the user's input back through the same
// entry points a script uses (afx/afxinput.h, the tree's and the grid's User* operations).
//
// The system's own code never sees this library and nothing needs to link it: it is loaded on
// demand, like the wx backend on Linux, through the two C functions at the end. A program that
// links it may start it and make it current itself:
//
//   CString error;
//   CWin32WindowBackend* win32 = AfxWin32StartBackend(&error);   // null without a desktop
//   if (win32) {
//     CWindowBackendScope scope(*win32);
//     ... run the dialogs ...
//   }
//
// This header names nothing of <windows.h>; afxwin32views.h gives tests the native windows.

#include <memory>
#include <vector>

#include "afx/afxbackend.h"
#include "afx/afxheadless.h"
#include "afx/afxmsgbox.h"
#include "afx/afxstr.h"

namespace afxwin32 {
class CWin32BackendImpl;
}

class CWin32WindowBackend final : public CWindowBackend {
 public:
  CWin32WindowBackend();
  ~CWin32WindowBackend() override;
  CWin32WindowBackend(const CWin32WindowBackend&) = delete;
  CWin32WindowBackend& operator=(const CWin32WindowBackend&) = delete;

  const char* Name() const override { return "win32"; }

  void RunModalLoop(CDialog& dialog) override;
  void EndModalLoop(CDialog& dialog) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) override;
  void MessagePosted() override;
  // The dialog manager's own figures for the template's font.
  CSize DialogBaseUnits(const DialogFont& font) const override;
  CRect NonClientInsets(DWORD style, DWORD exStyle) const override;
  CRect ScreenRect() const override;

  // Every message box shown so far, with the user's answer (the record the headless backend keeps).
  const std::vector<MessageBoxRecord>& MessageBoxes() const;
  void ClearMessageBoxes();

  afxwin32::CWin32BackendImpl& Impl() { return *m_impl; }

 private:
  std::unique_ptr<afxwin32::CWin32BackendImpl> m_impl;
};

// Starts the backend once per process and returns it (owned by this library); later calls return
// the same one. Null with a reason when the windows cannot be made. Not made current.
CWin32WindowBackend* AfxWin32StartBackend(CString* error = nullptr);
CWin32WindowBackend* AfxWin32GetBackend();
// Ends the backend (no dialog may be open): the headless backend becomes current again if this
// one was.
void AfxWin32StopBackend();

// For the window layer's loader, found by name: AfxWin32StartBackend and AfxWin32StopBackend.
extern "C" CWindowBackend* AfxWin32BackendStart(CString* error);
extern "C" void AfxWin32BackendStop();
