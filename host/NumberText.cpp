#include "host/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host {

std::string FormatTableNumber(double value) {
  if (value == 0.0) return "0";  // also -0.0
  char rounded[40];
  std::snprintf(rounded, sizeof rounded, "%.15g", value);
  return rounded;
}

double RoundedToTableDigits(double value) {
  if (!std::isfinite(value)) return value;
  // to_chars and from_chars ignore the locale, which a window toolkit may have changed.
  char rounded[40];
  const auto written = std::to_chars(rounded, rounded + sizeof rounded, value, std::chars_format::general, 15);
  double back = value;
  std::from_chars(rounded, written.ptr, back);
  return back;
}

}  // namespace host
