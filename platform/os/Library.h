#pragma once
// Loading a library while the program runs and finding its functions (dlopen on POSIX,
// LoadLibraryW on Windows). A library opened here stays loaded for the rest of the process.

#include <string>

namespace VdvOs {

// Opens the library file (a UTF-8 name or path). Null, with the loader's reason in error, when it
// cannot be loaded.
void* OpenLibrary(const std::string& file, std::string& error);

// Opens file from the folder of the library or program that holds address (the project's
// libraries lie together, in the build tree as installed), else wherever the loader's search path
// finds it. Null with the loader's reason.
void* OpenLibraryBeside(const void* address, const std::string& file, std::string& error);

// The address of an exported function or variable of library; null when it has none of that name.
void* FindSymbol(void* library, const char* name);

}  // namespace VdvOs
