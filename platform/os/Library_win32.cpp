#include "os/Library.h"

#include "os/ModuleFile.h"
#include "os/Wide.h"

namespace VdvOs {

void* OpenLibrary(const std::string& file, std::string& error) {
  // No message box of the system for a missing library: the caller says what failed.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE handle = LoadLibraryW(WideFromUtf8(file).c_str());
  const DWORD code = GetLastError();
  SetErrorMode(previous);
  if (handle != nullptr) return reinterpret_cast<void*>(handle);
  error = SystemErrorText(code);
  return nullptr;
}

void* OpenLibraryBeside(const void* address, const std::string& file, std::string& error) {
  const std::string folder = ModuleFolderOf(address);
  if (!folder.empty()) {
    std::string ignored;
    if (void* handle = OpenLibrary(folder + "\\" + file, ignored)) return handle;
  }
  return OpenLibrary(file, error);
}

void* FindSymbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

}  // namespace VdvOs
