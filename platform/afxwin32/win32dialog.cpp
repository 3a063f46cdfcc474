// Dialogs, standard controls, the modal loop, message boxes, tool tips and menus on the system's
// own windows.

#include "afxwin32/win32internal.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace afxwin32::native {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  }
  return utf8;
}

HINSTANCE ThisModule() {
  static HINSTANCE module = [] {
    HMODULE found = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &found);
    return found;
  }();
  return module;
}

namespace {

// Marks the dialogs made here, so that a message box (of the same window class) is told apart.
constexpr wchar_t kDialogProperty[] = L"VdvDialogHandler";
// The least client size of a resizable dialog: width in the low word, height in the high, pixels.
constexpr wchar_t kMinimumProperty[] = L"VdvMinimumClientSize";

DialogHandler* HandlerOf(HWND dialog) {
  return static_cast<DialogHandler*>(GetPropW(dialog, kDialogProperty));
}

// Whether the face (as the system resolves it) draws Chinese text at pixels (height, the dialog
// font's) whole, and draws a minus sign there: a face whose glyphs at one size come from a bitmap
// strike may lack the ASCII ones (WenQuanYi Zen Hei at 12 pixels draws "-24.2" as " 24.2"), and a
// design temperature must never lose its sign; and a face drawn from its outlines without
// smoothing may lose whole strokes at a size its hints do not serve (WenQuanYi Zen Hei at 11
// pixels draws 中 without its vertical stroke, 鸡西 as unreadable fragments). 中's vertical stroke
// runs through the glyph's height: its longest column of ink is the probe.
bool DrawsChineseAndMinus(const std::wstring& face, int charset, int pixels, std::wstring* resolved) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  constexpr int kSide = 64;  // pixels of the scratch bitmap
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  LOGFONTW logFont{};
  logFont.lfHeight = -std::max(pixels, 1);
  logFont.lfCharSet = static_cast<BYTE>(charset);
  wcsncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  WORD glyphs[2] = {0xFFFF, 0xFFFF};
  const wchar_t probe[] = L"中气";  // U+4E2D, U+6C14
  bool draws = bits != nullptr && GetGlyphIndicesW(dc, probe, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 2 &&
               glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
  const auto* pixel = static_cast<const std::uint32_t*>(bits);
  auto drawn = [&](const wchar_t* text) {
    RECT all{0, 0, kSide, kSide};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, text, static_cast<int>(wcslen(text)));
    GdiFlush();
  };
  auto ink = [&](int x, int y) { return (pixel[y * kSide + x] & 0x00FFFFFFu) != 0x00FFFFFFu; };
  if (draws) {
    drawn(L"-");
    bool inked = false;
    for (int i = 0; i < kSide * kSide && !inked; ++i) inked = ink(i % kSide, i / kSide);
    draws = inked;
  }
  if (draws) {
    drawn(L"中");
    int longest = 0;
    for (int x = 0; x < kSide; ++x) {
      int run = 0;
      for (int y = 0; y < kSide; ++y) {
        run = ink(x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    draws = longest * 4 >= pixels * 3;
  }
  if (resolved != nullptr) {
    wchar_t name[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, name);
    *resolved = name;
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(dc);
  return draws;
}

// The face and size a dialog of this font is drawn with.
struct ShownFontChoice {
  std::wstring face;
  int points = 8;
};

ShownFontChoice ShownFontOf(const Font& font) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, int, int>, ShownFontChoice> known;
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_tuple(font.face, font.charset, font.points);
  auto found = known.find(key);
  if (found != known.end()) return found->second;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int points = font.points > 0 ? font.points : 8;
  std::wstring face = Wide(font.face);
  if (face.empty()) face = L"MS Shell Dlg";
  ShownFontChoice choice{face, points};
  // The template's face where it is installed under that name and draws Chinese whole and the
  // minus; a face the system replaces by another (as Wine does by its settings) is not relied on.
  // Else the first face installed that does (the system's Chinese faces first, then the free
  // ones of a Linux desktop under Wine). Where none does at the template's size, a point or two
  // larger: a face that draws at all draws whole at some size near it (bitmap strikes).
  auto drawsWhole = [&](const std::wstring& candidate, int charset, int size) {
    std::wstring resolved;
    return DrawsChineseAndMinus(candidate, charset, MulDiv(size, dpi, 72), &resolved) &&
           _wcsicmp(resolved.c_str(), candidate.c_str()) == 0;
  };
  bool chosen = false;
  for (int size = points; size <= points + 2 && !chosen; ++size) {
    if (drawsWhole(face, font.charset, size)) {
      choice = ShownFontChoice{face, size};
      chosen = true;
      break;
    }
    for (const wchar_t* candidate : {L"SimSun", L"宋体", L"NSimSun", L"Microsoft YaHei", L"SimHei", L"WenQuanYi Zen Hei",
                                     L"WenQuanYi Zen Hei Sharp", L"WenQuanYi Micro Hei", L"Noto Sans CJK SC", L"Noto Sans SC",
                                     L"Droid Sans Fallback"}) {
      if (drawsWhole(candidate, DEFAULT_CHARSET, size)) {
        choice = ShownFontChoice{candidate, size};
        chosen = true;
        break;
      }
    }
  }
  known.emplace(key, choice);
  return choice;
}

std::wstring ShownFaceWide(const Font& font) { return ShownFontOf(font).face; }

// Builds a DLGTEMPLATEEX without items: the dialog itself, in dialog units, with its font.
class TemplateWriter {
 public:
  void Word(WORD value) { m_words.push_back(value); }
  void Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  std::vector<WORD> m_words;
};


INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

std::map<std::uint32_t, HBRUSH>& Brushes() {
  static std::map<std::uint32_t, HBRUSH> brushes;  // kept for the process: a few colours
  return brushes;
}

HBRUSH BrushOf(std::uint32_t colour) {
  auto& brushes = Brushes();
  auto found = brushes.find(colour);
  if (found != brushes.end()) return found->second;
  HBRUSH brush = CreateSolidBrush(colour);
  brushes.emplace(colour, brush);
  return brush;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetPropW(dialog, kDialogProperty, reinterpret_cast<HANDLE>(lParam));
    return FALSE;  // the backend gives the focus
  }
  if (message == WM_NCDESTROY) {
    RemovePropW(dialog, kDialogProperty);
    RemovePropW(dialog, kMinimumProperty);
    return FALSE;
  }
  DialogHandler* handler = HandlerOf(dialog);
  if (handler == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) handler->OnControlCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      if (!TreeNotify(header.hwndFrom, header, result)) result = handler->OnControlNotify(header.hwndFrom, static_cast<int>(header.code));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_CLOSE: handler->OnCloseBox(); return TRUE;
    case WM_GETMINMAXINFO: {
      const auto least = reinterpret_cast<UINT_PTR>(GetPropW(dialog, kMinimumProperty));
      if (least == 0) return FALSE;
      RECT frame{0, 0, static_cast<LONG>(LOWORD(least)), static_cast<LONG>(HIWORD(least))};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = frame.right - frame.left;
      limits->ptMinTrackSize.y = frame.bottom - frame.top;
      return TRUE;
    }
    case WM_MOVE: handler->OnMoved(); return FALSE;
    case WM_SIZE: handler->OnSized(); return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: {
      std::uint32_t text = 0;
      std::uint32_t background = 0;
      bool transparent = false;
      if (!handler->OnControlColours(reinterpret_cast<HWND>(lParam), text, background, transparent)) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, text);
      if (transparent) {
        SetBkMode(dc, TRANSPARENT);
      } else {
        SetBkColor(dc, background == kDialogFace ? GetSysColor(COLOR_BTNFACE) : background);
      }
      if (background == kDialogFace) return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      return reinterpret_cast<INT_PTR>(BrushOf(background));
    }
    default: return FALSE;
  }
}

