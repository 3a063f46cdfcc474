#include "afx/afxbackends.h"

#include "afx/afxbackend.h"
#include "afx/afxheadless.h"
#include "afx/afxwin32loader.h"

namespace {

CWindowBackend* StartHeadless(CString*) { return &AfxGetHeadlessBackend(); }

// At the library's load, before any program code asks for a backend.
[[maybe_unused]] const bool g_registered = (AfxRegisterWindowBackends(), true);

}  // namespace

void AfxRegisterWindowBackends() {
  AfxRegisterWindowBackend({"headless", WindowBackendRegistration::Kind::Scripted, &StartHeadless, nullptr});
  AfxRegisterWindowBackend(
      {"win32", WindowBackendRegistration::Kind::Windows, &AfxLoadWin32WindowBackend, &AfxUnloadWin32WindowBackend});
}
