#pragma once
// Module state, the application object, and extension modules with their process-wide chain.

#include "afx/afxmsgmap.h"
#include "afx/afxstr.h"
#include "afx/afxtypes.h"

class CDynLinkLibrary;

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;  // where the resource search starts; null: the application
};

// The process's module state (one user-interface thread, one state).
AFX_MODULE_STATE* AfxGetModuleState();

// The application's (host program's) instance: a handle that stands for the main program.
HINSTANCE AfxGetInstanceHandle();
// The module state's current resource handle; the application's instance until set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

// Makes a module's resources current for the lifetime of the object, and restores the previous
// handle after.
class CAfxResourceSwitch {
 public:
  explicit CAfxResourceSwitch(HINSTANCE instance) : m_hSaved(AfxGetResourceHandle()) {
    AfxSetResourceHandle(instance);
  }
  ~CAfxResourceSwitch() { AfxSetResourceHandle(m_hSaved); }
  CAfxResourceSwitch(const CAfxResourceSwitch&) = delete;
  CAfxResourceSwitch& operator=(const CAfxResourceSwitch&) = delete;

 private:
  HINSTANCE m_hSaved;
};

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  CWinApp() = default;
  // Icon by id through the application's resource search; null when not found.
  HICON LoadIcon(UINT nIDResource) const;
  CString m_strAppName;
};

// The application object; the framework owns it.
CWinApp* AfxGetApp();
// The caption of message boxes: the application's name, by default the program's file name.
CString AfxGetAppName();
void AfxSetAppName(const CString& name);

struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HMODULE hResource = nullptr;
};

// Fills the record for a module being loaded. Fails (FALSE) for a null instance, or when the
// record is already initialised for another module.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// The module leaves the chain: its CDynLinkLibrary objects are deleted (the framework owns them;
// with bAll every library of the chain), the module state's current resource handle falls back
// to the application when it was the module's, and the record is cleared. Safe to call twice.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// An extension module in the process's chain. Made with new; the framework owns it from then on
// and deletes it in AfxTermExtensionModule.
class CDynLinkLibrary : public CCmdTarget {
  DECLARE_DYNAMIC(CDynLinkLibrary)

 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
  ~CDynLinkLibrary() override;  // leaves the chain
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

  HMODULE m_hModule;
  HMODULE m_hResource;
  BOOL m_bSystem;
  CDynLinkLibrary* m_pNextDLL = nullptr;  // next in the chain, null at its end
};

// The first library of the chain, or null. A library joins at the head, so the chain runs from the
// module loaded last to the one loaded first.
CDynLinkLibrary* AfxGetFirstDynLinkLibrary();
