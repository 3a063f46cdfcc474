#include "XInput.h"

#include <gtk/gtk.h>
#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vdv_test {

XInput::XInput() : m_display(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

void XInput::Flush() { XFlush(m_display); }

void XInput::MoveTo(int x, int y) {
  if (m_display == nullptr) return;
  XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
  Flush();
}

void XInput::Click(int x, int y, int button) {
  if (m_display == nullptr) return;
  MoveTo(x, y);
  XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), True, CurrentTime);
  XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), False, CurrentTime);
  Flush();
}

void XInput::DoubleClick(int x, int y) {
  if (m_display == nullptr) return;
  MoveTo(x, y);
  // The second press follows the first release after 60 ms (the server waits that long), well
  // within a double-click time.
  XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
  XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
  XTestFakeButtonEvent(m_display, 1, True, 60);
  XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
  Flush();
}

void XInput::Key(const char* keysymName, bool shift, bool control) {
  if (m_display == nullptr) return;
  KeySym keysym = XStringToKeysym(keysymName);
  KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(m_display, keysym);
  if (code == 0) return;
  KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
  KeyCode controlCode = XKeysymToKeycode(m_display, XK_Control_L);
  if (shift) XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
  if (control) XTestFakeKeyEvent(m_display, controlCode, True, CurrentTime);
  XTestFakeKeyEvent(m_display, code, True, CurrentTime);
  XTestFakeKeyEvent(m_display, code, False, CurrentTime);
  if (control) XTestFakeKeyEvent(m_display, controlCode, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
  Flush();
}

void XInput::Type(const std::string& text) {
  for (char ch : text) {
    std::string name;
    if (ch == '.') {
      name = "period";
    } else if (ch == '-') {
      name = "minus";
    } else if (ch == ' ') {
      name = "space";
    } else {
      name = std::string(1, ch);
    }
    bool upper = ch >= 'A' && ch <= 'Z';
    if (upper) name = std::string(1, static_cast<char>(ch - 'A' + 'a'));
    Key(name.c_str(), upper);
  }
}

void XInput::FocusWindow(unsigned long xid) {
  if (m_display == nullptr || xid == 0) return;
  XSetInputFocus(m_display, xid, RevertToPointerRoot, CurrentTime);
  Flush();
}

unsigned long XWindowOfWidget(void* gtkWidget) {
  if (gtkWidget == nullptr) return 0;
  GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(gtkWidget));
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
  return GDK_WINDOW_XID(window);
}

}  // namespace vdv_test