// Base units by face, points, weight and italic, measured once on a dialog of that font.
std::map<std::tuple<std::wstring, int, int, bool, int>, std::pair<int, int>>& MeasuredUnits() {
  static std::map<std::tuple<std::wstring, int, int, bool, int>, std::pair<int, int>> units;
  return units;
}

HWND MakeDialog(const DialogLayout& layout, HWND owner, DialogHandler* handler) {
  TemplateWriter writer;
  writer.Word(1);       // dlgVer
  writer.Word(0xFFFF);  // signature: DLGTEMPLATEEX
  writer.Dword(0);      // helpID
  writer.Dword(layout.exStyle);
  DWORD style = (layout.style | DS_SETFONT) & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD | DS_CENTER | DS_CENTERMOUSE);
  writer.Dword(style);
  writer.Word(0);  // no items: the controls are made from the window model
  writer.Word(0);
  writer.Word(0);
  writer.Word(static_cast<WORD>(layout.cxDialogUnits));
  writer.Word(static_cast<WORD>(layout.cyDialogUnits));
  writer.Word(0);  // no menu
  writer.Word(0);  // the dialog class
  writer.Text(Wide(layout.title));
  const ShownFontChoice shown = ShownFontOf(layout.font);
  writer.Word(static_cast<WORD>(shown.points));
  writer.Word(static_cast<WORD>(layout.font.weight > 0 ? layout.font.weight : FW_NORMAL));
  writer.Word(static_cast<WORD>((layout.font.italic ? 1 : 0) | ((layout.font.charset & 0xFF) << 8)));
  writer.Text(shown.face);
  return CreateDialogIndirectParamW(ThisModule(), writer.Data(), owner, DialogProc, reinterpret_cast<LPARAM>(handler));
}

