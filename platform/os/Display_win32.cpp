#include "os/Display.h"

#include <windows.h>

namespace VdvOs {

bool HasDisplay(std::string& reason) {
  // Whether the system makes a window at all: a service's session has no desktop that takes
  // input, and Wine without an X display has no window driver. A hidden popup is made and
  // destroyed; nothing is shown.
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
  if (probe != nullptr) {
    DestroyWindow(probe);
    return true;
  }
  reason = "no display: the system makes no windows here (no interactive desktop)";
  return false;
}

}  // namespace VdvOs
