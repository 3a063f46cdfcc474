#pragma once
// The window backends of this platform, registered with the backend seam (afx/afxbackend.h):
// the headless backend ("headless", the default) and the real windows of the platform ("wx" on
// Linux). The window layer registers them when it is loaded and the module's start-up again
// (a second registration changes nothing); a program that brings a backend of its own registers
// it beside them with AfxRegisterWindowBackend.

void AfxRegisterWindowBackends();
