#include "host/XTestKeys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace hosttest {
namespace {

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

std::string WindowName(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return name;
}

long WindowPid(Display* display, Window window) {
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (count == 1 && format == 32) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

Window FindViewableWindow(Display* display, Window parentWindow, int pid, const std::string& title) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int k = 0; k < count && !found; ++k) {
    XWindowAttributes attributes;
    if (WindowName(display, children[k]) == title && WindowPid(display, children[k]) == pid &&
        XGetWindowAttributes(display, children[k], &attributes) && attributes.map_state == IsViewable)
      found = children[k];
    else
      found = FindViewableWindow(display, children[k], pid, title);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::unique_ptr<XTestKeys> XTestKeys::Open(const std::string& displayName, std::string* error) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) {
    if (error) *error = "cannot open the display " + displayName;
    return nullptr;
  }
  int event = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &errorBase, &major, &minor)) {
    XCloseDisplay(display);
    if (error) *error = "the display " + displayName + " has no XTest extension";
    return nullptr;
  }
  return std::unique_ptr<XTestKeys>(new XTestKeys(display));
}

XTestKeys::~XTestKeys() { XCloseDisplay(AsDisplay(m_display)); }

bool XTestKeys::PressInWindow(int pid, const std::string& title, Key key, int timeoutMilliseconds) {
  return PressKeysInWindow(pid, title, {key}, timeoutMilliseconds);
}

unsigned long XTestKeys::WaitForWindow(int pid, const std::string& title, int timeoutMilliseconds) {
  Display* display = AsDisplay(m_display);
  Window window = 0;
  for (int waited = 0; waited < timeoutMilliseconds && !window; waited += 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindViewableWindow(display, DefaultRootWindow(display), pid, title);
  }
  return window;
}

unsigned long XTestKeys::TransientFor(unsigned long window) {
  Window owner = 0;
  if (!XGetTransientForHint(AsDisplay(m_display), static_cast<Window>(window), &owner)) return 0;
  return owner;
}

bool XTestKeys::PressKeysInWindow(int pid, const std::string& title, const std::vector<Key>& keys,
                                  int timeoutMilliseconds) {
  Display* display = AsDisplay(m_display);
  const Window window = WaitForWindow(pid, title, timeoutMilliseconds);
  if (!window) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the dialog settles
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (Key key : keys) {
    KeySym symbol = XK_Return;
    switch (key) {
      case Key::Return: symbol = XK_Return; break;
      case Key::Escape: symbol = XK_Escape; break;
      case Key::Tab: symbol = XK_Tab; break;
      case Key::Down: symbol = XK_Down; break;
    }
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    // Each key is handled before the next: focus moves and selections are the toolkit's work.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

}  // namespace hosttest
