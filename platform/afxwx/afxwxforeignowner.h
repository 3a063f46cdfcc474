#pragma once
// Windows of other programs or toolkits as owners of the backend's dialogs, apart from the views
// because the X11 headers' macros (None, Bool, Window…) clash with the toolkit's and afx's names.

#include <gtk/gtk.h>

namespace afxwx {

// Makes window transient for the X11 window windowId of its display, or for the top-level window
// that holds it when windowId is a window inside one (Tk's winfo_id). The owner's GdkWindow, with
// one reference for the caller (g_object_unref); null when the display is not X11 or has no such
// window (its X error is trapped).
GdkWindow* MakeTransientForForeignWindow(GtkWidget* window, unsigned long windowId);

}  // namespace afxwx
