#pragma once
// The Win32 backend (native dialogs and controls, platform/afxwin32), a library of its own that is
// loaded when a dialog first opens on the desktop, so that programs that never open a window
// never load it or the common controls. Registered as the "win32" backend on Windows
// (afx/afxbackends.h).

class CString;
class CWindowBackend;

// The Win32 backend from vodiduvor-afxwin32.dll (beside this library, else by the loader's
// search path), loaded and started on the first call; later calls return the same backend, or the
// same failure. Null with a one-line reason starting "no display" when the process has no
// interactive desktop, else with what failed.
CWindowBackend* AfxLoadWin32WindowBackend(CString* reason = nullptr);
// Ends the loaded backend (no dialog may be open). Does nothing when it was not loaded.
void AfxUnloadWin32WindowBackend();
