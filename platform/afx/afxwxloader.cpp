#include "afx/afxwxloader.h"

#include <string>

#include "afx/afxbackendlibrary.h"
#include "afx/afxstr.h"
#include "os/Display.h"

#ifndef VDV_WX_BACKEND_FILE
#define VDV_WX_BACKEND_FILE "libvodiduvor-afxwx.so.0"
#endif

namespace {

CBackendLibrary& WxLibrary() {
  static CBackendLibrary library(VDV_WX_BACKEND_FILE, "AfxWxBackendStart", "AfxWxBackendStop");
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
