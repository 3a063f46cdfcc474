#pragma once
// The native side of the Win32 window backend: dialogs, standard controls, the tree view, message
// boxes, icons and the property-grid control of our own, in plain C++ types. Only the files that
// implement this header include <windows.h>; the backend's views (afxwin32*.cpp) include the
// window model of afx instead, whose names (HWND, DWORD, IDOK, ...) are its own. So no file sees
// both, and a native window is a NativeWindow (an HWND of the platform) on this side.
//
// Texts are UTF-8 here and UTF-16 towards the system (the ...W functions). Rectangles are pixels:
// a child's in its dialog's client coordinates, a dialog's on the screen.

#include <cstdint>
#include <string>
#include <vector>

namespace afxwin32::native {

using NativeWindow = void*;    // an HWND of the platform
using NativeIcon = void*;      // an HICON of the platform
using NativeTreeItem = void*;  // an HTREEITEM of the platform's tree view

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A dialog template's font. The face shown is the template's where it draws Chinese whole, else
// the first installed face that does (ShownFace); at the template's size, else a point or two
// larger where no face draws whole at that size (ShownPoints).
struct Font {
  int points = 8;  // points
  std::string face;
  int weight = 400;
  bool italic = false;
  int charset = 1;  // DEFAULT_CHARSET
};

// ---------------------------------------------------------------------------------------------
// The process and the screen

// Registers the window classes and the common controls once; false with the reason when the
// system refuses.
bool Start(std::string& error);
// The face and the size (points) a dialog of this font is drawn with.
std::string ShownFace(const Font& font);
int ShownPoints(const Font& font);
// Pixels per 4 horizontal and 8 vertical dialog units of a dialog with this font, as the system's
// dialog manager computes them (average width of the Latin letters, character height).
void DialogBaseUnits(const Font& font, int& cx, int& cy);
// The screen's work area.
Rect WorkArea();
// The frame around the client area of a top-level window of that style: left, top (with the
// caption), right, bottom, pixels.
Rect FrameInsets(std::uint32_t style, std::uint32_t exStyle);

// ---------------------------------------------------------------------------------------------
// Dialogs

inline constexpr std::uint32_t kDialogFace = 0xFFFFFFFFu;  // a background: the dialog's own face

// What a dialog's window tells its owner on this side.
class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  // WM_COMMAND from a child control (BN_CLICKED, CBN_...): the control and the notification code.
  virtual void OnControlCommand(NativeWindow control, int code) = 0;
  // WM_NOTIFY of a control that no native wrapper took; its answer.
  virtual long long OnControlNotify(NativeWindow control, int code) { (void)control; (void)code; return 0; }
  // The close box (or Alt+F4).
  virtual void OnCloseBox() = 0;
  // The window moved or was resized by the user or the system.
  virtual void OnMoved() {}
  virtual void OnSized() {}
  // A control's colours, asked before it is drawn (WM_CTLCOLOR...); false for the defaults. Colours
  // are 0x00BBGGRR; a background of kDialogFace is the dialog's own.
  virtual bool OnControlColours(NativeWindow control, std::uint32_t& text, std::uint32_t& background, bool& transparent) {
    (void)control; (void)text; (void)background; (void)transparent;
    return false;
  }
  // The keyboard focus moved to window (which may be a part of a control, such as the grid's
  // editor).
  virtual void OnFocusChanged(NativeWindow window) { (void)window; }
};

struct DialogLayout {
  std::string title;
  std::uint32_t style = 0;  // WS_* and DS_* of the template
  std::uint32_t exStyle = 0;
  Font font;
  // The template's size in dialog units, which the system maps to the client area.
  int cxDialogUnits = 0;
  int cyDialogUnits = 0;
  int x = 0;  // the window's place on the screen, pixels
  int y = 0;
};

// A dialog window made from an in-memory template (DLGTEMPLATEEX) with the layout's font and size;
// no controls yet, hidden, owned by owner. Null when the system refuses. handler must outlive it.
NativeWindow CreateDialogWindow(const DialogLayout& layout, NativeWindow owner, DialogHandler& handler);
// The font the dialog manager made for the template (its controls use it too).
void* DialogFontHandle(NativeWindow dialog);
// The least client size (pixels) the user can drag a resizable dialog to.
void SetMinimumClientSize(NativeWindow dialog, int cx, int cy);

