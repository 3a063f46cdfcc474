#include "afxwx/afxwxforeignowner.h"

#include <gdk/gdkx.h>

namespace afxwx {

GdkWindow* MakeTransientForForeignWindow(GtkWidget* window, unsigned long windowId) {
  GdkDisplay* display = gtk_widget_get_display(window);
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkWindow* owner = gdk_x11_window_foreign_new_for_display(display, static_cast<::Window>(windowId));
  if (owner == nullptr) return nullptr;
  gtk_widget_realize(window);
  gdk_window_set_transient_for(gtk_widget_get_window(window), owner);
  return owner;
}

}  // namespace afxwx
