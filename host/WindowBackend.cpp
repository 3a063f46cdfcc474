#include "host/WindowBackend.h"

#include "afx/afxbackend.h"
#include "afx/afxstr.h"

namespace host {

bool InstallWindowBackend(std::string& reason) {
  // The platform's real windows; a toolkit is loaded here, on demand: the other commands never
  // load it.
  CString error;
  CWindowBackend* backend = AfxStartWindowBackend(nullptr, &error);
  if (backend == nullptr) {
    reason = error.str();
    if (reason.rfind("no display", 0) == 0) reason += "; scenario scripts run without one (vodiduvor run)";
    return false;
  }
  AfxSetWindowBackend(backend);
  return true;
}

void StopWindowBackend() { AfxStopWindowBackends(); }

}  // namespace host
