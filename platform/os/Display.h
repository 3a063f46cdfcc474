#pragma once
// Whether real windows can be shown: a display on POSIX ($DISPLAY), an interactive desktop on
// Windows.

#include <string>

namespace VdvOs {

// True when there is one; else false with a one-line reason that starts with "no display".
bool HasDisplay(std::string& reason);

}  // namespace VdvOs
