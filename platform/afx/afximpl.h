#pragma once
// Internals shared by the window layer's sources; not for its users.

#include "afx/afxtypes.h"

class CDialog;
class CWnd;
struct MSG;

namespace afx_impl {

// Handles of window models: allocated once, never reused.
HWND AllocateWindowHandle(CWnd* window);
void ReassignWindowHandle(HWND handle, CWnd* window);
void ReleaseWindowHandle(HWND handle);
CWnd* LookUpWindowHandle(HWND handle);

void QueuePostedMessage(const MSG& msg);

// The modal dialogs, outermost first.
void PushModalDialog(CDialog* dialog);
void PopModalDialog(CDialog* dialog);

}  // namespace afx_impl
