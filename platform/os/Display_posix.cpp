#include "os/Display.h"

#include "os/Environment.h"

namespace VdvOs {

bool HasDisplay(std::string& reason) {
  if (GetNonEmptyEnvironment("DISPLAY")) return true;
  reason = "no display: the windows need a graphical session ($DISPLAY is not set)";
  return false;
}

}  // namespace VdvOs
