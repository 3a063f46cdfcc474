#include "host/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host {

bool ParseStrictDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  // from_chars also reads "inf", "nan" and hexadecimal-free exponents; only digits, one sign, one
  // point and an exponent are numbers here.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  }
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  }
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ParseStrictInt(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  }
  int parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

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
