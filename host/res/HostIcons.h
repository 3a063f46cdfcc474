#pragma once
// The icons the host program supplies to the module: the four buttons of the weather manager
// (delete 1013, add 1014, modify 1015, copy 1016), 16 by 16 pixels, drawn for this program. The
// module does not hold them; its manager finds them through the application's resource search, so
// the host registers them under the application's instance at start-up:
//
//   CString error;
//   if (!RegisterHostIcons(AfxGetInstanceHandle(), &error)) ... // the buttons then show no icon

#include "afx/afxstr.h"
#include "afx/afxtypes.h"

// Registers the icons' resource script under instance, replacing what was registered there before.
// False with the reason in *error when the script cannot be read.
bool RegisterHostIcons(HINSTANCE instance, CString* error = nullptr);
