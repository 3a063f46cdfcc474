#pragma once
// A window backend in a library of its own (the wx backend on Linux, the Win32 backend on
// Windows), loaded beside the window layer when a dialog first opens on a display, so that
// programs that never open a window never load it or its toolkit. The library exports two C
// functions for this loader: one that starts the backend (CWindowBackend* (*)(CString* error))
// and one that stops it (void (*)()).

#include "afx/afxstr.h"

class CWindowBackend;

class CBackendLibrary {
 public:
  // file: the library's file name, looked for beside this library, else by the loader's search
  // path; startName, stopName: its two functions; package: the package that installs it (and
  // what it needs), named when it cannot be loaded, or null. Static texts.
  CBackendLibrary(const char* file, const char* startName, const char* stopName, const char* package = nullptr)
      : m_file(file), m_startName(startName), m_stopName(stopName), m_package(package) {}
  CBackendLibrary(const CBackendLibrary&) = delete;
  CBackendLibrary& operator=(const CBackendLibrary&) = delete;

  // Loads the library on the first call (it stays loaded) and starts its backend; later calls
  // return the same backend, or the same failure. Null with a one-line reason. The backend is
  // stopped at exit, or by Stop.
  CWindowBackend* Start(CString* reason);
  // Stops a started backend (no dialog may be open); nothing when it was not loaded.
  void Stop() const;

 private:
  using StartFunction = CWindowBackend* (*)(CString* error);
  using StopFunction = void (*)();

  const char* m_file;
  const char* m_startName;
  const char* m_stopName;
  const char* m_package;  // null: none to name
  bool m_bTried = false;  // the library was looked for
  StartFunction m_start = nullptr;
  StopFunction m_stop = nullptr;
  bool m_bStopAtExit = false;
  CString m_strFailure;  // why the library cannot be used
};
