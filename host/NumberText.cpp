#include "host/NumberText.h"

#include <cmath>
#include <cstdio>

namespace host {

std::string FormatTableNumber(double value) {
  if (value == 0.0) return "0";  // also -0.0
  char rounded[40];
  std::snprintf(rounded, sizeof rounded, "%.15g", value);
  return rounded;
}

}  // namespace host
