#include "afxwx/afxwxforeignowner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace afxwx {
namespace {

bool HasProperty(::Display* x, ::Window window, ::Atom property) {
  ::Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(x, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type != None;
}

// The top-level window that holds window: the window itself or the ancestor a window manager
// manages (it carries WM_STATE), else, without a window manager, the ancestor just below the root.
// Toolkits hand out the id of a window inside their top-level (Tk's winfo_id, a child widget's own
// window), but a dialog's transient-for names a top-level window; a window manager does not keep
// the dialog above a window that is none.
::Window TopLevelWindowOf(::Display* x, ::Window window) {
  const ::Atom wmState = XInternAtom(x, "WM_STATE", True);
  ::Window at = window;
  for (int depth = 0; depth < 64; ++depth) {  // no real window tree is that deep
    if (wmState != None && HasProperty(x, at, wmState)) return at;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, at, &root, &parent, &children, &count)) return window;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) return at;
    at = parent;
  }
  return window;
}

}  // namespace

GdkWindow* MakeTransientForForeignWindow(GtkWidget* window, unsigned long windowId) {
  GdkDisplay* display = gtk_widget_get_display(window);
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkWindow* given = gdk_x11_window_foreign_new_for_display(display, static_cast<::Window>(windowId));
  if (given == nullptr) return nullptr;
  gdk_x11_display_error_trap_push(display);
  const ::Window topLevel = TopLevelWindowOf(gdk_x11_display_get_xdisplay(display), static_cast<::Window>(windowId));
  gdk_x11_display_error_trap_pop_ignored(display);
  GdkWindow* owner = given;
  if (topLevel != static_cast<::Window>(windowId)) {
    if (GdkWindow* top = gdk_x11_window_foreign_new_for_display(display, topLevel)) {
      g_object_unref(given);
      owner = top;
    }
  }
  gtk_widget_realize(window);
  gdk_window_set_transient_for(gtk_widget_get_window(window), owner);
  return owner;
}

}  // namespace afxwx
