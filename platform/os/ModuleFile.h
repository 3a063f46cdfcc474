#pragma once
// The file of the module (a shared library or the program) that holds an address of its code or
// data: dladdr on POSIX, GetModuleHandleExW on Windows.

#include <string>

namespace VdvOs {

// The module's file as an absolute UTF-8 path; empty when it cannot be known.
std::string ModuleFileOf(const void* address);

// The folder that file lies in (UTF-8, without a trailing separator); empty when not known.
std::string ModuleFolderOf(const void* address);

// The module's load address, its instance handle; null when not known.
void* ModuleBaseOf(const void* address);

// The main program's instance handle: nonzero and fixed for the process.
void* ProgramBase();

// The main program's name, as it was started, without its folder (and without ".exe").
std::string ProgramName();

}  // namespace VdvOs
