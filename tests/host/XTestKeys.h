#pragma once
// Real key presses in a window of an X display through XTest, kept apart from the tests because
// Xlib's macros (None, True, Bool…) clash with other headers.

#include <memory>
#include <string>
#include <vector>

namespace hosttest {

class XTestKeys {
 public:
  enum class Key { Return, Escape, Tab, Down };

  // Null with *error set when the display cannot be opened or has no XTest.
  static std::unique_ptr<XTestKeys> Open(const std::string& displayName, std::string* error);
  ~XTestKeys();

  // Waits up to timeoutMilliseconds for a mapped window of process pid (_NET_WM_PID) titled title
  // (_NET_WM_NAME, UTF-8), gives it the input focus and presses key there. False when no such
  // window appeared.
  bool PressInWindow(int pid, const std::string& title, Key key, int timeoutMilliseconds);
  // The same with several keys, one after another.
  bool PressKeysInWindow(int pid, const std::string& title, const std::vector<Key>& keys, int timeoutMilliseconds);
  // The X11 id of that window once it is there (0 when it did not appear), without touching it.
  unsigned long WaitForWindow(int pid, const std::string& title, int timeoutMilliseconds);
  // The window the X11 window is transient for (WM_TRANSIENT_FOR), 0 for none.
  unsigned long TransientFor(unsigned long window);

 private:
  explicit XTestKeys(void* display) : m_display(display) {}
  void* m_display;  // Display*
};

}  // namespace hosttest
