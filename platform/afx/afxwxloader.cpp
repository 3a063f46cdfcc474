#include "afx/afxwxloader.h"

#include <cstdlib>
#include <string>

#include "afx/afxbackend.h"
#include "afx/afxstr.h"
#include "os/Display.h"
#include "os/Library.h"

#ifndef VDV_WX_BACKEND_FILE
#define VDV_WX_BACKEND_FILE "libvodiduvor-afxwx.so.0.2"
#endif
// The Debian package that holds the window backend, named when the backend cannot be loaded.
#ifndef VDV_WX_BACKEND_PACKAGE
#define VDV_WX_BACKEND_PACKAGE "libvodiduvor-afxwx0.2"
#endif

namespace {

// The functions the wx backend library exports for this loader (afxwx/afxwxbackend.h).
using StartBackendFunction = CWindowBackend* (*)(CString* error);
using StopBackendFunction = void (*)();

struct LoadedWxBackend {
  bool tried = false;  // the library was looked for
  StartBackendFunction start = nullptr;
  StopBackendFunction stop = nullptr;
  bool stopAtExit = false;
  CString failure;  // why the library could not be used
};

LoadedWxBackend& WxBackend() {
  static LoadedWxBackend loaded;
  return loaded;
}

void UnloadWxBackendAtExit() { AfxUnloadWxWindowBackend(); }

}  // namespace

CWindowBackend* AfxLoadWxWindowBackend(CString* reason) {
  std::string noDisplay;
  if (!VdvOs::HasDisplay(noDisplay)) {
    if (reason) *reason = CString(noDisplay);
    return nullptr;
  }
  LoadedWxBackend& loaded = WxBackend();
  if (!loaded.tried) {
    loaded.tried = true;
    std::string error;
    // Beside this library (the build tree and an installed tree keep them together); it stays
    // loaded for the rest of the process.
    void* library = VdvOs::OpenLibraryBeside(reinterpret_cast<const void*>(&AfxLoadWxWindowBackend),
                                             VDV_WX_BACKEND_FILE, error);
    if (library == nullptr) {
      // The library, or one it needs, is missing: its package brings them.
      loaded.failure = FormatString("the window backend %s cannot be loaded: %s; install the package %s",
                                    VDV_WX_BACKEND_FILE, error.c_str(), VDV_WX_BACKEND_PACKAGE);
    } else {
      loaded.start = reinterpret_cast<StartBackendFunction>(VdvOs::FindSymbol(library, "AfxWxBackendStart"));
      loaded.stop = reinterpret_cast<StopBackendFunction>(VdvOs::FindSymbol(library, "AfxWxBackendStop"));
      if (loaded.start == nullptr || loaded.stop == nullptr) {
        loaded.start = nullptr;
        loaded.failure = FormatString("the window backend %s lacks its start and stop functions", VDV_WX_BACKEND_FILE);
      }
    }
  }
  if (loaded.start == nullptr) {
    if (reason) *reason = loaded.failure;
    return nullptr;
  }
  // The library keeps the started backend; a second start returns it, or why it cannot start.
  CString error;
  CWindowBackend* backend = loaded.start(&error);
  if (backend == nullptr) {
    if (reason) *reason = error;
    return nullptr;
  }
  if (!loaded.stopAtExit) {
    loaded.stopAtExit = true;
    std::atexit(UnloadWxBackendAtExit);
  }
  return backend;
}

void AfxUnloadWxWindowBackend() {
  const LoadedWxBackend& loaded = WxBackend();
  if (loaded.stop != nullptr) loaded.stop();  // makes the headless default current if wx was
}
