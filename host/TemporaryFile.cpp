#include "host/TemporaryFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

std::FILE* OpenTemporaryFile(std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/vodiduvor-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
    return nullptr;
  }
  unlink(pattern.c_str());
  std::FILE* file = fdopen(descriptor, "w+b");
  if (!file) {
    error = std::string("cannot open a temporary file: ") + std::strerror(errno);
    close(descriptor);
  }
  return file;
}

}  // namespace host