// What the modal loop asks of its owner.
class LoopHandler {
 public:
  virtual ~LoopHandler() = default;
  // A key pressed (WM_KEYDOWN, WM_SYSKEYDOWN) on its way to focus, before the dialog manager sees
  // it; true takes it. vk: the virtual key.
  virtual bool PreTranslateKey(NativeWindow focus, unsigned vk, bool shift, bool control, bool alt) = 0;
  // The queue is empty: posted model messages, paints, deferred view work.
  virtual void OnIdle() = 0;
  // Whether the loop is to end.
  virtual bool IsEnded() const = 0;
};
// Shows the dialog, disables its owner and runs the messages of the thread until the handler
// says the loop ended; then enables and activates the owner again and hides the dialog.
void RunModalLoop(NativeWindow dialog, NativeWindow owner, LoopHandler& handler);
// Wakes the innermost loop (its OnIdle runs soon).
void WakeLoop();

// ---------------------------------------------------------------------------------------------
// Windows and standard controls

// A child control of dialog at rect with the dialog's font. cls: "Button", "Static", ... or one of
// this side's own classes. Null when the system refuses.
NativeWindow CreateControl(NativeWindow dialog, const std::string& cls, const std::string& text, std::uint32_t style,
                           std::uint32_t exStyle, int id, const Rect& rect);
void DestroyWindow(NativeWindow window);
// Whether window names a window of the system (a host's handle may be stale).
bool IsWindowHandle(NativeWindow window);
void SetText(NativeWindow window, const std::string& text);
std::string GetText(NativeWindow window);
void SetEnabled(NativeWindow window, bool enabled);
void SetVisible(NativeWindow window, bool visible);
bool IsVisible(NativeWindow window);
bool IsEnabled(NativeWindow window);
// In the parent's client coordinates (a dialog's own: on the screen).
void MoveWindow(NativeWindow window, const Rect& rect);
Rect WindowRect(NativeWindow window);  // on the screen
// A child's rectangle in its parent's client coordinates.
Rect ChildRect(NativeWindow window);
// Dialog units of a dialog in its client's pixels, as the dialog manager maps them (MapDialogRect).
Rect MapDialogUnits(NativeWindow dialog, const Rect& units);
Rect ClientRect(NativeWindow window);  // (0, 0, width, height)
void Redraw(NativeWindow window);
NativeWindow GetFocus();
void SetFocus(NativeWindow window);
// Whether window is inside (or is) container.
bool IsInside(NativeWindow window, NativeWindow container);
NativeWindow ParentOf(NativeWindow window);
std::uint32_t StyleOf(NativeWindow window);
void SetStyleBits(NativeWindow window, std::uint32_t remove, std::uint32_t add);
std::string ClassOf(NativeWindow window);
// BST_* of a button.
void SetCheck(NativeWindow button, int check);
int GetCheck(NativeWindow button);
// A push button's image (BM_SETIMAGE); null removes it. The button does not own the icon.
void SetButtonIcon(NativeWindow button, NativeIcon icon);
// The dialog's default push button (DM_SETDEFID).
void SetDefaultButton(NativeWindow dialog, int id);
// The title bar's icons (WM_SETICON).
void SetWindowIcons(NativeWindow window, NativeIcon small, NativeIcon big);
// Stops and restarts drawing of a window (WM_SETREDRAW); restarting redraws it.
void SetRedraw(NativeWindow window, bool redraw);

// Tool tips of a dialog's controls: one tip control per dialog.
NativeWindow CreateToolTips(NativeWindow dialog);
void SetToolTip(NativeWindow tips, NativeWindow tool, const std::string& text);  // empty removes it
void SetToolTipTimes(NativeWindow tips, int initialMs, int autoPopMs, int reshowMs, int maxWidth);
void ActivateToolTips(NativeWindow tips, bool active);

