#pragma once
// The few POSIX calls the tests make, for their Windows build (included before every test source
// there): the environment, a new scratch folder, the user id. Tests of what only POSIX has (other
// users, signals, sockets) are not built for Windows.

#ifdef _WIN32

// M_PI and the other constants of <math.h>.
#define _USE_MATH_DEFINES

#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>

#include "os/Environment.h"

// The system's environment, which the module and child processes read, and the C library's,
// which getenv reads (platform/os keeps both). A test that points XDG_DATA_HOME at a folder of its
// own, so that no default database of the user's is touched, points %LOCALAPPDATA% there too.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && VdvOs::GetEnvironment(name)) return 0;
  VdvOs::SetEnvironment(name, std::string(value));
  if (strcmp(name, "XDG_DATA_HOME") == 0) VdvOs::SetEnvironment("LOCALAPPDATA", std::string(value));
  return 0;
}
inline int unsetenv(const char* name) {
  VdvOs::SetEnvironment(name, std::nullopt);
  return 0;
}

// A new folder from a pattern that ends in XXXXXX.
inline char* mkdtemp(char* pattern) {
  const size_t length = strlen(pattern);
  char* tail = pattern + length - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    memcpy(tail, "XXXXXX", 6);
    if (_mktemp_s(pattern, length + 1) != 0) return nullptr;
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}

// Windows has no root: a test that drops root's rights has none to drop.
inline unsigned geteuid() { return 1000; }
inline int setuid(unsigned) { return 0; }

#endif
