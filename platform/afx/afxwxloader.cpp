#include "afx/afxwxloader.h"

#include <string>

#include "afx/afxbackendlibrary.h"
#include "afx/afxstr.h"
#include "os/Display.h"

#ifndef VDV_WX_BACKEND_FILE
#define VDV_WX_BACKEND_FILE "libvodiduvor-afxwx.so.0.2"
#endif
// The Debian package that holds the window backend, named when it cannot be loaded.
#ifndef VDV_WX_BACKEND_PACKAGE
#define VDV_WX_BACKEND_PACKAGE "libvodiduvor-afxwx0.2"
#endif

namespace {

CBackendLibrary& WxLibrary() {
  static CBackendLibrary library(VDV_WX_BACKEND_FILE, "AfxWxBackendStart", "AfxWxBackendStop", VDV_WX_BACKEND_PACKAGE);
  return library;
}

}  // namespace

CWindowBackend* AfxLoadWxWindowBackend(CString* reason) {
  std::string noDisplay;
  if (!VdvOs::HasDisplay(noDisplay)) {
    if (reason) *reason = CString(noDisplay);
    return nullptr;
  }
  return WxLibrary().Start(reason);
}

void AfxUnloadWxWindowBackend() { WxLibrary().Stop(); }
