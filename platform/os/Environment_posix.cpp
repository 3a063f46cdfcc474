#include "os/Environment.h"

#include <cstdlib>

namespace VdvOs {

std::optional<std::string> GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> GetNonEmptyEnvironment(const char* name) {
  auto value = GetEnvironment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

}  // namespace VdvOs