// ---------------------------------------------------------------------------------------------
// Message boxes

// MessageBoxW with the MB_* type as asked (icon, buttons, default button), owned by owner; the
// answer (IDOK, IDCANCEL, ...).
int ShowMessageBox(NativeWindow owner, const std::string& text, const std::string& caption, unsigned type);
// The message box open on this thread, or null.
NativeWindow OpenMessageBox();

// ---------------------------------------------------------------------------------------------
// Icons

// An icon from the bytes of an .ico file (the image nearest size), a PNG inside one, or an XPM
// text, at size by size pixels. Null for bytes that do not decode. The caller owns it.
NativeIcon MakeIcon(const std::vector<unsigned char>& bytes, int size);
void DestroyIcon(NativeIcon icon);

// ---------------------------------------------------------------------------------------------
// The tree view (SysTreeView32): a wrapper that keeps the model's item for each native item in
// its data and tells its handler what the user did; the handler decides, and the view then
// follows the model.

class TreeHandler {
 public:
  virtual ~TreeHandler() = default;
  // The user is moving the selection to item (mouse or keyboard). The native change is refused;
  // the handler selects in the model and the view follows.
  virtual void OnUserSelect(std::uintptr_t item, bool byMouse) = 0;
  // A click on an item's row (after any selection change); double: a double click.
  virtual void OnUserClick(std::uintptr_t item, bool doubleClick) = 0;
  // A right click on an item, or the context-menu key on the selection (item 0: none). screenX/Y
  // is where a menu goes.
  virtual void OnUserContextMenu(std::uintptr_t item, int screenX, int screenY) = 0;
  // The user folds or unfolds item; false refuses.
  virtual bool OnUserExpand(std::uintptr_t item, bool expand) = 0;
  // The children of item (0: the top level) in order, with whether each has children itself;
  // asked when the item first unfolds in the view.
  struct Child {
    std::uintptr_t item = 0;
    std::string text;
    bool hasChildren = false;
    bool expanded = false;
  };
  virtual std::vector<Child> ChildrenOf(std::uintptr_t item) = 0;
  // Text typed on the tree (a character at a time, so Chinese from an input method too).
  virtual void OnTypedText(const std::string& utf8) = 0;
};

NativeWindow CreateTree(NativeWindow dialog, std::uint32_t style, std::uint32_t exStyle, int id, const Rect& rect,
                        TreeHandler& handler);
// Empties the view and shows the model's top level again (children are read as items unfold).
void TreeReload(NativeWindow tree);
// Shows item selected (its ancestors, given outermost first, are unfolded in the view and read);
// 0 clears the selection. Scrolls it into view.
void TreeShowSelection(NativeWindow tree, const std::vector<std::uintptr_t>& ancestors, std::uintptr_t item);
// The item's text changed, or whether it is unfolded.
void TreeSetItemText(NativeWindow tree, std::uintptr_t item, const std::string& text);
void TreeSetExpanded(NativeWindow tree, std::uintptr_t item, bool expanded);
// For tests and the context menu: the item the view shows selected (0: none), an item's row on the
// screen (false when its row is not shown), whether it is unfolded in the view.
std::uintptr_t TreeSelectedItem(NativeWindow tree);
bool TreeItemScreenRect(NativeWindow tree, std::uintptr_t item, Rect& rect);
bool TreeIsExpanded(NativeWindow tree, std::uintptr_t item);
// How many model items the view holds now.
std::size_t TreeItemsShown(NativeWindow tree);

// A popup menu at a screen point; the index of the chosen entry, or -1. Entries with empty text
// are separators.
struct MenuEntry {
  std::string text;
  bool enabled = true;
};
int TrackMenu(NativeWindow owner, const std::vector<MenuEntry>& entries, int screenX, int screenY);
// The menu being tracked now, for tests; null when none is open.
bool IsMenuOpen();

