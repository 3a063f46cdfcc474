#include "os/Environment.h"

#include <cstdlib>

#include "os/Wide.h"

namespace VdvOs {

std::optional<std::string> GetEnvironment(const char* name) {
  const std::wstring wideName = WideFromUtf8(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    // Not set, or set to the empty text.
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return Utf8FromWide(value);
}

std::optional<std::string> GetNonEmptyEnvironment(const char* name) {
  auto value = GetEnvironment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  // Both the system's block and the C library's copy, which getenv reads.
  const std::wstring wideName = WideFromUtf8(name);
  const std::wstring wideValue = value ? WideFromUtf8(*value) : std::wstring();
  SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr);
  _wputenv_s(wideName.c_str(), wideValue.c_str());
}

}  // namespace VdvOs
