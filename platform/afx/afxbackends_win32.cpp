#include "afx/afxbackends.h"

#include "afx/afxbackend.h"
#include "afx/afxheadless.h"

namespace {

CWindowBackend* StartHeadless(CString*) { return &AfxGetHeadlessBackend(); }

// At the library's load, before any program code asks for a backend.
[[maybe_unused]] const bool g_registered = (AfxRegisterWindowBackends(), true);

}  // namespace

// The Win32 backend (native dialogs from the same templates) registers here as "win32", of the
// Windows kind, when it is built.
void AfxRegisterWindowBackends() {
  AfxRegisterWindowBackend({"headless", WindowBackendRegistration::Kind::Scripted, &StartHeadless, nullptr});
}
