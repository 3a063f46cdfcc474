#include "afx/afxbackend.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "afx/afxheadless.h"
#include "afx/afxrcscript.h"
#include "afx/afxstr.h"

#ifndef VDV_WX_BACKEND_FILE
#define VDV_WX_BACKEND_FILE "libvodiduvor-afxwx.so.0.2"
#endif
// The Debian package that holds the window backend, named when the backend cannot be loaded.
#ifndef VDV_WX_BACKEND_PACKAGE
#define VDV_WX_BACKEND_PACKAGE "libvodiduvor-afxwx0.2"
#endif

namespace {
CWindowBackend*& CurrentBackend() {
  static CWindowBackend* current = nullptr;
  return current;
}
}  // namespace

CWindowBackend& AfxGetWindowBackend() {
  CWindowBackend* current = CurrentBackend();
  return current ? *current : AfxGetHeadlessBackend();
}

CWindowBackend* AfxSetWindowBackend(CWindowBackend* backend) {
  CWindowBackend* previous = CurrentBackend();
  CurrentBackend() = backend;
  return previous;
}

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

bool DisplayConfigured() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// A library of the project beside this one (the build tree and an installed tree keep them
// together), else wherever the loader's search path finds it. It stays loaded for the rest of the
// process. what names it in the failure, and package the package to install for it (the library,
// or one it needs, is missing).
void* OpenProjectLibrary(const char* file, const char* what, const char* package, CString& failure) {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&AfxChooseWindowBackend), &self) != 0 && self.dli_fname != nullptr) {
    std::string path = self.dli_fname;
    const std::size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + file;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  if (void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL)) return handle;
  const char* error = dlerror();
  failure = FormatString("%s %s cannot be loaded: %s; install the package %s", what, file,
                         error != nullptr ? error : "not found", package);
  return nullptr;
}

void UnloadWxBackendAtExit() { AfxUnloadWxWindowBackend(); }

}  // namespace

CWindowBackend* AfxLoadWxWindowBackend(CString* reason) {
  if (!DisplayConfigured()) {
    if (reason) *reason = "no display: the windows need a graphical session ($DISPLAY is not set)";
    return nullptr;
  }
  LoadedWxBackend& loaded = WxBackend();
  if (!loaded.tried) {
    loaded.tried = true;
    if (void* library = OpenProjectLibrary(VDV_WX_BACKEND_FILE, "the window backend", VDV_WX_BACKEND_PACKAGE, loaded.failure)) {
      loaded.start = reinterpret_cast<StartBackendFunction>(dlsym(library, "AfxWxBackendStart"));
      loaded.stop = reinterpret_cast<StopBackendFunction>(dlsym(library, "AfxWxBackendStop"));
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

CWindowBackend* AfxChooseWindowBackend(CString* reason, WindowBackendChoice* choice) {
  WindowBackendChoice chosen = WindowBackendChoice::None;
  CWindowBackend* backend = nullptr;
  const char* request = std::getenv("VODIDUVOR_UI");
  const std::string asked = request != nullptr ? request : "";
  if (CWindowBackend* current = CurrentBackend()) {
    chosen = WindowBackendChoice::ProgramsOwn;
    backend = current;
  } else if (asked == "headless") {
    chosen = WindowBackendChoice::HeadlessRequested;
    backend = &AfxGetHeadlessBackend();
  } else if (!asked.empty() && asked != "wx") {
    if (reason) {
      *reason = FormatString("VODIDUVOR_UI=%s is not a window backend; use headless or wx, or leave it unset",
                             asked.c_str());
    }
  } else {
    CString failure;
    backend = AfxLoadWxWindowBackend(&failure);
    if (backend != nullptr) {
      chosen = WindowBackendChoice::Windows;
    } else if (reason) {
      *reason = failure;
      if (failure.view().rfind("no display", 0) == 0 && asked.empty()) *reason += "; VODIDUVOR_UI=headless runs without one";
    }
  }
  if (choice) *choice = chosen;
  return backend;
}

CSize CWindowBackend::DialogBaseUnits(const DialogFont& font) const {
  // Character cell height at 96 pixels per inch plus leading; the average width about half of it.
  int points = font.pointSize > 0 ? font.pointSize : 8;
  int height = (points * 96 + 36) / 72 + 2;  // pixels
  int width = (height + 1) / 2 - 1;          // pixels
  return CSize(width, height);
}

CRect CWindowBackend::NonClientInsets(DWORD style, DWORD exStyle) const {
  (void)exStyle;
  if ((style & WS_CHILD) != 0) return CRect();
  int frame = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 ? 3 : 0;  // pixels
  int caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;                     // pixels
  return CRect(frame, frame + caption, frame, frame);
}
