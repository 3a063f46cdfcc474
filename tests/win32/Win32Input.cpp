/*
 * Feeds real input to the windows under test and reads back what they show, wrapping Win32 calls
 * behind plain types. Key presses, typed text and mouse actions become INPUT records passed to
 * SendInput, which only queues them, so a window reacts once its thread next handles messages and
 * the effect has to be checked later. The tick fits that: a thread timer calls back from whatever
 * message loop is running, and its three globals are state shared between calls. The other half
 * queries windows and fonts, or copies screen and scratch-bitmap pixels and counts them. Strings
 * are UTF-8 outside and UTF-16 towards the system.
 */
#include "Win32Input.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace vdv_test::win32 {

namespace {

std::wstring Wide(const std::string& utf8) {
  // A source length of zero makes MultiByteToWideChar fail, so empty text returns early.
  if (utf8.empty()) return {};
  // The first call only measures. The byte count is passed explicitly, so no terminator is
  // counted: the six bytes of "广州" give a length of 2.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// The id of the running thread timer; 0 means none is running.
UINT_PTR g_timer = 0;
void (*g_tick)(void*) = nullptr;
void* g_context = nullptr;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  // KillTimer leaves WM_TIMER messages that are already queued, so a tick can still arrive after
  // StopTicks; the null check drops it.
  if (g_tick != nullptr) g_tick(g_context);
}

// One key event, down or up. It carries both the virtual key and its scan code, for windows that
// read either.
INPUT Key(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  // These keys share scan codes with the numeric keypad, apart from Apps, which also has an
  // extended code. The flag tells the system that the separate key is meant. A new key of that
  // kind in PressKey's table belongs here too.
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END || vk == VK_DELETE ||
      vk == VK_PRIOR || vk == VK_NEXT || vk == VK_APPS) {
    input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  }
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  return input;
}

// A mouse event at a point of the primary screen, in pixels. Every event moves the pointer there
// as well, so a button press can't land where the pointer stood before.
INPUT Mouse(DWORD flags, int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // Absolute coordinates run from 0 to 65535 across the screen, so the last pixel maps to 65535;
  // adding half the width makes the division round to a nearby step. On a screen 1920 wide, x =
  // 960 gives 62914560 / 1919 = 32785. The LL keeps the product in 64 bits, and the max avoids
  // dividing by zero.
  input.mi.dx = static_cast<LONG>((x * 65535LL + width / 2) / std::max(1, width - 1));
  input.mi.dy = static_cast<LONG>((y * 65535LL + height / 2) / std::max(1, height - 1));
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return input;
}

}  // namespace

// Must run on the thread whose message loop is to deliver the ticks, since a timer without a
// window belongs to the calling thread. The context has to outlive the ticking. A second call
// while the timer runs swaps the callback and context but keeps the first interval.
void StartTicks(int intervalMs, void (*tick)(void*), void* context) {
  g_tick = tick;
  g_context = context;
  if (g_timer == 0) g_timer = SetTimer(nullptr, 0, static_cast<UINT>(intervalMs), OnTimer);
}

// Call it on the thread that started the timer. Calling it with no timer running does no harm, and
// the zeroed id lets StartTicks set a new one.
void StopTicks() {
  if (g_timer != 0) KillTimer(nullptr, g_timer);
  g_timer = 0;
  g_tick = nullptr;
}

