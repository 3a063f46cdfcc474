#include "os/Library.h"

#include <dlfcn.h>

#include "os/ModuleFile.h"

namespace VdvOs {

void* OpenLibrary(const std::string& file, std::string& error) {
  if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  const char* reason = dlerror();
  error = reason != nullptr ? reason : "not found";
  return nullptr;
}

void* OpenLibraryBeside(const void* address, const std::string& file, std::string& error) {
  const std::string folder = ModuleFolderOf(address);
  if (!folder.empty()) {
    std::string ignored;
    if (void* handle = OpenLibrary(folder + "/" + file, ignored)) return handle;
  }
  return OpenLibrary(file, error);
}

void* FindSymbol(void* library, const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }

}  // namespace VdvOs
