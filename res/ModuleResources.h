#pragma once
// The module's resource files, compiled in at build time: the resource script, the header it
// includes, and the icon files it names.

#include <span>

#include "afx/afxresource.h"

inline constexpr const char* kVODiduvorResourceScript = "VODiduvor.rc";

std::span<const AfxResourceFile> VODiduvorResourceFiles();
