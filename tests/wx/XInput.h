#pragma once
// Real input for the window tests: XTest events on the test display, as a person's mouse and
// keyboard give them. Each call sends its events and returns at once (it never runs the event
// loop, so a click that opens a modal dialog opens it in the loop that is running, not inside the
// caller). The windows see the events when the loop next runs.

#include <string>
#include <vector>

struct _XDisplay;

namespace vdv_test {

class XInput {
 public:
  XInput();
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  bool IsOpen() const { return m_display != nullptr; }

  // Screen pixels.
  void MoveTo(int x, int y);
  void Click(int x, int y, int button = 1);  // 1 left, 3 right
  void DoubleClick(int x, int y);
  // A key by its X keysym name: "Return", "Escape", "Tab", "Down", "Right", "F10", "a", "period".
  void Key(const char* keysymName, bool shift = false, bool control = false);
  // Types ASCII text (letters, digits, '.', '-', ' ').
  void Type(const std::string& text);
  // Types any text (UTF-8, Chinese too) as the key presses an input method turns into characters:
  // each character is the keysym of a key code that has none, mapped for the time being (the
  // codes are given back when this object goes).
  void TypeUnicode(const std::string& utf8);
  // Gives the keyboard to a top-level X window (the tests run without a window manager).
  void FocusWindow(unsigned long xid);

 private:
  void Flush();
  // A key code without keysyms, not yet mapped by TypeUnicode; 0 when none is left.
  unsigned char SpareKeyCode();
  _XDisplay* m_display = nullptr;
  std::vector<unsigned char> m_borrowedCodes;  // mapped by TypeUnicode, to be cleared again
};

}  // namespace vdv_test

namespace vdv_test {
// The X window of a realised GTK widget (a top-level window's), 0 when it has none.
unsigned long XWindowOfWidget(void* gtkWidget);
}  // namespace vdv_test
