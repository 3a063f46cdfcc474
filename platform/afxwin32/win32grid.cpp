// The property grid of our own: a window class that draws categories and value rows, and edits
// a value in an edit control (typed rows) or a drop-down list (rows with choices) laid over its
// cell. The handler (the grid model's view) decides every input; this window shows the answer.

#include "afxwin32/win32internal.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>

namespace afxwin32::native {

namespace {

// Draws the rows and turns mouse, keyboard and focus messages into selections, folds and edits.
// GridProc keeps one GridState per window and passes input to helpers that ask the handler; the
// new rows come back through GridSetRow and GridSetRows. The helpers share that state and depend
// on order: the shown list and the font measures come first, then the splitter, the scroll range
// and last the editor's place. The handler may call back into the grid while it is being asked, so
// several steps store or copy state before they call out.
constexpr wchar_t kGridClass[] = L"VdvPropertyGrid";
constexpr int kEditorId = 1;
// WM_APP + 2 is in use as well, for the commit after the focus has left, so a further private
// message needs another number.
constexpr UINT kCloseListMessage = WM_APP + 1;  // closes the drop-down list once its notification returned

// Colours (0x00BBGGRR).
constexpr COLORREF kRefusedFace = RGB(255, 222, 222);
constexpr COLORREF kRefusedText = RGB(176, 0, 0);
constexpr COLORREF kCategoryText = RGB(32, 32, 32);
constexpr COLORREF kMarkedText = RGB(0, 0, 160);
// Pixels before a caption and after it: a face drawn from a bitmap strike may ink a few pixels
// past its text's extent (WenQuanYi Zen Hei Sharp draws "(℃)" 3 pixels past it). No more than
// that: the manager's value column is narrow, and a pressure of six digits has to fit it.
constexpr int kCaptionLead = 4;
constexpr int kCaptionTrail = 4;
// Pixels of a value cell before and after its text.
constexpr int kValueLead = 4;
constexpr int kValueTrail = 2;
constexpr COLORREF kMarkedFace = RGB(226, 234, 255);

// Lives from WM_NCCREATE to WM_NCDESTROY. Two kinds of number are kept here: selected, editRow,
// refusedRow and tipRow index rows, while top is a position in shown. PositionOf turns the first
// kind into the second. At most one of edit and list is set, and editRow is -1 when neither is.
struct GridState {
  HWND window = nullptr;
  // Still null during the messages of window creation, since CreateGrid sets it afterwards; code
  // that those messages reach must not call it.
  GridHandler* handler = nullptr;
  std::vector<GridRow> rows;
  std::vector<int> shown;  // indices of the rows shown: categories and the rows of unfolded ones
  int selected = -1;       // a row index
  int top = 0;             // the first shown position at the top
  HFONT font = nullptr;    // not owned (the dialog's)
  HFONT bold = nullptr;    // owned
  int rowHeight = 18;      // pixels
  int margin = 18;         // pixels: the fold boxes' column
  int splitter = 120;      // pixels from the left: where the value column starts
  int widestCaption = 0;   // pixels
  // Holds good for one font only, so WM_SETFONT empties it. Measure looks up captions here; values
  // are measured afresh in ValueCut.
  std::unordered_map<std::string, int> widths;  // of texts in the font, pixels: rows show the same texts again
  GridLook look;
  // The open editor: an edit or a drop-down list over editRow's value cell.
  HWND edit = nullptr;
  HWND list = nullptr;
  int editRow = -1;
  // The reason the last input of refusedRow was refused; shown until the row's value or edit
  // changes.
  int refusedRow = -1;
  std::string refusal;
  HWND tips = nullptr;  // the refusal's tip, tracked at its cell
  HWND rowTips = nullptr;  // the tip of the row under the pointer
  // -1 stands for no row; -2 matches no result of RowAt and so forces TrackRowTip to read the text
  // again.
  int tipRow = -1;         // the row rowTips holds the text of
  // True while OnUserEdit runs. In that time GridSetRow and GridSetSelection leave the open editor
  // alone, and a second Commit is turned away.
  bool committing = false;
};

// The pointer sits in the window's extra bytes, which start as zero, so the result is null before
// WM_NCCREATE and again after WM_NCDESTROY.
GridState* StateOf(HWND window) { return reinterpret_cast<GridState*>(GetWindowLongPtrW(window, 0)); }

int TextWidth(HDC dc, HFONT font, const std::string& text) {
  if (text.empty()) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring wide = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  return size.cx;
}

// Sets the row height, the margin and the widest caption from the font. The stock font stands in
// when no font has been set yet. PlaceSplitter and UpdateScroll read these numbers, so they have
// to run after this.
void Measure(GridState& s) {
  HDC dc = GetDC(s.window);
  HFONT font = s.font != nullptr ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  // A font 16 pixels high gives rows of 22 and a margin of max(13, 44 / 3) = 14.
  s.rowHeight = metrics.tmHeight + 6;
  s.margin = std::max(13, s.rowHeight * 2 / 3);  // the fold box (9 pixels) and a little room
  s.widestCaption = 0;
  auto width = [&](const std::string& text) {
    // try_emplace reports whether the text is new, so a caption that several rows share is
    // measured once.
    auto [found, made] = s.widths.try_emplace(text, 0);
    if (made) found->second = TextWidth(dc, font, text);
    return found->second;
  };
  for (const GridRow& row : s.rows) {
    // A category's caption runs across the whole row and puts no demand on the caption column.
    if (row.category) continue;
    s.widestCaption = std::max(s.widestCaption, width(row.caption));
  }
  ReleaseDC(s.window, dc);
}

void PlaceSplitter(GridState& s) {
  RECT client{};
  GetClientRect(s.window, &client);
  // The caption column as wide as the longest caption, whatever values the rows hold, so that it
  // is the same on every city and no caption loses its unit; the captions give way only where the
  // values would keep less than a quarter of the width. A longer value ends in "…" (its whole text
  // in the row's tool tip).
  int splitter = s.margin + kCaptionLead + s.widestCaption + kCaptionTrail;
  // With a margin of 14 and a widest caption of 100 the splitter wants 14 + 4 + 100 + 4 = 122. A
  // client 140 wide caps it at 105. A client without width skips the cap, which would otherwise
  // give 0; WM_SIZE computes it again.
  if (client.right > 0) splitter = std::min(splitter, static_cast<int>(client.right) * 3 / 4);
  s.splitter = splitter;
}

// Keeps the row order, so shown is ascending. For a folded category, two rows, an unfolded
// category and one row, the result is 0, 3, 4. Rows ahead of the first category are shown, because
// folded starts as false.
void ComputeShown(GridState& s) {
  s.shown.clear();
  bool folded = false;
  for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) {
    const GridRow& row = s.rows[static_cast<std::size_t>(i)];
    if (row.category) {
      s.shown.push_back(i);
      folded = !row.expanded;
    } else if (!folded) {
      s.shown.push_back(i);
    }
  }
}

// Gives -1 for a row that is folded away as well as for an index that is no row, so callers can
// pass editRow or selected unchecked.
int PositionOf(const GridState& s, int row) {
  auto found = std::find(s.shown.begin(), s.shown.end(), row);
  return found == s.shown.end() ? -1 : static_cast<int>(found - s.shown.begin());
}

// Counts whole rows only, which is why Paint adds one for the row cut off at the bottom. The
// result is at least 1, so paging moves even in a very low window.
int RowsPerPage(const GridState& s) {
  RECT client{};
  GetClientRect(s.window, &client);
  return std::max(1, static_cast<int>(client.bottom) / std::max(1, s.rowHeight));
}

void UpdateScroll(GridState& s) {
  const int page = RowsPerPage(s);
  const int count = static_cast<int>(s.shown.size());
  // Callers set top freely and leave the clamping to this line. With 20 shown rows and a page of
  // 8, top ends at 12 at the latest; with 5 shown rows, 5 - 8 is negative and top becomes 0.
  s.top = std::max(0, std::min(s.top, count - page));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys the bar instead of removing it, so folding rows does not change the
  // client width and with it the splitter.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // The range includes its last value, hence count - 1.
  info.nMax = std::max(0, count - 1);
  info.nPage = static_cast<UINT>(page);
  info.nPos = s.top;
  SetScrollInfo(s.window, SB_VERT, &info, TRUE);
}

// A shown row's rectangles in the client area: the whole row, its caption and its value cell.
RECT RowRect(const GridState& s, int position) {
  RECT client{};
  GetClientRect(s.window, &client);
  // A position above top gives a negative y; callers check the visible range where it matters.
  const int y = (position - s.top) * s.rowHeight;
  return RECT{0, y, client.right, y + s.rowHeight};
}
RECT ValueRect(const GridState& s, int position) {
  RECT rect = RowRect(s, position);
  // Column splitter itself holds the vertical line, and the last pixel row holds the line below
  // the row; the value cell leaves both out.
  rect.left = s.splitter + 1;
  rect.bottom -= 1;
  return rect;
}

void HideRefusalTip(GridState& s) {
  if (s.tips == nullptr) return;
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // The window and uId together name the tool, so they must match what ShowRefusalTip registered.
  // The row tip uses uId 2 in a tooltip control of its own.
  info.hwnd = s.window;
  info.uId = 1;
  SendMessageW(s.tips, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

// Decides by itself whether to show, move or hide the tip, so it can be called after any change of
// selection or refusal. The tooltip control is made at the first refusal and used again after
// that.
void ShowRefusalTip(GridState& s) {
  const int position = PositionOf(s, s.refusedRow);
  // Shown at the cell while its row is the selected one (the cell stays marked otherwise).
  if (s.refusal.empty() || position < 0 || (s.selected != s.refusedRow && s.editRow != s.refusedRow)) {
    HideRefusalTip(s);
    return;
  }
  if (s.tips == nullptr) {
    s.tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             s.window, nullptr, ThisModule(), nullptr);
    if (s.tips == nullptr) return;
    SendMessageW(s.tips, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    TOOLINFOW info{};
    // The V2 size leaves out the structure's last field, lpReserved; older comctl32 versions
    // refuse the larger structure.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_TRACK leaves showing and placing to the grid, and TTF_ABSOLUTE puts the tip exactly at
    // the point given by TTM_TRACKPOSITION.
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = s.window;
    info.uId = 1;
    info.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(s.tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Setting a maximum width is also what makes a tooltip wrap long text over several lines.
    SendMessageW(s.tips, TTM_SETMAXTIPWIDTH, 0, 320);
  }
  std::wstring text = Wide(s.refusal);
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = s.window;
  info.uId = 1;
  info.lpszText = text.data();
  SendMessageW(s.tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  RECT cell = ValueRect(s, position);
  // One pixel under the cell, so the tip does not cover the value being corrected.
  POINT below{cell.left, cell.bottom + 1};
  ClientToScreen(s.window, &below);
  SendMessageW(s.tips, TTM_TRACKPOSITION, 0, MAKELPARAM(below.x, below.y));
  SendMessageW(s.tips, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

void ClearRefusal(GridState& s) {
  // Leaving early spares a repaint when nothing is marked.
  if (s.refusedRow < 0 && s.refusal.empty()) return;
  s.refusedRow = -1;
  s.refusal.clear();
  HideRefusalTip(s);
  InvalidateRect(s.window, nullptr, FALSE);
}

// Whether a value row's text is wider than its cell leaves it (it then ends in "…").
bool ValueCut(GridState& s, const GridRow& row) {
  if (row.category || row.value.empty()) return false;
  RECT client{};
  GetClientRect(s.window, &client);
  HDC dc = GetDC(s.window);
  const int width = TextWidth(dc, s.font, row.value);
  ReleaseDC(s.window, dc);
  // With a client of 300 and the splitter at 122, 300 - 123 - 4 - 2 = 171 pixels remain, so a text
  // of 172 is cut. The sum has to agree with the valueText rectangle in Paint.
  return width > client.right - (s.splitter + 1) - kValueLead - kValueTrail;  // the cell starts past the splitter
}

// The row under the pointer shows its tool tip (after the system's delay), as a control's tip.
void TrackRowTip(GridState& s, int row) {
  // Moves within one row stop here; otherwise each mouse message would pop the tip and start its
  // delay anew.
  if (row == s.tipRow) return;
  s.tipRow = row;
  if (s.rowTips == nullptr) {
    s.rowTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                s.window, nullptr, ThisModule(), nullptr);
    if (s.rowTips == nullptr) return;
    SendMessageW(s.rowTips, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    SendMessageW(s.rowTips, TTM_SETMAXTIPWIDTH, 0, 360);
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = 0;  // the grid relays its mouse messages itself, after the text is the row's
    info.hwnd = s.window;
    info.uId = 2;
    // The tool covers the whole client area, and WM_SIZE has to renew this rectangle when the
    // window changes size.
    GetClientRect(s.window, &info.rect);
    info.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(s.rowTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  std::wstring text;
  // The empty space below the rows comes in as -1 and leaves the text empty, which switches the
  // tip off further down.
  if (row >= 0 && row < static_cast<int>(s.rows.size())) {
    const GridRow& data = s.rows[static_cast<std::size_t>(row)];
    text = Wide(data.tip);
    RECT client{};
    GetClientRect(s.window, &client);
    // A value cut short by its cell shows whole in the tip.
    if (text.empty() && !data.category && ValueCut(s, data)) text = Wide(data.value);
  }
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = s.window;
  info.uId = 2;
  info.lpszText = text.data();
  // The old tip goes before the text changes, so the former row's tip never shows the new row's
  // text. An empty text deactivates the control until a row has something to say.
  SendMessageW(s.rowTips, TTM_POP, 0, 0);
  SendMessageW(s.rowTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageW(s.rowTips, TTM_ACTIVATE, text.empty() ? FALSE : TRUE, 0);
}

int RowAt(const GridState& s, int y, int x, bool* onValue, bool* onBox);

// The pointer's row again, as if it moved: its tip follows a text the row was given meanwhile.
void RetrackTipAtPointer(GridState& s) {
  POINT point{};
  RECT client{};
  if (!GetCursorPos(&point) || !ScreenToClient(s.window, &point) || !GetClientRect(s.window, &client) ||
      !PtInRect(&client, point)) {
    return;
  }
  // Without this, TrackRowTip would return at once, because the row is the same and only its text
  // changed.
  s.tipRow = -2;
  TrackRowTip(s, RowAt(s, point.y, point.x, nullptr, nullptr));
  if (s.rowTips != nullptr) {
    // The tooltip control acts on mouse messages alone, so one is made up here for a pointer that
    // may be standing still.
    MSG relayed{s.window, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y), 0, {0, 0}};
    SendMessageW(s.rowTips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  }
}

// Lays the open editor over its cell and must run after each change to top, the splitter or the
// shown rows. An edit whose row is scrolled out of sight is only hidden: it keeps its typed text
// and comes back with SWP_SHOWWINDOW.
void PlaceEditor(GridState& s) {
  HWND editor = s.edit != nullptr ? s.edit : s.list;
  if (editor == nullptr) return;
  const int position = PositionOf(s, s.editRow);
  if (position < s.top || position >= s.top + RowsPerPage(s) || position < 0) {
    ShowWindow(editor, SW_HIDE);
    return;
  }
  RECT cell = ValueRect(s, position);
  if (s.list != nullptr) {
    // For a drop-down list the height given includes the opened list, so rows of 22 allow 220
    // pixels; the control sets the height of its closed field itself.
    SetWindowPos(s.list, nullptr, cell.left, cell.top, cell.right - cell.left, s.rowHeight * 10, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // In a row of 22 the cell is 21 high and the edit 18, which leaves room for text of 16 and
    // keeps the cell's lines uncovered.
    SetWindowPos(s.edit, nullptr, cell.left + 2, cell.top + 2, cell.right - cell.left - 3, cell.bottom - cell.top - 3,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

// Scrolls no further than needed: with top at 0 and a page of 8, position 10 moves top to 3. A row
// that is folded away changes nothing, and then nothing is repainted here either.
void EnsureShown(GridState& s, int row) {
  const int position = PositionOf(s, row);
  if (position < 0) return;
  const int page = RowsPerPage(s);
  if (position < s.top) s.top = position;
  if (position >= s.top + page) s.top = position - page + 1;
  UpdateScroll(s);
  PlaceEditor(s);
  InvalidateRect(s.window, nullptr, FALSE);
}

// Closes the editor without committing; the keyboard goes back to the grid when it was there.
void CloseEditor(GridState& s) {
  // Both handles are copied and the fields cleared before the focus moves and the windows go.
  // SetFocus and DestroyWindow send messages at once, and the code they reach compares with s.edit
  // and s.list; it must find no open editor by then.
  HWND edit = s.edit;
  HWND list = s.list;
  if (edit == nullptr && list == nullptr) return;
  // Asked before the controls are destroyed, since the answer is lost with them.
  const bool hadFocus = IsChild(s.window, ::GetFocus()) != FALSE;
  s.edit = nullptr;
  s.list = nullptr;
  s.editRow = -1;
  if (hadFocus) ::SetFocus(s.window);
  if (edit != nullptr) ::DestroyWindow(edit);
  if (list != nullptr) ::DestroyWindow(list);
  InvalidateRect(s.window, nullptr, FALSE);
}

// Hands text for row to the handler; false when it was refused (the reason is then shown).
bool Commit(GridState& s, int row, const std::string& text) {
  // Reached when the handler's own work, such as a change of focus, sets off another commit; the
  // outer call is still waiting for its answer.
  if (s.committing) return false;
  s.committing = true;
  const GridReply reply = s.handler->OnUserEdit(row, text);
  s.committing = false;
  if (reply.accepted) {
    // Accepting one row leaves the mark of another row in place.
    if (s.refusedRow == row) ClearRefusal(s);
    return true;
  }
  // The grid keeps one refusal at a time, so this replaces one that another row may have had.
  s.refusedRow = row;
  s.refusal = reply.reason;
  MessageBeep(MB_ICONEXCLAMATION);
  InvalidateRect(s.window, nullptr, FALSE);
  ShowRefusalTip(s);
  return false;
}

// True means the caller may leave the row. False means the value was refused and the editor stays
// open with its text; MoveSelection, Fold and the mouse code then give up what they were about to
// do.
bool CommitEditor(GridState& s) {
  if (s.edit == nullptr) {
    return true;  // a list commits as a choice is made
  }
  const int row = s.editRow;
  const std::string text = GetText(s.edit);
  if (row < 0 || row >= static_cast<int>(s.rows.size())) {
    CloseEditor(s);
    return true;
  }
  // A row still marked as refused is sent again even when its text equals the value. If "5" is
  // stored, "abc" was refused and the user types "5" again, the handler's acceptance is what
  // removes the mark.
  if (text == s.rows[static_cast<std::size_t>(row)].value && s.refusedRow != row) {
    CloseEditor(s);  // nothing changed
    return true;
  }
  if (!Commit(s, row, text)) {
    // The handler may have closed the editor while it was asked, for example by setting all rows.
    if (s.edit != nullptr) {
      ::SetFocus(s.edit);
      SendMessageW(s.edit, EM_SETSEL, 0, -1);
    }
    return false;
  }
  // GridSetRow leaves the editor open during a commit, so closing it falls to this line.
  CloseEditor(s);
  return true;
}

LRESULT CALLBACK EditSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

// Rows with choices go through OpenList instead.
bool Editable(const GridRow& row) { return !row.category && !row.viewOnly && !row.dropDown; }

// Opens an edit over the row's value cell, starting with text, which is the present value or the
// first typed character. Rows that are not typed rows, or are view only, are ignored, so callers
// need not check.
void BeginEdit(GridState& s, int row, const std::wstring& text, bool selectAll) {
  if (row < 0 || row >= static_cast<int>(s.rows.size()) || !Editable(s.rows[static_cast<std::size_t>(row)])) return;
  // This drops an open editor without committing, so a caller that wants its text kept has to run
  // CommitEditor first, as the mouse code does.
  CloseEditor(s);
  EnsureShown(s, row);
  s.editRow = row;
  // Made without a size and without WS_VISIBLE; PlaceEditor gives it both, so it never appears in
  // the wrong place.
  s.edit = CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | ES_AUTOHSCROLL, 0, 0, 0, 0, s.window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), ThisModule(), nullptr);
  if (s.edit == nullptr) {
    s.editRow = -1;
    return;
  }
  SendMessageW(s.edit, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  // The subclass gets the state's address. That holds because child windows are destroyed before
  // the grid receives its own WM_NCDESTROY, where the state is deleted.
  SetWindowSubclass(s.edit, EditSubclass, 0, reinterpret_cast<DWORD_PTR>(&s));
  PlaceEditor(s);
  ::SetFocus(s.edit);
  // Entering the editor selects its whole text, so what is typed replaces it.
  if (selectAll) {
    SendMessageW(s.edit, EM_SETSEL, 0, -1);
  } else {
    // The caret goes behind the first typed character: typing 4 and then 2 gives 42, whereas a
    // selected text would let the 2 replace the 4.
    SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(text.size()), static_cast<LPARAM>(text.size()));
  }
  InvalidateRect(s.window, nullptr, FALSE);
}

void OpenList(GridState& s, int row) {
  if (row < 0 || row >= static_cast<int>(s.rows.size())) return;
  const GridRow& data = s.rows[static_cast<std::size_t>(row)];
  if (!data.dropDown || data.viewOnly) return;
  CloseEditor(s);
  EnsureShown(s, row);
  s.editRow = row;
  s.list = CreateWindowExW(0, WC_COMBOBOXW, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 0, 0,
                           s.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), ThisModule(), nullptr);
  if (s.list == nullptr) {
    s.editRow = -1;
    return;
  }
  SendMessageW(s.list, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  // Stays -1 when the value is none of the choices, and the list then opens with nothing selected.
  int current = -1;
  for (std::size_t i = 0; i < data.choices.size(); ++i) {
    // The list is not sorted, so an item's index equals its index in choices. CBN_SELENDOK relies
    // on this to find the chosen text.
    SendMessageW(s.list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(data.choices[i]).c_str()));
    if (data.choices[i] == data.value) current = static_cast<int>(i);
  }
  SendMessageW(s.list, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
  // Comes before the list is dropped, because the list opens from where the control stands.
  PlaceEditor(s);
  ::SetFocus(s.list);
  SendMessageW(s.list, CB_SHOWDROPDOWN, TRUE, 0);
}

// Changes the selection on behalf of the user. The field is set before the handler is told, so a
// call back to GridSelection sees the new row, and a call to Select with the same row ends at the
// first line.
void Select(GridState& s, int row) {
  if (row == s.selected) return;
  s.selected = row;
  s.handler->OnUserSelect(row);
  EnsureShown(s, row);
  ShowRefusalTip(s);
}

// Moves the selection by delta shown rows (clamped), committing an open edit first.
void MoveSelection(GridState& s, int delta, bool absolute) {
  if (s.shown.empty()) return;
  if (!CommitEditor(s)) return;
  // Looked up after the commit, since the handler may have changed which rows are shown.
  int position = PositionOf(s, s.selected);
  // With absolute set, delta is itself the position wanted, as for Home and End. With no shown
  // selection the move lands on the first row, whatever delta is.
  int target = absolute ? delta : (position < 0 ? 0 : position + delta);
  // With 5 shown rows, position 3 and a page of 8, the target 11 becomes 4, the last row.
  target = std::max(0, std::min(target, static_cast<int>(s.shown.size()) - 1));
  Select(s, s.shown[static_cast<std::size_t>(target)]);
}

// Only asks for the change: expanded itself is set when the handler passes the row back through
// GridSetRow or GridSetRows. An open edit is committed first, since folding may hide its row, and
// a refused value stops the fold.
void Fold(GridState& s, int row, bool expand) {
  if (row < 0 || !s.rows[static_cast<std::size_t>(row)].category) return;
  if (s.rows[static_cast<std::size_t>(row)].expanded == expand) return;
  if (!CommitEditor(s)) return;
  s.handler->OnUserExpand(row, expand);
}

// Walks up from the row to the nearest category, counting the row itself; -1 when there is none
// above.
int CategoryOf(const GridState& s, int row) {
  for (int i = row; i >= 0; --i) {
    if (s.rows[static_cast<std::size_t>(i)].category) return i;
  }
  return -1;
}

// Takes the keys that end or leave an edit before the edit control sees them; everything else goes
// on to the control.
LRESULT CALLBACK EditSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto& s = *reinterpret_cast<GridState*>(data);
  switch (message) {
    // Without this the dialog would take Enter and Escape for its default and cancel buttons.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DefSubclassProc(edit, message, wParam, lParam);
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN: CommitEditor(s); return 0;
        case VK_ESCAPE: {
          // Kept in a copy because CloseEditor resets editRow. The handler is told last, when mark
          // and editor are gone, so it can set rows freely.
          const int row = s.editRow;
          if (s.refusedRow == row) ClearRefusal(s);
          CloseEditor(s);
          if (row >= 0) s.handler->OnUserCancelEdit(row);
          return 0;
        }
        case VK_UP:
        case VK_DOWN: {
          // The arrows leave the row through MoveSelection, which commits first; a refused value
          // keeps the user here.
          const int delta = wParam == VK_UP ? -1 : 1;
          MoveSelection(s, delta, false);
          return 0;
        }
        default: break;
      }
      break;
    case WM_CHAR:
      if (wParam == L'\r' || wParam == 27 || wParam == L'\t') return 0;  // no beep for the keys taken above
      break;
    case WM_KILLFOCUS: {
      // Leaving the grid commits what was typed, as leaving the row does; a refused value stays
      // marked with its reason.
      HWND to = reinterpret_cast<HWND>(wParam);
      // Focus moving to the grid, its children or the refusal tip does not count as leaving, and
      // with no target window the edit stays open. CloseEditor clears s.edit before it moves the
      // focus, so closing the editor does not ask for another commit.
      if (to != nullptr && to != s.window && !IsChild(s.window, to) && to != s.tips && s.edit == edit) {
        const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
        PostMessageW(s.window, WM_APP + 2, 0, 0);  // commits once the focus has moved
        return result;
      }
      break;
    }
    // A subclass has to be removed before its window is gone.
    case WM_NCDESTROY: RemoveWindowSubclass(edit, EditSubclass, 0); break;
    default: break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// Draws the visible rows into a bitmap in memory and copies it over in one step, so the window
// does not flicker. That only works because WM_ERASEBKGND erases nothing and the whole client area
// is filled here.
void Paint(GridState& s, HDC target) {
  RECT client{};
  GetClientRect(s.window, &client);
  HDC dc = CreateCompatibleDC(target);
  // Keeps the bitmap at 1 by 1 or more when the client area has no width or height.
  HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(1, static_cast<int>(client.right)), std::max(1, static_cast<int>(client.bottom)));
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &client, window);
  SetBkMode(dc, TRANSPARENT);
  HPEN lines = CreatePen(PS_SOLID, 1, s.look.lines);
  HGDIOBJ oldPen = SelectObject(dc, lines);
  const bool focused = IsChild(s.window, ::GetFocus()) || ::GetFocus() == s.window;
  const int page = RowsPerPage(s) + 1;
  for (int position = s.top; position < static_cast<int>(s.shown.size()) && position < s.top + page; ++position) {
    const int index = s.shown[static_cast<std::size_t>(position)];
    const GridRow& row = s.rows[static_cast<std::size_t>(index)];
    RECT rect = RowRect(s, position);
    std::wstring caption = Wide(row.caption);
    if (row.category) {
      HBRUSH face = CreateSolidBrush(s.look.categoryFace);
      FillRect(dc, &rect, face);
      DeleteObject(face);
      // The fold box: a square with a minus, or a plus when folded.
      const int box = 9;  // pixels
      // A margin of 14 puts the box 2 pixels in, and a row of 22 puts it 6 pixels down.
      const int bx = (s.margin - box) / 2;
      const int by = rect.top + (s.rowHeight - box) / 2;
      HPEN dark = CreatePen(PS_SOLID, 1, RGB(96, 96, 96));
      HGDIOBJ previous = SelectObject(dc, dark);
      HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
      Rectangle(dc, bx, by, bx + box, by + box);
      MoveToEx(dc, bx + 2, by + box / 2, nullptr);
      // LineTo leaves out its end point, so the stroke covers pixels 2 to 6 of the 9 and sits in
      // the middle.
      LineTo(dc, bx + box - 2, by + box / 2);
      if (!row.expanded) {
        MoveToEx(dc, bx + box / 2, by + 2, nullptr);
        LineTo(dc, bx + box / 2, by + box - 2);
      }
      // The former brush and pen go back first, as a pen must not be deleted while it is selected
      // into a device context.
      SelectObject(dc, brush);
      SelectObject(dc, previous);
      DeleteObject(dark);
      SelectObject(dc, s.bold != nullptr ? s.bold : s.font);
      SetTextColor(dc, kCategoryText);
      RECT text{s.margin + 2, rect.top, rect.right - 2, rect.bottom};
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    } else {
      RECT margin{0, rect.top, s.margin, rect.bottom};
      HBRUSH marginBrush = CreateSolidBrush(s.look.margin);
      FillRect(dc, &margin, marginBrush);
      DeleteObject(marginBrush);
      RECT captionCell{s.margin, rect.top, s.splitter, rect.bottom - 1};
      const bool isSelected = index == s.selected;
      // The faces are laid over one another in order: marked over both cells, then the selection
      // over the caption, then the refusal over the value. A selected row that is marked therefore
      // still shows the mark at its value.
      if (row.marked) {
        HBRUSH pale = CreateSolidBrush(kMarkedFace);
        RECT cells{s.margin, rect.top, rect.right, rect.bottom - 1};
        FillRect(dc, &cells, pale);
        DeleteObject(pale);
      }
      if (isSelected) FillRect(dc, &captionCell, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      SelectObject(dc, s.font);
      SetTextColor(dc, isSelected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : row.marked ? kMarkedText : GetSysColor(COLOR_WINDOWTEXT));
      RECT captionText{captionCell.left + kCaptionLead, captionCell.top, captionCell.right, captionCell.bottom};
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      RECT valueCell = ValueRect(s, position);
      const bool refused = index == s.refusedRow && !s.refusal.empty();
      if (refused) {
        HBRUSH pink = CreateSolidBrush(kRefusedFace);
        FillRect(dc, &valueCell, pink);
        DeleteObject(pink);
      }
      SetTextColor(dc, refused ? kRefusedText : row.marked ? kMarkedText : GetSysColor(row.viewOnly ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      std::wstring value = Wide(row.value);
      RECT valueText{valueCell.left + kValueLead, valueCell.top, valueCell.right - kValueTrail, valueCell.bottom};
      // While an edit is open it shows the text being typed, so the stored value is left out; a
      // row with a list keeps its value drawn.
      if (index != s.editRow || s.list != nullptr) {
        DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &valueText,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
      if (row.dropDown && !row.viewOnly) {
        // A small arrow that says the value is chosen from a list.
        const int ax = valueCell.right - 10;
        const int ay = valueCell.top + (valueCell.bottom - valueCell.top) / 2 - 1;
        // Four lines of 7, 5, 3 and 1 pixels make a triangle that points down.
        for (int i = 0; i < 4; ++i) {
          MoveToEx(dc, ax - 3 + i, ay + i, nullptr);
          LineTo(dc, ax + 4 - i, ay + i);
        }
      }
      MoveToEx(dc, s.splitter, rect.top, nullptr);
      LineTo(dc, s.splitter, rect.bottom);
    }
    MoveToEx(dc, row.category ? 0 : s.margin, rect.bottom - 1, nullptr);
    LineTo(dc, rect.right, rect.bottom - 1);
    // An open editor shows the keyboard's place itself, so the frame is left out then.
    if (index == s.selected && focused && s.edit == nullptr && s.list == nullptr) {
      // A visible frame where the keyboard is.
      RECT frame = rect;
      frame.bottom -= 1;
      DrawFocusRect(dc, &frame);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(lines);
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The shown row at a client point, and whether the point is on its value cell or fold box.
int RowAt(const GridState& s, int y, int x, bool* onValue, bool* onBox) {
  // With top at 3 and rows of 22, y = 50 falls on position 3 + 2 = 5. Division rounds towards
  // zero, so a small negative y would count as the top row without the test below.
  const int position = s.top + y / std::max(1, s.rowHeight);
  if (y < 0 || position >= static_cast<int>(s.shown.size())) return -1;
  const int row = s.shown[static_cast<std::size_t>(position)];
  // Written only when a row is hit, so callers set both flags to false beforehand.
  if (onValue != nullptr) *onValue = x > s.splitter;
  if (onBox != nullptr) *onBox = x < s.margin;
  return row;
}

// Finds the window's state and sends each message to the helpers. The state belongs to the window:
// it is made at WM_NCCREATE and deleted at WM_NCDESTROY.
LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GridState* state = StateOf(window);
  if (message == WM_NCCREATE) {
    state = new GridState;
    state->window = window;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Messages can come before the state exists or after it is gone; they get the default treatment.
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  GridState& s = *state;
  switch (message) {
    case WM_NCDESTROY: {
      if (s.bold != nullptr) DeleteObject(s.bold);
      // Cleared before the delete, so a later lookup finds null and not freed memory.
      SetWindowLongPtrW(window, 0, 0);
      delete state;
      return 0;
    }
    case WM_SETFONT: {
      s.font = reinterpret_cast<HFONT>(wParam);
      // The stored widths belong to the old font. The bold font for categories is derived from the
      // new one and replaces the one owned so far.
      s.widths.clear();
      if (s.bold != nullptr) DeleteObject(s.bold);
      LOGFONTW logFont{};
      GetObjectW(s.font, sizeof logFont, &logFont);
      logFont.lfWeight = FW_BOLD;
      s.bold = CreateFontIndirectW(&logFont);
      Measure(s);
      PlaceSplitter(s);
      UpdateScroll(s);
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // Keeps the dialog from using the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEMOVE: {
      // Client coordinates are signed: without the cast to short, a y of -1 would read as 65535.
      const int row = RowAt(s, static_cast<short>(HIWORD(lParam)), static_cast<short>(LOWORD(lParam)), nullptr, nullptr);
      // The text is changed before the message is relayed, so the tip that the message may bring
      // up already belongs to this row.
      TrackRowTip(s, row);
      if (s.rowTips != nullptr) {
        MSG relayed{window, message, wParam, lParam, 0, {0, 0}};
        SendMessageW(s.rowTips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
      }
      break;
    }
    case WM_SIZE:
      if (s.rowTips != nullptr) {
        TOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = window;
        info.uId = 2;
        GetClientRect(window, &info.rect);
        SendMessageW(s.rowTips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
      }
      PlaceSplitter(s);
      UpdateScroll(s);
      PlaceEditor(s);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      Paint(s, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETFOCUS:
    // The selection's colours and the focus frame depend on the focus, so both changes repaint.
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      GetScrollInfo(window, SB_VERT, &info);
      int top = s.top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= RowsPerPage(s); break;
        case SB_PAGEDOWN: top += RowsPerPage(s); break;
        case SB_THUMBTRACK:
        // nTrackPos carries the full 32-bit position, where the message itself holds only 16 bits
        // of it.
        case SB_THUMBPOSITION: top = info.nTrackPos; break;
        case SB_TOP: top = 0; break;
        // One past the last row on purpose; UpdateScroll brings it back to the last full page.
        case SB_BOTTOM: top = static_cast<int>(s.shown.size()); break;
        default: break;
      }
      s.top = top;
      UpdateScroll(s);
      PlaceEditor(s);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // One notch away from the user is a delta of 120, and -120 / 120 * 3 moves the view three
      // rows up.
      const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
      s.top += lines;
      UpdateScroll(s);
      PlaceEditor(s);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (s.rowTips != nullptr) SendMessageW(s.rowTips, TTM_POP, 0, 0);
      bool onValue = false;
      bool onBox = false;
      const int row = RowAt(s, static_cast<short>(HIWORD(lParam)), static_cast<short>(LOWORD(lParam)), &onValue, &onBox);
      if (!CommitEditor(s)) return 0;  // a refused value keeps its editor
      ::SetFocus(window);
      if (row < 0) return 0;
      const GridRow& data = s.rows[static_cast<std::size_t>(row)];
      if (data.category) {
        Select(s, row);
        // A single click on the caption only selects, so a double click there folds once; a click
        // on the box folds at once.
        if (onBox || message == WM_LBUTTONDBLCLK) Fold(s, row, !data.expanded);
        return 0;
      }
      Select(s, row);
      // A click on a value edits it at once, its text all selected (typing replaces it), or opens
      // its list.
      if (onValue && !data.viewOnly) {
        if (data.dropDown) {
          OpenList(s, row);
        } else {
          BeginEdit(s, row, Wide(data.value), true);
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Alt with Down comes as WM_SYSKEYDOWN and opens the list. Keys not handled below go on to
      // DefWindowProc, so the system's own Alt keys keep working.
      const bool alt = message == WM_SYSKEYDOWN;
      const int row = s.selected;
      const GridRow* data = row >= 0 ? &s.rows[static_cast<std::size_t>(row)] : nullptr;
      switch (wParam) {
        case VK_UP: MoveSelection(s, -1, false); return 0;
        case VK_DOWN:
          if (alt && data != nullptr && data->dropDown) {
            OpenList(s, row);
          } else if (!alt) {
            MoveSelection(s, 1, false);
          }
          return 0;
        case VK_PRIOR: MoveSelection(s, -RowsPerPage(s), false); return 0;
        case VK_NEXT: MoveSelection(s, RowsPerPage(s), false); return 0;
        case VK_HOME: MoveSelection(s, 0, true); return 0;
        case VK_END: MoveSelection(s, static_cast<int>(s.shown.size()) - 1, true); return 0;
        // On a category this folds it, and on a row it goes up to the row's category.
        case VK_LEFT:
          if (data != nullptr && data->category) {
            Fold(s, row, false);
          } else if (data != nullptr) {
            Select(s, CategoryOf(s, row));
          }
          return 0;
        case VK_RIGHT:
          if (data != nullptr && data->category) {
            if (!data->expanded) {
              Fold(s, row, true);
            } else if (row + 1 < static_cast<int>(s.rows.size()) && !s.rows[static_cast<std::size_t>(row) + 1].category) {
              Select(s, row + 1);
            }
          }
          return 0;
        case VK_F2:
          if (data != nullptr && data->dropDown) {
            OpenList(s, row);
          } else if (data != nullptr) {
            BeginEdit(s, row, Wide(data->value), true);
          }
          return 0;
        case VK_DELETE:
          // Clearing a value is a blank input; the handler says whether the row may be empty.
          if (data != nullptr && Editable(*data)) Commit(s, row, std::string());
          return 0;
        default: break;
      }
      break;
    }
    case WM_CHAR: {
      const auto unit = static_cast<wchar_t>(wParam);
      // Enter, Escape, Tab and Backspace also arrive as characters below the space; they must not
      // start an edit.
      if (unit < L' ' || unit == 0x7F) return 0;
      const int row = s.selected;
      if (row < 0) return 0;
      const GridRow& data = s.rows[static_cast<std::size_t>(row)];
      if (data.dropDown) {
        OpenList(s, row);
      } else {
        // Typing starts an edit that replaces the value with what is typed.
        BeginEdit(s, row, std::wstring(1, unit), false);
      }
      return 0;
    }
    case WM_COMMAND:
      // Once CloseEditor has cleared s.list, the notifications a list sends while it is being
      // destroyed are ignored here.
      if (reinterpret_cast<HWND>(lParam) == s.list && s.list != nullptr) {
        switch (HIWORD(wParam)) {
          case CBN_SELENDOK: {
            const int chosen = static_cast<int>(SendMessageW(s.list, CB_GETCURSEL, 0, 0));
            const int row = s.editRow;
            PostMessageW(window, kCloseListMessage, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is chosen.
            if (row >= 0 && chosen >= 0 && chosen < static_cast<int>(s.rows[static_cast<std::size_t>(row)].choices.size())) {
              // A copy, not a reference: the handler may replace this row through GridSetRow while
              // Commit still uses the text.
              const std::string text = s.rows[static_cast<std::size_t>(row)].choices[static_cast<std::size_t>(chosen)];
              if (text != s.rows[static_cast<std::size_t>(row)].value) Commit(s, row, text);
            }
            break;
          }
          case CBN_SELENDCANCEL:
          case CBN_CLOSEUP:
          // One closing list can send several of these; the first posted message that closes it
          // leaves nothing for the others to do.
          case CBN_KILLFOCUS: PostMessageW(window, kCloseListMessage, 0, 0); break;
          default: break;
        }
      }
      return 0;
    case kCloseListMessage:
      // A list that is dropped at this moment stays open, so a message left over from an earlier
      // list does not close a new one.
      if (s.list != nullptr && SendMessageW(s.list, CB_GETDROPPEDSTATE, 0, 0) == FALSE) CloseEditor(s);
      return 0;
    // Posted by EditSubclass. By the time it arrives the edit may have closed or regained the
    // focus, hence both tests.
    case WM_APP + 2:
      // The focus left the grid while a value was being typed.
      if (s.edit != nullptr && !IsChild(window, ::GetFocus())) CommitEditor(s);
      return 0;
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lParam) == s.edit && s.refusedRow == s.editRow && !s.refusal.empty()) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kRefusedText);
        SetBkColor(dc, kRefusedFace);
        // The control asks for its colours at each repaint, so the brush is made once and returned
        // again and again.
        static HBRUSH pink = CreateSolidBrush(kRefusedFace);  // kept for the process
        return reinterpret_cast<LRESULT>(pink);
      }
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A null window gives null, which the exported functions turn into a harmless default. Any other
// window has to be of this class, since its extra bytes are read as a pointer.
GridState* Grid(NativeWindow window) { return window == nullptr ? nullptr : StateOf(H(window)); }

}  // namespace

// May be called more than once: a class that is already registered counts as success.
bool RegisterGridClass(std::string& error) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and a double click would not fold a
  // category.
  cls.style = CS_DBLCLKS;
  cls.lpfnWndProc = GridProc;
  // Room for the GridState pointer that StateOf reads at offset 0.
  cls.cbWndExtra = sizeof(void*);
  cls.hInstance = ThisModule();
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.lpszClassName = kGridClass;
  if (RegisterClassExW(&cls) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    error = "the property grid's window class cannot be registered";
    return false;
  }
  return true;
}

// RegisterGridClass has to succeed first, and the class name here must stay the same as
// kGridClass. The handler is kept as a pointer, so it has to outlive the window.
NativeWindow CreateGrid(NativeWindow dialog, int id, const Rect& rect, GridHandler& handler) {
  NativeWindow made = CreateControl(dialog, "VdvPropertyGrid", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER,
                                    0, id, rect);
  if (GridState* s = Grid(made)) s->handler = &handler;
  return made;
}

namespace {
// The refusal a row holds is the one shown (the handler's word on the row's last input).
void ShowRowRefusal(GridState& s, int index) {
  const GridRow& row = s.rows[static_cast<std::size_t>(index)];
  if (!row.refusal.empty()) {
    // The same refusal set again needs neither a repaint nor a fresh tip.
    if (s.refusedRow == index && s.refusal == row.refusal) return;
    s.refusedRow = index;
    s.refusal = row.refusal;
    InvalidateRect(s.window, nullptr, FALSE);
    ShowRefusalTip(s);
  } else if (s.refusedRow == index && !s.committing) {
    // Not reached during a commit: the row may be set before the reply is known, and Commit then
    // settles the mark itself.
    ClearRefusal(s);
  }
}
}  // namespace

// Replaces all rows. An open edit is dropped without a commit and the selection is cleared without
// telling the handler; the scroll position is kept as far as the new rows allow.
void GridSetRows(NativeWindow window, const std::vector<GridRow>& rows) {
  GridState* s = Grid(window);
  if (s == nullptr) return;
  // Done while the old rows are still there, because editRow and refusedRow index them.
  CloseEditor(*s);
  ClearRefusal(*s);
  s->rows = rows;
  s->selected = -1;
  s->tipRow = -2;  // the tip's text is read again
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // If several rows hold a refusal, the last one is shown. No tip opens here, since nothing is
    // selected yet, so it does no harm that shown is still out of date.
    if (!rows[static_cast<std::size_t>(i)].refusal.empty()) ShowRowRefusal(*s, i);
  }
  ComputeShown(*s);
  Measure(*s);
  PlaceSplitter(*s);
  UpdateScroll(*s);
  InvalidateRect(s->window, nullptr, FALSE);
}

// Replaces one row and updates only what the change affects. An index outside the rows is ignored.
void GridSetRow(NativeWindow window, int index, const GridRow& row) {
  GridState* s = Grid(window);
  if (s == nullptr || index < 0 || index >= static_cast<int>(s->rows.size())) return;
  GridRow& old = s->rows[static_cast<std::size_t>(index)];
  // All comparisons come before the assignment below, which overwrites the old row.
  const bool valueChanged = old.value != row.value || old.choices != row.choices || old.dropDown != row.dropDown ||
                            old.viewOnly != row.viewOnly;
  const bool foldChanged = old.expanded != row.expanded;
  const bool tipChanged = old.tip != row.tip && s->tipRow == index;
  const bool textsChanged = old.caption != row.caption || old.value != row.value || old.choices != row.choices;
  old = row;
  if (tipChanged) RetrackTipAtPointer(*s);
  // A value that changes under an open editor makes the typed text obsolete. During a commit the
  // editor stays, since CommitEditor closes it or keeps it by the handler's reply.
  if (valueChanged && s->editRow == index && !s->committing) CloseEditor(*s);
  if (foldChanged) {
    ComputeShown(*s);
    // Folding a category can hide the row being edited.
    if (PositionOf(*s, s->editRow) < 0) CloseEditor(*s);
    UpdateScroll(*s);
    PlaceEditor(*s);
  }
  if (textsChanged) {
    Measure(*s);
    PlaceSplitter(*s);
  }
  PlaceEditor(*s);
  ShowRowRefusal(*s, index);
  InvalidateRect(s->window, nullptr, FALSE);
}

// Selects without calling OnUserSelect, so the handler can use it while answering one. The index
// must be -1 or an existing row, because the keyboard code indexes rows with it. An edit on
// another row is closed without a commit.
void GridSetSelection(NativeWindow window, int index) {
  GridState* s = Grid(window);
  if (s == nullptr) return;
  if (index != s->selected && s->editRow >= 0 && s->editRow != index && !s->committing) CloseEditor(*s);
  s->selected = index;
  EnsureShown(*s, index);
  ShowRefusalTip(*s);
  InvalidateRect(s->window, nullptr, FALSE);
}

int GridSelection(NativeWindow window) {
  GridState* s = Grid(window);
  return s == nullptr ? -1 : s->selected;
}

void GridSetLook(NativeWindow window, const GridLook& look) {
  if (GridState* s = Grid(window)) {
    s->look = look;
    InvalidateRect(s->window, nullptr, FALSE);
  }
}

// True when nothing stands in the way of going on: no grid, no open edit, or a value that was
// accepted.
bool GridCommitEdit(NativeWindow window) {
  GridState* s = Grid(window);
  return s == nullptr || CommitEditor(*s);
}

bool GridIsEditing(NativeWindow window) {
  GridState* s = Grid(window);
  return s != nullptr && (s->edit != nullptr || s->list != nullptr);
}

bool GridIsEditModified(NativeWindow window) {
  GridState* s = Grid(window);
  if (s == nullptr || s->edit == nullptr || s->editRow < 0) return false;
  // A refused text counts as modified even if it equals the stored value, as CommitEditor would
  // send it again.
  return GetText(s->edit) != s->rows[static_cast<std::size_t>(s->editRow)].value || s->refusedRow == s->editRow;
}

// Unlike Escape, this neither tells the handler nor removes a refusal's mark.
void GridCancelEdit(NativeWindow window) {
  if (GridState* s = Grid(window)) CloseEditor(*s);
}

void GridFocusEdit(NativeWindow window) {
  GridState* s = Grid(window);
  if (s != nullptr && s->edit != nullptr) ::SetFocus(s->edit);
}

// The list control outlives its closing until the posted message is handled, so its existence
// alone does not mean it is open; GridIsEditing is still true in that time.
bool GridIsListOpen(NativeWindow window) {
  GridState* s = Grid(window);
  return s != nullptr && s->list != nullptr && SendMessageW(s->list, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

std::string GridRefusal(NativeWindow window) {
  GridState* s = Grid(window);
  return s == nullptr ? std::string() : s->refusal;
}

NativeWindow GridEditor(NativeWindow window) {
  GridState* s = Grid(window);
  if (s == nullptr) return nullptr;
  return s->edit != nullptr ? s->edit : s->list;
}

namespace {
bool CellScreenRect(GridState* s, int index, bool value, Rect& rect) {
  if (s == nullptr) return false;
  const int position = PositionOf(*s, index);
  // A row that is folded away or scrolled out of sight has no rectangle, and rect is then left as
  // it was.
  if (position < s->top || position >= s->top + RowsPerPage(*s) || position < 0) return false;
  RECT cell = value ? ValueRect(*s, position) : RowRect(*s, position);
  if (!value) {
    cell.left = s->margin;
    cell.right = s->splitter;
  }
  POINT a{cell.left, cell.top};
  POINT b{cell.right, cell.bottom};
  ClientToScreen(s->window, &a);
  ClientToScreen(s->window, &b);
  rect = Rect{a.x, a.y, b.x, b.y};
  return true;
}
}  // namespace

bool GridValueScreenRect(NativeWindow window, int index, Rect& rect) { return CellScreenRect(Grid(window), index, true, rect); }
bool GridCaptionScreenRect(NativeWindow window, int index, Rect& rect) {
  return CellScreenRect(Grid(window), index, false, rect);
}

// Empty unless a row's tip is on the screen right now. The buffer takes 511 characters and the
// closing zero; a longer tip comes back shortened.
std::string GridShownTip(NativeWindow window) {
  GridState* s = Grid(window);
  if (s == nullptr || s->rowTips == nullptr || !IsWindowVisible(s->rowTips)) return {};
  wchar_t text[512] = {};
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = s->window;
  info.uId = 2;
  info.lpszText = text;
  SendMessageW(s->rowTips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
  return Utf8(text);
}

// The width the captions really have, after the cap in PlaceSplitter. With a client of 140, a
// margin of 14 and a widest caption of 100 this is 105 - 14 = 91, while GridWidestCaption gives
// 108: captions are cut when this one is the smaller.
int GridCaptionWidth(NativeWindow window) {
  GridState* s = Grid(window);
  return s == nullptr ? 0 : s->splitter - s->margin;
}

// False for an index outside the rows, for a category and for an empty value.
bool GridValueCut(NativeWindow window, int index) {
  GridState* s = Grid(window);
  return s != nullptr && index >= 0 && index < static_cast<int>(s->rows.size()) &&
         ValueCut(*s, s->rows[static_cast<std::size_t>(index)]);
}

int GridWidestCaption(NativeWindow window) {
  GridState* s = Grid(window);
  return s == nullptr ? 0 : s->widestCaption + kCaptionLead + kCaptionTrail;
}

}  // namespace afxwin32::native