NativeWindow g_lastFocus = nullptr;

}  // namespace

HFONT DialogFont(HWND dialog) { return reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)); }

bool Start(std::string& error) {
  static bool started = false;
  static std::string failure;
  if (!started) {
    started = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&controls)) failure = "the common controls cannot be initialised";
    if (failure.empty()) RegisterGridClass(failure);
  }
  error = failure;
  return failure.empty();
}

std::string ShownFace(const Font& font) { return Utf8(ShownFaceWide(font)); }
int ShownPoints(const Font& font) { return ShownFontOf(font).points; }

void DialogBaseUnits(const Font& font, int& cx, int& cy) {
  const ShownFontChoice shown = ShownFontOf(font);
  auto key = std::make_tuple(shown.face, shown.points, font.weight, font.italic, font.charset);
  auto& units = MeasuredUnits();
  auto found = units.find(key);
  if (found == units.end()) {
    // The dialog manager's own figures: a hidden dialog of that font maps 4 by 8 units.
    DialogLayout layout;
    layout.style = WS_POPUP | DS_MODALFRAME;
    layout.font = font;
    layout.cxDialogUnits = 4;
    layout.cyDialogUnits = 8;
    std::pair<int, int> measured{6, 13};  // pixels: the system font's, should the dialog fail
    if (HWND dialog = MakeDialog(layout, nullptr, nullptr)) {
      RECT rect{0, 0, 4, 8};
      MapDialogRect(dialog, &rect);
      measured = {rect.right, rect.bottom};
      ::DestroyWindow(dialog);
    }
    found = units.emplace(key, measured).first;
  }
  cx = found->second.first;
  cy = found->second.second;
}

