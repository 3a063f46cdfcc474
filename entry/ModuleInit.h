#pragma once
// Module start-up and shut-down. When the host loads the module, the module's record is filled
// with its instance (its load address), its compiled-in resources are registered under that
// instance, and a CDynLinkLibrary for it joins the process's chain of extension modules; a second,
// system library of the module holds the manager's button icons (1013 to 1016), which the
// resource search finds after the application's own, so a host's icons of those ids win. When the
// host unloads the module, both leave the chain and their resources are unregistered.
//
// The entry points make the module's resources current around each dialog:
//   CAfxResourceSwitch useModule(VODiduvorModule().hResource);

#include "afx/afxmodule.h"

// The module's extension-module record; hResource is the module's instance while it is loaded.
AFX_EXTENSION_MODULE& VODiduvorModule();
// False when start-up failed (the module's resources could not be read); the reason went to
// standard error. Entry points then open no dialog.
bool VODiduvorModuleReady();
