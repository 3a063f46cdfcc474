/*
 * Resolves the grid theme number from an override or the environment. The variable is read again
 * on each query without an override, and the number's range is not checked here.
 */
#include "vurorozod/PropertyTheme.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Quelmor {
namespace {

// An optional, so that an override of 0 differs from having none.
std::optional<int>& Override() {
  static std::optional<int> value;
  return value;
}

int ThemeFromEnvironment() {
  const char* text = std::getenv("VODIDUVOR_GRID_THEME");
  if (!text || !*text) return kDefaultPropertyTheme;
  int value = 0;
  const char* end = text + std::strlen(text);
  auto [stop, ec] = std::from_chars(text, end, value);
  // "2" passes; "2x", " 2" and numbers too large for int fall back to the default.
  if (ec != std::errc() || stop != end) {
    std::fprintf(stderr, "VODIDUVOR_GRID_THEME=\"%s\" is not a whole number; using the default grid theme %d\n",
                 text, kDefaultPropertyTheme);
    return kDefaultPropertyTheme;
  }
  return value;
}

}  // namespace

int GetPropertyTheme() { return Override() ? *Override() : ThemeFromEnvironment(); }

void SetPropertyTheme(int theme) { Override() = theme; }

void ResetPropertyTheme() { Override().reset(); }

}  // namespace Quelmor