Rect WorkArea() {
  RECT area{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return Rect{area.left, area.top, area.right, area.bottom};
}

Rect FrameInsets(std::uint32_t style, std::uint32_t exStyle) {
  RECT rect{0, 0, 0, 0};
  AdjustWindowRectEx(&rect, style & ~static_cast<DWORD>(WS_CHILD), FALSE, exStyle);
  return Rect{-rect.left, -rect.top, rect.right, rect.bottom};
}

NativeWindow CreateDialogWindow(const DialogLayout& layout, NativeWindow owner, DialogHandler& handler) {
  HWND dialog = MakeDialog(layout, H(owner), &handler);
  if (dialog == nullptr) return nullptr;
  // The keyboard's place is always drawn (a focus frame), not only once Tab was pressed: the loop
  // walks the tab stops itself, where the dialog manager would have shown it.
  SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  SetWindowPos(dialog, nullptr, layout.x, layout.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return dialog;
}

void* DialogFontHandle(NativeWindow dialog) { return DialogFont(H(dialog)); }

void SetMinimumClientSize(NativeWindow dialog, int cx, int cy) {
  const UINT_PTR packed = static_cast<UINT_PTR>(MAKELONG(std::clamp(cx, 1, 0xFFFF), std::clamp(cy, 1, 0xFFFF)));
  SetPropW(H(dialog), kMinimumProperty, reinterpret_cast<HANDLE>(packed));
}

void RunModalLoop(NativeWindow dialogWindow, NativeWindow ownerWindow, LoopHandler& handler) {
  HWND dialog = H(dialogWindow);
  HWND owner = H(ownerWindow);
  const bool ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  auto tellFocus = [] {
    HWND focus = ::GetFocus();
    if (focus == g_lastFocus) return;
    g_lastFocus = focus;
    for (HWND w = focus; w != nullptr; w = GetParent(w)) {
      if (DialogHandler* h = HandlerOf(w)) {
        h->OnFocusChanged(focus);
        return;
      }
    }
  };
  MSG msg;
  while (!handler.IsEnded()) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      handler.OnIdle();
      tellFocus();
      if (handler.IsEnded()) break;
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.hwnd != nullptr &&
        (msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const bool control = GetKeyState(VK_CONTROL) < 0;
      const bool alt = (msg.lParam & (1 << 29)) != 0;
      if (handler.PreTranslateKey(msg.hwnd, static_cast<unsigned>(msg.wParam), shift, control, alt)) continue;
    }
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    tellFocus();
  }
  if (ownerEnabled) EnableWindow(owner, TRUE);
  ShowWindow(dialog, SW_HIDE);
  if (owner != nullptr) SetActiveWindow(owner);
  g_lastFocus = nullptr;
}

void WakeLoop() { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }

NativeWindow CreateControl(NativeWindow dialog, const std::string& cls, const std::string& text, std::uint32_t style,
                           std::uint32_t exStyle, int id, const Rect& rect) {
  HWND control = CreateWindowExW(exStyle, Wide(cls).c_str(), Wide(text).c_str(), (style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP),
                                 rect.left, rect.top, rect.Width(), rect.Height(), H(dialog),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id & 0xFFFF)), ThisModule(), nullptr);
  if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(H(dialog))), FALSE);
  return control;
}

void DestroyWindow(NativeWindow window) {
  if (window != nullptr) ::DestroyWindow(H(window));
}

bool IsWindowHandle(NativeWindow window) { return window != nullptr && IsWindow(H(window)) != FALSE; }

void SetText(NativeWindow window, const std::string& text) {
  if (GetText(window) != text) SetWindowTextW(H(window), Wide(text).c_str());
}

