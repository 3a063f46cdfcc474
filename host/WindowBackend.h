#pragma once
// The window backend for the manager: real windows when a display and the wx backend exist. The
// toolkit is loaded only here, so the commands that open no window never load it.

#include <string>

namespace host {

// Makes the real-window backend current. False with a one-line reason: beginning "no display"
// when there is no display ($DISPLAY unset) or the toolkit cannot open it, else naming what failed
// (the window backend's library missing from this build or installation).
bool InstallWindowBackend(std::string& reason);

// Closes the real windows' toolkit, once no dialog is open; the headless backend is current again.
void StopWindowBackend();

}  // namespace host
