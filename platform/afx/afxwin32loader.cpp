#include "afx/afxwin32loader.h"

#include <string>

#include "afx/afxbackendlibrary.h"
#include "afx/afxstr.h"
#include "os/Display.h"

#ifndef VDV_WIN32_BACKEND_FILE
#define VDV_WIN32_BACKEND_FILE "vodiduvor-afxwin32.dll"
#endif

namespace {

CBackendLibrary& Win32Library() {
  static CBackendLibrary library(VDV_WIN32_BACKEND_FILE, "AfxWin32BackendStart", "AfxWin32BackendStop");
  return library;
}

}  // namespace

CWindowBackend* AfxLoadWin32WindowBackend(CString* reason) {
  std::string noDisplay;
  if (!VdvOs::HasDisplay(noDisplay)) {
    if (reason) *reason = CString(noDisplay);
    return nullptr;
  }
  return Win32Library().Start(reason);
}

void AfxUnloadWin32WindowBackend() { Win32Library().Stop(); }