// ---------------------------------------------------------------------------------------------
// The property grid of our own ("VdvPropertyGrid"): categories that fold, each followed by its
// value rows; a caption column and a value column. Values are the model's texts; what the user
// types or chooses goes to the handler, which accepts or refuses it with a reason.
//
// Keys: Up, Down, Home, End, Page Up and Page Down move between rows; Left and Right fold and
// unfold a category (on a value row: to its category); F2 edits the selected row (its text all
// selected, so typing replaces it); typing a character starts an edit with that character; Delete
// clears the value (the handler hears a blank input); in an edit Enter commits, Escape cancels
// and Up or Down commit and move. A refusal the handler gives, or a row's own, is shown at its
// cell until the row's value or refusal changes. A drop-down row opens its list on F2, Alt+Down, a click on its
// value or a typed character. Enter and Escape outside an edit, and Tab, belong to the dialog.

struct GridRow {
  bool category = false;
  std::string caption;
  std::string value;                 // as shown; empty: no value
  std::vector<std::string> choices;  // a drop-down row's list
  bool dropDown = false;
  bool viewOnly = false;
  bool expanded = true;  // a category's
  std::string tip;       // shown while the pointer rests on the row; empty: none
  bool marked = false;   // set apart from the other rows (drawn in blue)
  std::string refusal;   // why the last input was refused, shown at the cell; empty: none
};

// What the handler says of an input.
struct GridReply {
  bool accepted = true;
  std::string reason;  // why it was refused
};

class GridHandler {
 public:
  virtual ~GridHandler() = default;
  // The user committed text (typed, chosen, or blank for a cleared value) in row.
  virtual GridReply OnUserEdit(int row, const std::string& text) = 0;
  virtual void OnUserSelect(int row) = 0;  // -1: none
  virtual void OnUserExpand(int row, bool expand) = 0;
  // The user dropped what they were typing into row (Escape).
  virtual void OnUserCancelEdit(int row) = 0;
};

struct GridLook {
  std::uint32_t categoryFace = 0xF0F0F0;  // 0x00BBGGRR
  std::uint32_t margin = 0xF0F0F0;
  std::uint32_t lines = 0xE8E8E8;
};

NativeWindow CreateGrid(NativeWindow dialog, int id, const Rect& rect, GridHandler& handler);
// The rows, categories followed by their rows; the selection and any edit are dropped.
void GridSetRows(NativeWindow grid, const std::vector<GridRow>& rows);
// One row's texts, choices, style or fold changed (an edit of that row stays open only when its
// value did not change).
void GridSetRow(NativeWindow grid, int index, const GridRow& row);
void GridSetSelection(NativeWindow grid, int index);  // -1: none; scrolls the row into view
int GridSelection(NativeWindow grid);
void GridSetLook(NativeWindow grid, const GridLook& look);
// Commits an open edit; false when the handler refused it (the edit then stays open, the cell
// marked, the reason shown).
bool GridCommitEdit(NativeWindow grid);
// Whether an edit is open, and whether its text differs from the row's.
bool GridIsEditing(NativeWindow grid);
bool GridIsEditModified(NativeWindow grid);
// Closes an open edit without committing it.
void GridCancelEdit(NativeWindow grid);
// Gives the keyboard to the open edit.
void GridFocusEdit(NativeWindow grid);
// Whether a drop-down list of the grid is open.
bool GridIsListOpen(NativeWindow grid);
// The reason shown for a refused input; empty when none is shown.
std::string GridRefusal(NativeWindow grid);
// The open editor's window (an edit or a list), or null; a row's value cell on the screen.
NativeWindow GridEditor(NativeWindow grid);
bool GridValueScreenRect(NativeWindow grid, int index, Rect& rect);
bool GridCaptionScreenRect(NativeWindow grid, int index, Rect& rect);
// The row tool tip shown now (the pointer rests on a row that has one); empty when none shows.
std::string GridShownTip(NativeWindow grid);
// Whether a row's value is wider than its cell (it ends in "…", whole in the row's tool tip).
bool GridValueCut(NativeWindow grid, int index);
// The caption column's width, pixels, and the widest caption's (what fits it whole).
int GridCaptionWidth(NativeWindow grid);
int GridWidestCaption(NativeWindow grid);

}  // namespace afxwin32::native
