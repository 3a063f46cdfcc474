#pragma once
// Marks a class or function that leaves its object file; everything else in the module is hidden.
// What leaves the module is what its version script (entry/VODiduvor.map) names: its interface.
// The module's tools keep the mark for the command's library (vodiduvor_tools), which links the
// same objects.
#ifdef _WIN32
// A DLL built by MinGW exports its symbols (cmake/VdvWindows.cmake); the C interface is the Windows
// host's boundary.
#define VODIDUVOR_API
#else
#define VODIDUVOR_API __attribute__((visibility("default")))
#endif
