#pragma once
// Real input for the window tests of the Win32 backend: keys and mouse clicks injected into the
// system's input queue (SendInput), as a keyboard and a mouse would give them, so they reach the
// windows through the same message loop and dialog manager as a person's. Also a tick on the UI
// thread and screenshots. Plain types: the tests see nothing of <windows.h>.

#include <string>

namespace vdv_test::win32 {

using NativeWindow = void*;  // an HWND of the platform

// Calls tick(context) every intervalMs on this thread, inside whatever modal loop runs (a
// dialog's, a message box's, a menu's).
void StartTicks(int intervalMs, void (*tick)(void* context), void* context);
void StopTicks();
unsigned long long NowMs();

// A key by name ("Return", "Escape", "Tab", "Up", "Down", "Left", "Right", "Home", "End",
// "Delete", "BackSpace", "F2", "F10", "Apps", a letter or digit), with modifiers.
bool PressKey(const std::string& name, bool shift = false, bool control = false, bool alt = false);
// Any text, Chinese too, as typed characters (KEYEVENTF_UNICODE).
void TypeText(const std::string& utf8);
// Clicks at a screen point; button 1 left, 3 right.
void Click(int x, int y, int button = 1);
void DoubleClick(int x, int y);
// Moves the pointer to a screen point.
void MoveMouse(int x, int y);

// The window's area on the screen as a 24-bit BMP file; false when it cannot be written.
bool SaveScreenshot(NativeWindow window, const std::string& path);
// A button of a message box by its answer (IDOK, IDCANCEL, ...), null when the box has none.
NativeWindow MessageBoxButton(NativeWindow box, int answer);
// The text a message box shows.
std::string MessageBoxText(NativeWindow box);
// A plain top-level window of a host program, shown; DestroyHostWindow takes it away.
NativeWindow CreateHostWindow(const std::string& title);
void DestroyHostWindow(NativeWindow window);
// The window that owns window (GW_OWNER), or null.
NativeWindow OwnerOf(NativeWindow window);
// Whether window is the one with the keyboard focus, or holds it.
bool HasFocus(NativeWindow window);
NativeWindow FocusWindow();
std::string ClassName(NativeWindow window);
// How many pixels a text in face at points (at the screen's resolution) inks, drawn black on white.
int InkOfText(const std::string& face, int points, const std::string& text);
// The colour (0x00BBGGRR) most of a screen rectangle's pixels have: the background behind a text.
unsigned MostCommonColour(int left, int top, int right, int bottom);
// The share (0 to 1) of a screen rectangle's pixels that have that colour.
double ShareOfColour(int left, int top, int right, int bottom, unsigned colour);
// The system's colour of a COLOR_* index, 0x00BBGGRR.
unsigned SystemColour(int index);
// The longest run of ink down any pixel column of a text drawn in face at points, and the
// pixels a font of points is high (the screen's resolution).
int LongestInkColumn(const std::string& face, int points, const std::string& text);
int LongestInkColumnAtPixels(const std::string& face, int pixels, const std::string& text);
int PixelsOfPoints(int points);
// The face and the height (pixels) of the font a message box draws its text with.
bool MessageBoxFont(NativeWindow box, std::string& face, int& pixels);
// The text of an edit control, and its selection (characters).
std::string EditText(NativeWindow edit);
void EditSelection(NativeWindow edit, int& start, int& end);

}  // namespace vdv_test::win32
