#include "os/ModuleFile.h"

#include <vector>

#include "os/Wide.h"

namespace VdvOs {
namespace {

HMODULE ModuleOf(const void* address) {
  if (address == nullptr) return nullptr;  // GetModuleHandleExW would name the program
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

}  // namespace

std::string ModuleFileOf(const void* address) {
  HMODULE module = ModuleOf(address);
  if (module == nullptr) return {};
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Utf8FromWide(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);  // a long path was cut off
  }
}

std::string ModuleFolderOf(const void* address) {
  const std::string file = ModuleFileOf(address);
  const std::size_t separator = file.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : file.substr(0, separator);
}

void* ModuleBaseOf(const void* address) { return reinterpret_cast<void*>(ModuleOf(address)); }

void* ProgramBase() { return reinterpret_cast<void*>(GetModuleHandleW(nullptr)); }

std::string ProgramName() {
  std::string file = ModuleFileOf(reinterpret_cast<const void*>(GetModuleHandleW(nullptr)));
  const std::size_t separator = file.find_last_of("\\/");
  if (separator != std::string::npos) file.erase(0, separator + 1);
  if (file.size() > 4 && _stricmp(file.c_str() + file.size() - 4, ".exe") == 0) file.resize(file.size() - 4);
  return file;
}

}  // namespace VdvOs
