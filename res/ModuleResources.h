#pragma once
// The module's resource files, compiled in at build time: the resource script, the header it
// includes, and the icon files it names.

#include <span>

#include "afx/afxresource.h"

inline constexpr const char* kVODiduvorResourceScript = "VODiduvor.rc";
// The manager's button icons, registered under an instance of their own (entry/ModuleInit.cpp).
inline constexpr const char* kButtonIconsResourceScript = "ButtonIcons.rc";

std::span<const AfxResourceFile> VODiduvorResourceFiles();
