#include "os/Display.h"

#include <windows.h>

namespace VdvOs {

bool HasDisplay(std::string& reason) {
  // A service or a locked-down session has no desktop that takes input.
  if (HDESK desktop = OpenInputDesktop(0, FALSE, GENERIC_READ)) {
    CloseDesktop(desktop);
    return true;
  }
  if (GetSystemMetrics(SM_CXSCREEN) > 0) return true;
  reason = "no display: the windows need an interactive desktop session";
  return false;
}

}  // namespace VdvOs