std::string GetText(NativeWindow window) {
  const int length = GetWindowTextLengthW(H(window));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(H(window), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Utf8(text);
}

void SetEnabled(NativeWindow window, bool enabled) {
  if ((IsWindowEnabled(H(window)) != FALSE) != enabled) EnableWindow(H(window), enabled ? TRUE : FALSE);
}
void SetVisible(NativeWindow window, bool visible) {
  const bool shown = (GetWindowLongW(H(window), GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != visible) ShowWindow(H(window), visible ? SW_SHOWNA : SW_HIDE);
}
bool IsVisible(NativeWindow window) { return IsWindowVisible(H(window)) != FALSE; }
bool IsEnabled(NativeWindow window) { return IsWindowEnabled(H(window)) != FALSE; }

void MoveWindow(NativeWindow window, const Rect& rect) {
  SetWindowPos(H(window), nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect WindowRect(NativeWindow window) {
  RECT rect{};
  GetWindowRect(H(window), &rect);
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

Rect ChildRect(NativeWindow window) {
  RECT rect{};
  GetWindowRect(H(window), &rect);
  MapWindowPoints(nullptr, GetParent(H(window)), reinterpret_cast<POINT*>(&rect), 2);
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

Rect MapDialogUnits(NativeWindow dialog, const Rect& units) {
  RECT rect{units.left, units.top, units.right, units.bottom};
  MapDialogRect(H(dialog), &rect);
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

Rect ClientRect(NativeWindow window) {
  RECT rect{};
  GetClientRect(H(window), &rect);
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

void Redraw(NativeWindow window) { InvalidateRect(H(window), nullptr, TRUE); }
void SetRedraw(NativeWindow window, bool redraw) {
  SendMessageW(H(window), WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  if (redraw) RedrawWindow(H(window), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

NativeWindow GetFocus() { return ::GetFocus(); }
void SetFocus(NativeWindow window) {
  if (window != nullptr) ::SetFocus(H(window));
}

bool IsInside(NativeWindow window, NativeWindow container) {
  return window != nullptr && container != nullptr && (window == container || IsChild(H(container), H(window)));
}

NativeWindow ParentOf(NativeWindow window) { return GetParent(H(window)); }
std::uint32_t StyleOf(NativeWindow window) { return static_cast<std::uint32_t>(GetWindowLongW(H(window), GWL_STYLE)); }

void SetStyleBits(NativeWindow window, std::uint32_t remove, std::uint32_t add) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(H(window), GWL_STYLE));
  const DWORD wanted = (style & ~remove) | add;
  if (wanted == style) return;
  SetWindowLongW(H(window), GWL_STYLE, static_cast<LONG>(wanted));
  SetWindowPos(H(window), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(H(window), nullptr, TRUE);
}

std::string ClassOf(NativeWindow window) {
  wchar_t name[64] = {};
  GetClassNameW(H(window), name, 64);
  return Utf8(name);
}

void SetCheck(NativeWindow button, int check) {
  if (SendMessageW(H(button), BM_GETCHECK, 0, 0) != check) SendMessageW(H(button), BM_SETCHECK, static_cast<WPARAM>(check), 0);
}
int GetCheck(NativeWindow button) { return static_cast<int>(SendMessageW(H(button), BM_GETCHECK, 0, 0)); }

void SetButtonIcon(NativeWindow button, NativeIcon icon) {
  // A push button without text shows its image only with BS_ICON.
  if (icon != nullptr && GetWindowTextLengthW(H(button)) == 0) SetStyleBits(button, 0, BS_ICON);
  SendMessageW(H(button), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

void SetDefaultButton(NativeWindow dialog, int id) { SendMessageW(H(dialog), DM_SETDEFID, static_cast<WPARAM>(id), 0); }

void SetWindowIcons(NativeWindow window, NativeIcon small, NativeIcon big) {
  SendMessageW(H(window), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageW(H(window), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
}

// ---------------------------------------------------------------------------------------------
// Tool tips

NativeWindow CreateToolTips(NativeWindow dialog) {
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, H(dialog), nullptr, ThisModule(), nullptr);
  if (tips != nullptr) SendMessageW(tips, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(H(dialog))), FALSE);
  return tips;
}

void SetToolTip(NativeWindow tips, NativeWindow tool, const std::string& text) {
  if (tips == nullptr || tool == nullptr) return;
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = GetParent(H(tool));
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  SendMessageW(H(tips), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (text.empty()) return;
  std::wstring wide = Wide(text);
  info.lpszText = wide.data();
  SendMessageW(H(tips), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void SetToolTipTimes(NativeWindow tips, int initialMs, int autoPopMs, int reshowMs, int maxWidth) {
  if (tips == nullptr) return;
  SendMessageW(H(tips), TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(initialMs, 0));
  SendMessageW(H(tips), TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(autoPopMs, 0));
  SendMessageW(H(tips), TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(reshowMs, 0));
  SendMessageW(H(tips), TTM_SETMAXTIPWIDTH, 0, maxWidth);
}

void ActivateToolTips(NativeWindow tips, bool active) {
  if (tips != nullptr) SendMessageW(H(tips), TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

// ---------------------------------------------------------------------------------------------
// Message boxes and menus

namespace {
bool g_menuOpen = false;
}

int ShowMessageBox(NativeWindow owner, const std::string& text, const std::string& caption, unsigned type) {
  return MessageBoxW(H(owner), Wide(text).c_str(), Wide(caption).c_str(), type | MB_SETFOREGROUND);
}

NativeWindow OpenMessageBox() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) && GetPropW(window, kDialogProperty) == nullptr) {
          *reinterpret_cast<HWND*>(param) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

int TrackMenu(NativeWindow owner, const std::vector<MenuEntry>& entries, int screenX, int screenY) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING | (entries[i].enabled ? 0u : static_cast<UINT>(MF_GRAYED)), i + 1, Wide(entries[i].text).c_str());
    }
  }
  g_menuOpen = true;
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                    screenX, screenY, 0, H(owner), nullptr);
  g_menuOpen = false;
  DestroyMenu(menu);
  return chosen > 0 ? chosen - 1 : -1;
}

bool IsMenuOpen() { return g_menuOpen; }

}  // namespace afxwin32::native
