#pragma once
// The window backend for the manager: real windows when a display and the wx backend exist.

#include <string>

namespace host {

// Makes the real-window backend current. False, with a one-line reason beginning "no display",
// when there is no display ($DISPLAY unset), the toolkit cannot start on it, or this build has no
// window backend.
bool InstallWindowBackend(std::string& reason);

// Closes the real windows' toolkit, once no dialog is open; the headless backend is current again.
void StopWindowBackend();

}  // namespace host