// Milliseconds of a steady clock: good for measuring waits, with no relation to the time of day.
unsigned long long NowMs() {
  using namespace std::chrono;
  return static_cast<unsigned long long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// False when the name is unknown or when the system took fewer events than were sent. True means
// queued, not yet handled by a window.
bool PressKey(const std::string& name, bool shift, bool control, bool alt) {
  static const std::map<std::string, WORD> keys = {
      {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},      {"Up", VK_UP},         {"Down", VK_DOWN},
      {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Home", VK_HOME},    {"End", VK_END},       {"Delete", VK_DELETE},
      {"BackSpace", VK_BACK}, {"F2", VK_F2},        {"F10", VK_F10},      {"Apps", VK_APPS},     {"space", VK_SPACE},
      {"Prior", VK_PRIOR},   {"Next", VK_NEXT}};
  WORD vk = 0;
  auto found = keys.find(name);
  if (found != keys.end()) {
    vk = found->second;
  } else if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
    // Virtual key codes of letters equal their upper-case ASCII codes and those of digits equal
    // the digits' own, so "a" becomes 0x41 and "5" stays 0x35. An upper-case name such as "A" is
    // refused; pass "a" with shift instead.
    vk = static_cast<WORD>(name[0] >= 'a' ? name[0] - 'a' + 'A' : name[0]);
  } else {
    return false;
  }
  // Modifiers go down before the key and come up after it in reverse order, so none stays held for
  // the next key. Control with "a" sends four events: Control down, A down, A up, Control up.
  std::vector<INPUT> inputs;
  if (control) inputs.push_back(Key(VK_CONTROL, false));
  if (alt) inputs.push_back(Key(VK_MENU, false));
  if (shift) inputs.push_back(Key(VK_SHIFT, false));
  inputs.push_back(Key(vk, false));
  inputs.push_back(Key(vk, true));
  if (shift) inputs.push_back(Key(VK_SHIFT, true));
  if (alt) inputs.push_back(Key(VK_MENU, true));
  if (control) inputs.push_back(Key(VK_CONTROL, true));
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

void TypeText(const std::string& utf8) {
  std::vector<INPUT> inputs;
  // One down and up pair per UTF-16 unit. A character outside the basic plane is two units, sent
  // in order as its surrogate pair.
  for (wchar_t unit : Wide(utf8)) {
    for (bool up : {false, true}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE the scan code field carries the character unit and wVk must stay 0,
      // so the keyboard layout plays no part.
      input.ki.wScan = static_cast<WORD>(unit);
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Click(int x, int y, int button) {
  // Button 3 is the right one; any other value clicks the left.
  const DWORD down = button == 3 ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = button == 3 ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  // Sent in a single call, so no other input can slip in between the move, the press and the
  // release.
  INPUT inputs[3] = {Mouse(0, x, y), Mouse(down, x, y), Mouse(up, x, y)};
  SendInput(3, inputs, sizeof(INPUT));
}

void MoveMouse(int x, int y) {
  INPUT input = Mouse(0, x, y);
  SendInput(1, &input, sizeof(INPUT));
}

void DoubleClick(int x, int y) {
  // Both clicks share one point and one SendInput call, which keeps them within the system's
  // double-click distance and time.
  INPUT inputs[5] = {Mouse(0, x, y), Mouse(MOUSEEVENTF_LEFTDOWN, x, y), Mouse(MOUSEEVENTF_LEFTUP, x, y),
                     Mouse(MOUSEEVENTF_LEFTDOWN, x, y), Mouse(MOUSEEVENTF_LEFTUP, x, y)};
  SendInput(5, inputs, sizeof(INPUT));
}

// Copies the window's rectangle from the screen rather than asking the window to paint, so
// anything lying over it appears in the picture too.
bool SaveScreenshot(NativeWindow window, const std::string& path) {
  RECT rect{};
  if (!GetWindowRect(static_cast<HWND>(window), &rect)) return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as a BMP file holds it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool saved = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch drawing; the flush makes sure the copy has reached the bitmap's memory before
    // bits is read directly.
    GdiFlush();
    SelectObject(memory, old);
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageSize;
    info.bmiHeader.biSizeImage = imageSize;
    if (FILE* out = _wfopen(Wide(path).c_str(), L"wb")) {
      saved = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
              std::fwrite(bits, imageSize, 1, out) == 1;
      // fclose stands first so the file is closed even after a failed write, and an error while
      // flushing the last data counts as a failure.
      saved = std::fclose(out) == 0 && saved;
    }
    // The bitmap owns the memory behind bits, so it can go only after the file is written.
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

NativeWindow MessageBoxButton(NativeWindow box, int answer) { return GetDlgItem(static_cast<HWND>(box), answer); }

std::string MessageBoxText(NativeWindow box) {
  // The box's text is its static control 0xFFFF.
  HWND text = GetDlgItem(static_cast<HWND>(box), 0xFFFF);
  if (text == nullptr) return {};
  // Longer text is cut to 2047 characters and the terminator.
  wchar_t buffer[2048] = {};
  GetWindowTextW(text, buffer, 2048);
  return Utf8(buffer);
}

NativeWindow CreateHostWindow(const std::string& title) {
  // A class name can be registered only once per process, so the static runs this on the first
  // call and keeps the result, a failure included.
  static const bool registered = [] {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = GetModuleHandleW(nullptr);
    // A system colour index plus one stands in for a brush handle here, as the window class
    // allows.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = L"VdvTestHostWindow";
    return RegisterClassExW(&cls) != 0;
  }();
  if (!registered) return nullptr;
  HWND window = CreateWindowExW(0, L"VdvTestHostWindow", Wide(title).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400,
                                300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

void DestroyHostWindow(NativeWindow window) {
  if (window != nullptr) DestroyWindow(static_cast<HWND>(window));
}

NativeWindow OwnerOf(NativeWindow window) { return GetWindow(static_cast<HWND>(window), GW_OWNER); }

bool HasFocus(NativeWindow window) {
  // GetFocus knows only the calling thread's windows, so ask from the UI thread, such as inside a
  // tick. IsChild also accepts deeper descendants, for instance an edit field inside a grid.
  HWND focus = GetFocus();
  return focus != nullptr && (focus == static_cast<HWND>(window) || IsChild(static_cast<HWND>(window), focus));
}

NativeWindow FocusWindow() { return GetFocus(); }

std::string ClassName(NativeWindow window) {
  wchar_t name[64] = {};
  GetClassNameW(static_cast<HWND>(window), name, 64);
  return Utf8(name);
}

// A point is 1/72 inch, and MulDiv rounds to the nearest pixel: at 96 dots per inch, 9 points give
// 12 pixels and 10 points give 13.
int PixelsOfPoints(int points) {
  HDC screen = GetDC(nullptr);
  const int pixels = MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return pixels;
}

int LongestInkColumn(const std::string& face, int points, const std::string& text) {
  return LongestInkColumnAtPixels(face, PixelsOfPoints(points), text);
}

// On false, face and pixels are left as they were. That covers a box without the text control and
// a control that reports no font of its own.
bool MessageBoxFont(NativeWindow box, std::string& face, int& pixels) {
  HWND text = GetDlgItem(static_cast<HWND>(box), 0xFFFF);  // the box's text, a static control
  HFONT font = text != nullptr ? reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)) : nullptr;
  LOGFONTW logFont{};
  if (font == nullptr || GetObjectW(font, sizeof logFont, &logFont) == 0) return false;
  face = Utf8(logFont.lfFaceName);
  // LOGFONT holds a character height as a negative number, so -16 is reported as 16, which
  // LongestInkColumnAtPixels can take directly.
  pixels = std::abs(static_cast<int>(logFont.lfHeight));
  return true;
}

// Draws the text black on white in a scratch bitmap and scans it column by column. An upright
// stroke drawn whole gives a run close to the font's height. Ink outside the 200 by 60 pixels is
// clipped and not measured.
int LongestInkColumnAtPixels(const std::string& face, int pixels, const std::string& text) {
  constexpr int kWidth = 200;  // pixels of the scratch bitmap
  constexpr int kHeight = 60;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and would yield
  // another one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  // The minus sign asks for the character height; a positive number would mean the cell height,
  // with its internal leading.
  HFONT font = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           DEFAULT_QUALITY, 0, Wide(face).c_str());
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring wide = Wide(text);
  TextOutW(dc, 4, 4, wide.c_str(), static_cast<int>(wide.size()));
  int longest = 0;
  for (int x = 0; x < kWidth; ++x) {
    int run = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Any pixel that isn't pure white is ink, smoothed edges included. White, ink, ink, white,
      // ink counts 0, 1, 2, 0, 1, so the longest run is 2.
      run = GetPixel(dc, x, y) != RGB(255, 255, 255) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  // A font or bitmap can't be deleted properly while selected into a DC, so the old ones go back
  // first.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return longest;
}

// Draws as LongestInkColumnAtPixels does, but adds up all pixels that aren't white. Ink beyond the
// 200 by 60 bitmap isn't counted.
int InkOfText(const std::string& face, int points, const std::string& text) {
  HDC screen = GetDC(nullptr);
  const int height = MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                           Wide(face).c_str());
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, 200, 60};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring wide = Wide(text);
  TextOutW(dc, 4, 4, wide.c_str(), static_cast<int>(wide.size()));
  int ink = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) ink += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return ink;
}

namespace {
// How many pixels of a screen rectangle have each colour (0x00BBGGRR).
std::map<unsigned, int> ColoursOf(int left, int top, int right, int bottom) {
  // An empty or reversed rectangle is read as at least one pixel each way.
  const int width = std::max(1, right - left);
  const int height = std::max(1, bottom - top);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height stores the rows top-down. At 32 bits a pixel rows need no padding, so the
  // pixels can be walked as one array.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, width, height, screen, left, top, SRCCOPY);
  GdiFlush();
  std::map<unsigned, int> counts;
  const auto* pixel = static_cast<const unsigned*>(bits);
  // Without a bitmap the pointer stays null and the counts stay empty, which both callers handle.
  for (int i = 0; pixel != nullptr && i < width * height; ++i) {
    const unsigned bgr = pixel[i] & 0x00FFFFFFu;  // 0x00RRGGBB in a DIB
    // Swaps red and blue into COLORREF order, so the keys compare directly with SystemColour:
    // 0x00FF8000 in the bitmap is counted as 0x000080FF.
    ++counts[RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF)];
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return counts;
}
}  // namespace

unsigned MostCommonColour(int left, int top, int right, int bottom) {
  const std::map<unsigned, int> counts = ColoursOf(left, top, right, bottom);
  // On a tie the first entry wins, which is the smallest colour value, as the map is sorted by
  // colour. With no pixels the result is 0, the same value as black.
  auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? 0u : most->first;
}

double ShareOfColour(int left, int top, int right, int bottom, unsigned colour) {
  const std::map<unsigned, int> counts = ColoursOf(left, top, right, bottom);
  int all = 0;
  for (const auto& [shade, count] : counts) all += count;
  auto found = counts.find(colour);
  // The cast comes before the division to keep the fraction: 64 pixels of a 16 by 16 square give
  // 0.25. A colour that doesn't occur gives 0.
  return all == 0 || found == counts.end() ? 0.0 : static_cast<double>(found->second) / all;
}

unsigned SystemColour(int index) { return GetSysColor(index); }

std::string EditText(NativeWindow edit) {
  // Holds up to 511 characters; longer text is cut.
  wchar_t buffer[512] = {};
  GetWindowTextW(static_cast<HWND>(edit), buffer, 512);
  return Utf8(buffer);
}

void EditSelection(NativeWindow edit, int& start, int& end) {
  DWORD from = 0;
  DWORD to = 0;
  // The positions come back through the pointers because the message's return value has just 16
  // bits for each. The end is the position after the last selected character, so equal values mean
  // nothing is selected.
  SendMessageW(static_cast<HWND>(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  start = static_cast<int>(from);
  end = static_cast<int>(to);
}

}  // namespace vdv_test::win32
