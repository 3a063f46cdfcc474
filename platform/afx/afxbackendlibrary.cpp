#include "afx/afxbackendlibrary.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "afx/afxbackend.h"
#include "os/Library.h"

namespace {

// The libraries started, stopped at exit in the order they started.
std::vector<const CBackendLibrary*>& StartedLibraries() {
  static auto* started = new std::vector<const CBackendLibrary*>;  // lives to the process's end
  return *started;
}

void StopLibrariesAtExit() {
  for (const CBackendLibrary* library : StartedLibraries()) library->Stop();
}

}  // namespace

CWindowBackend* CBackendLibrary::Start(CString* reason) {
  if (!m_bTried) {
    m_bTried = true;
    std::string error;
    // Beside this library (the build tree and an installed tree keep them together).
    void* library = VdvOs::OpenLibraryBeside(reinterpret_cast<const void*>(&StopLibrariesAtExit), m_file, error);
    if (library == nullptr) {
      m_strFailure = FormatString("the window backend %s cannot be loaded: %s", m_file, error.c_str());
      if (m_package != nullptr) m_strFailure += FormatString("; install the package %s", m_package);
    } else {
      m_start = reinterpret_cast<StartFunction>(VdvOs::FindSymbol(library, m_startName));
      m_stop = reinterpret_cast<StopFunction>(VdvOs::FindSymbol(library, m_stopName));
      if (m_start == nullptr || m_stop == nullptr) {
        m_start = nullptr;
        m_strFailure = FormatString("the window backend %s lacks its start and stop functions", m_file);
      }
    }
  }
  if (m_start == nullptr) {
    if (reason) *reason = m_strFailure;
    return nullptr;
  }
  // The library keeps the started backend; a second start returns it, or why it cannot start.
  CString error;
  CWindowBackend* backend = m_start(&error);
  if (backend == nullptr) {
    if (reason) *reason = error;
    return nullptr;
  }
  if (!m_bStopAtExit) {
    m_bStopAtExit = true;
    if (StartedLibraries().empty()) std::atexit(StopLibrariesAtExit);
    StartedLibraries().push_back(this);
  }
  return backend;
}

void CBackendLibrary::Stop() const {
  if (m_stop != nullptr) m_stop();  // makes the headless default current if this backend was
}
