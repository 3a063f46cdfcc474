#pragma once
// The wx backend (real GTK windows, platform/afxwx), a library of its own that is loaded when a
// dialog first opens on a display, so that programs that never open a window never load the
// toolkit. Registered as the "wx" backend on Linux (afx/afxbackends.h).

class CString;
class CWindowBackend;

// The wx backend from libvodiduvor-afxwx.so.0 (found beside this library, else by the loader's
// search path), loaded and started on $DISPLAY on the first call; later calls return the same
// backend, or the same failure. Null with a one-line reason starting "no display" when $DISPLAY
// is not set or the library cannot open it, else with what failed. The toolkit is closed at exit,
// or by AfxUnloadWxWindowBackend.
CWindowBackend* AfxLoadWxWindowBackend(CString* reason = nullptr);
// Closes the loaded wx backend's toolkit (no dialog may be open); it cannot start again in this
// process. Does nothing when it was not loaded.
void AfxUnloadWxWindowBackend();
