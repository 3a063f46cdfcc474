#pragma once
// Shared by the native files of the Win32 backend (they include <windows.h>; nothing of afx).

// The wide-character forms of the system's macros (TreeView_InsertItem, TVITEM, ...).
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "afxwin32/win32native.h"

namespace afxwin32::native {

inline HWND H(NativeWindow window) { return static_cast<HWND>(window); }

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The module these files are linked into (its window classes are registered under it).
HINSTANCE ThisModule();

// The font of a dialog (the one the dialog manager made from the template).
HFONT DialogFont(HWND dialog);

// Registered once by Start.
bool RegisterGridClass(std::string& error);
// A WM_NOTIFY of a tree made by CreateTree: true when it was one, with the answer.
bool TreeNotify(HWND tree, const NMHDR& header, LRESULT& result);

}  // namespace afxwin32::native
