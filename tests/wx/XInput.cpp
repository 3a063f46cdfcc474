/*
 * Synthesises pointer and keyboard input through the XTest extension, over an X connection
 * separate from the toolkit's. ASCII text goes through the existing keyboard map as named keysyms,
 * with Shift for capitals, while Unicode text first maps unused key codes to the characters it
 * needs. Xlib buffers requests, so the input paths end by flushing them to the server. The window
 * lookup at the end supplies the id that the focus call takes.
 */
#include "XInput.h"

#include <gtk/gtk.h>
#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

namespace vdv_test {

// A null name selects the display in the DISPLAY variable. If it cannot be opened the pointer
// stays null, and the input methods then do nothing.
XInput::XInput() : m_display(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
  if (m_display == nullptr) return;
  // The keyboard map belongs to the server, not to this connection, so the borrowed codes would
  // stay mapped after closing unless cleared here.
  for (unsigned char code : m_borrowedCodes) {
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(m_display, code, 1, &none, 1);
  }
  XCloseDisplay(m_display);
}

unsigned char XInput::SpareKeyCode() {
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(m_display, &minCode, &maxCode);
  int perCode = 0;
  // The result is one flat table with perCode entries for each code, starting at minCode: with
  // minCode 8 and perCode 7, code 10 starts at index 14.
  KeySym* keysyms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  unsigned char spare = 0;
  for (int code = maxCode; code >= minCode && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && keysyms[(code - minCode) * perCode + i] == NoSymbol;
    bool borrowed = std::find(m_borrowedCodes.begin(), m_borrowedCodes.end(), code) != m_borrowedCodes.end();
    if (empty && !borrowed) spare = static_cast<unsigned char>(code);
  }
  XFree(keysyms);
  return spare;
}

void XInput::TypeUnicode(const std::string& utf8) {
  if (m_display == nullptr) return;
  for (std::size_t i = 0; i < utf8.size();) {
    // One UTF-8 sequence.
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits. For E4 B8 AD, length is 3 and the mask 0x0F,
    // giving 4, then 0x138, then 0x4E2D; the keysym becomes 0x1004E2D.
    unsigned long codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    // Each character takes a new code, even a repeated one: clients translate a code when they
    // handle the event, so remapping one already used could change earlier text.
    unsigned char code = SpareKeyCode();
    if (code == 0) return;
    m_borrowedCodes.push_back(code);
    // Latin-1 keysyms are their code points; every other character has keysym 0x1000000 + U.
    KeySym keysym = codePoint < 0x100 ? codePoint : 0x1000000 | codePoint;
    XChangeKeyboardMapping(m_display, code, 1, &keysym, 1);
    XSync(m_display, False);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
  }
  Flush();
}

void XInput::Flush() { XFlush(m_display); }

void XInput::MoveTo(int x, int y) {
  if (m_display == nullptr) return;
  // Screen -1 means the one the pointer is on.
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
  // Modifiers go down before the key and come up after it, in reverse order, so none stays held
  // for later input.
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
    // Key looks up only a key code, which "A" and "a" normally share, so the capital has to come
    // from Shift.
    if (upper) name = std::string(1, static_cast<char>(ch - 'A' + 'a'));
    Key(name.c_str(), upper);
  }
}

void XInput::FocusWindow(unsigned long xid) {
  if (m_display == nullptr || xid == 0) return;
  // The window must be viewable, or the server answers with a BadMatch error.
  XSetInputFocus(m_display, xid, RevertToPointerRoot, CurrentTime);
  Flush();
}

unsigned long XWindowOfWidget(void* gtkWidget) {
  if (gtkWidget == nullptr) return 0;
  GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(gtkWidget));
  // An unrealised widget has no GdkWindow, and an XID exists only under GDK's X11 backend.
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
  return GDK_WINDOW_XID(window);
}

}  // namespace vdv_test
