#pragma once
// Environment variables as UTF-8 text (on Windows the wide environment, so that a path with
// Chinese characters in VODIDUVOR_DB arrives whole).

#include <optional>
#include <string>

namespace VdvOs {

// The variable's value; none when it is not set.
std::optional<std::string> GetEnvironment(const char* name);

// Its value when set and not empty, else none.
std::optional<std::string> GetNonEmptyEnvironment(const char* name);

// Sets (value) or removes (none) a variable of this process.
void SetEnvironment(const char* name, const std::optional<std::string>& value);

}  // namespace VdvOs
