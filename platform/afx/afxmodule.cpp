#include "afx/afxmodule.h"

#include <cerrno>

#include "os/ModuleFile.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)
IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

namespace {
struct LibraryChain {
  CDynLinkLibrary* first = nullptr;
};
// Immortal, like every process-wide state of this layer.
LibraryChain& Chain() {
  static auto* chain = new LibraryChain;
  return *chain;
}

HINSTANCE MainProgramInstance() { return static_cast<HINSTANCE>(VdvOs::ProgramBase()); }
}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() {
  static auto* state = new AFX_MODULE_STATE;
  return state;
}

HINSTANCE AfxGetInstanceHandle() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  if (state->m_hCurrentInstanceHandle == nullptr) state->m_hCurrentInstanceHandle = MainProgramInstance();
  return state->m_hCurrentInstanceHandle;
}


HINSTANCE AfxGetResourceHandle() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  return state->m_hCurrentResourceHandle ? state->m_hCurrentResourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE instance) { AfxGetModuleState()->m_hCurrentResourceHandle = instance; }


CWinApp* AfxGetApp() {
  static auto* app = [] {
    auto* made = new CWinApp;
    made->m_strAppName = CString(VdvOs::ProgramName());
    return made;
  }();
  return app;
}

CString AfxGetAppName() { return AfxGetApp()->m_strAppName; }
void AfxSetAppName(const CString& name) { AfxGetApp()->m_strAppName = name; }

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
  if (hModule == nullptr) return FALSE;
  if (state.bInitialized && state.hModule != hModule) return FALSE;
  state.hModule = hModule;
  state.hResource = hModule;
  state.bInitialized = TRUE;
  return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll) {
  LibraryChain& chain = Chain();
  CDynLinkLibrary* library = chain.first;
  while (library != nullptr) {
    CDynLinkLibrary* next = library->m_pNextDLL;
    if (bAll || (state.hModule != nullptr && library->m_hModule == state.hModule)) delete library;
    library = next;
  }
  AFX_MODULE_STATE* moduleState = AfxGetModuleState();
  if (state.hResource != nullptr && moduleState->m_hCurrentResourceHandle == state.hResource) {
    moduleState->m_hCurrentResourceHandle = nullptr;
  }
  state.bInitialized = FALSE;
  state.hModule = nullptr;
  state.hResource = nullptr;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem) {
  LibraryChain& chain = Chain();
  m_pNextDLL = chain.first;
  chain.first = this;
}

CDynLinkLibrary::~CDynLinkLibrary() {
  LibraryChain& chain = Chain();
  for (CDynLinkLibrary** link = &chain.first; *link != nullptr; link = &(*link)->m_pNextDLL) {
    if (*link == this) {
      *link = m_pNextDLL;
      break;
    }
  }
}

CDynLinkLibrary* AfxGetFirstDynLinkLibrary() { return Chain().first; }
