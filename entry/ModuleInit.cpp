#include "entry/ModuleInit.h"

#include "afx/afxbackends.h"
#include "afx/afxresource.h"
#include "afx/afxtrace.h"
#include "os/ModuleFile.h"
#include "records/NewCatalogue.h"
#include "res/ModuleResources.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

AFX_EXTENSION_MODULE g_module;  // constant-initialised: usable before any other start-up code
// The manager's button icons: a resource library of this module with a handle of its own (the
// record's address), searched after the application's resources so that a host may replace them.
AFX_EXTENSION_MODULE g_buttonIcons;

HINSTANCE ButtonIconsHandle() { return reinterpret_cast<HINSTANCE>(&g_buttonIcons); }

// A failure leaves the buttons without icons; the manager works without them.
void AttachButtonIcons(HINSTANCE instance) {
  CString error;
  if (!AfxRegisterResourceFiles(ButtonIconsHandle(), kButtonIconsResourceScript, VODiduvorResourceFiles(), &error)) {
    AfxTraceFault("VODiduvor: the button icons cannot be read: %s", error.GetString());
    return;
  }
  AfxInitExtensionModule(g_buttonIcons, instance);
  g_buttonIcons.hResource = ButtonIconsHandle();
  new CDynLinkLibrary(g_buttonIcons, TRUE);  // owned by the framework; leaves with the module
}

HINSTANCE ThisModuleInstance() { return static_cast<HINSTANCE>(VdvOs::ModuleBaseOf(&g_module)); }

// Process attach. A shared object cannot refuse to load from here; a failure leaves the module
// record uninitialised, which the entry points check.
__attribute__((constructor)) void AttachModule() {
  // The windows an entry point may open on: the headless backend and those of this platform.
  AfxRegisterWindowBackends();
  // A new default database is filled with the national catalogue, whoever opens it first.
  CQVDBGlobalSetting::SetNewStoreFiller(&Quelmor::FillNewCatalogue);
  // An older catalogue learns which of its rows are the national code's.
  CQVDBGlobalSetting::SetOlderCatalogueUpgrader(&Quelmor::UpgradeOlderCatalogue);
  HINSTANCE instance = ThisModuleInstance();
  if (instance == nullptr) {
    AfxTraceFault("VODiduvor: the module cannot find its own load address");
    return;
  }
  CString error;
  if (!AfxRegisterResourceFiles(instance, kVODiduvorResourceScript, VODiduvorResourceFiles(), &error)) {
    AfxTraceFault("VODiduvor: the module's resources cannot be read: %s", error.GetString());
    return;
  }
  if (!AfxInitExtensionModule(g_module, instance)) {
    AfxUnregisterResources(instance);
    AfxTraceFault("VODiduvor: the extension module cannot be initialised");
    return;
  }
  new CDynLinkLibrary(g_module);  // owned by the framework from here on
  AttachButtonIcons(instance);
}

// Process detach.
__attribute__((destructor)) void DetachModule() {
  // The loader is this module's code, which is going away.
  if (CQVDBGlobalSetting::GetNewStoreFiller() == &Quelmor::FillNewCatalogue) CQVDBGlobalSetting::SetNewStoreFiller(nullptr);
  if (CQVDBGlobalSetting::GetOlderCatalogueUpgrader() == &Quelmor::UpgradeOlderCatalogue)
    CQVDBGlobalSetting::SetOlderCatalogueUpgrader(nullptr);
  HINSTANCE instance = g_module.hModule;
  AfxTermExtensionModule(g_module);  // both libraries of the module leave the chain
  AfxTermExtensionModule(g_buttonIcons);
  AfxUnregisterResources(ButtonIconsHandle());
  if (instance != nullptr) AfxUnregisterResources(instance);
}

}  // namespace

AFX_EXTENSION_MODULE& VODiduvorModule() { return g_module; }
bool VODiduvorModuleReady() { return g_module.bInitialized != FALSE; }
