#include "os/ModuleFile.h"

#include <dlfcn.h>
#include <errno.h>  // program_invocation_short_name
#include <sys/auxv.h>

#include <filesystem>
#include <system_error>

namespace VdvOs {

std::string ModuleFileOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return {};
  std::error_code ec;
  // For the main program dladdr gives the name it was started by (argv[0]: "vodiduvor" when found
  // on PATH), which names no file: the kernel knows the program's file.
  Dl_info program{};
  if (dladdr(reinterpret_cast<const void*>(getauxval(AT_ENTRY)), &program) != 0 && program.dli_fbase == info.dli_fbase) {
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return file.string();
  }
  if (info.dli_fname == nullptr || *info.dli_fname == '\0') return {};
  // dladdr gives the name the module was loaded by, which may be relative to the working folder
  // of that moment, or a link.
  const std::filesystem::path file = std::filesystem::weakly_canonical(info.dli_fname, ec);
  return ec ? std::string() : file.string();
}

std::string ModuleFolderOf(const void* address) {
  const std::string file = ModuleFileOf(address);
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

void* ModuleBaseOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

void* ProgramBase() {
  // The page where the main program's headers are loaded.
  unsigned long headers = getauxval(AT_PHDR);
  if (headers == 0) headers = reinterpret_cast<unsigned long>(&ProgramBase);
  return reinterpret_cast<void*>(headers & ~0xFFFUL);
}

std::string ProgramName() { return program_invocation_short_name; }

}  // namespace VdvOs
