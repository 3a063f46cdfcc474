#include "host/WindowBackend.h"

#include <cstdlib>

#ifdef VDV_HOST_WITH_WX
#include "afxwx/afxwxbackend.h"
#endif

namespace host {

bool InstallWindowBackend(std::string& reason) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    reason = "no display: the manager needs a graphical session ($DISPLAY is not set); "
             "scenario scripts run without one (vodiduvor run)";
    return false;
  }
#ifdef VDV_HOST_WITH_WX
  CString error;
  CWxWindowBackend* backend = AfxWxStartBackend(&error);
  if (backend == nullptr) {
    reason = "no display: the windows cannot be opened on " + std::string(display) + ": " + error.str();
    return false;
  }
  AfxSetWindowBackend(backend);
  return true;
#else
  reason = "no display: this build has no window backend (wxWidgets); "
           "scenario scripts run without one (vodiduvor run)";
  return false;
#endif
}

void StopWindowBackend() {
#ifdef VDV_HOST_WITH_WX
  AfxWxStopBackend();
#endif
}

}  // namespace host
