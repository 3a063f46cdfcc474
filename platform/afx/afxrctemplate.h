#pragma once
// The model a resource script is read into (afx/afxrcscript.h): dialog templates in dialog units,
// their controls, icons and the #define symbols, shared by the reader's steps and the dialogs that
// are made from it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "afx/afxstr.h"
#include "afx/afxtypes.h"

// A rectangle in dialog units: x, y of the top-left corner, width and height.
struct DialogUnitRect {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  friend bool operator==(const DialogUnitRect& a, const DialogUnitRect& b) {
    return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
  }
  friend bool operator!=(const DialogUnitRect& a, const DialogUnitRect& b) { return !(a == b); }
};

struct DialogFont {
  int pointSize = 0;  // points; 0 when the template names no font
  CString typeface;
  int weight = 0;
  bool italic = false;
  int charset = 0;
};

// One control of a dialog template.
struct CDialogItemTemplate {
  CString statement;  // the script statement that made it: "CONTROL", "PUSHBUTTON", ...
  CString text;
  int id = 0;  // -1 for IDC_STATIC
  CString className;  // "Button", "Static", "Edit", "SysTreeView32", ...
  DWORD style = 0;    // with the statement's defaults applied
  DWORD exStyle = 0;
  DialogUnitRect rect;
  int line = 0;  // line of the script, for messages
};

struct CDialogTemplate {
  UINT id = 0;
  bool extended = false;  // DIALOGEX
  DialogUnitRect rect;
  DWORD style = 0;
  DWORD exStyle = 0;
  CString caption;
  DialogFont font;
  WORD language = 0;  // MAKELANGID(primary, sub)
  CString windowClass;
  std::vector<CDialogItemTemplate> controls;  // in template order (tab and group order)

  const CDialogItemTemplate* FindControl(int controlId) const;
};

// An icon resource: the bytes of the file the ICON statement names (an .ico icon group, or a PNG
// or XPM image); the window backend decodes them.
struct CIconResource {
  UINT id = 0;
  CString fileName;
  WORD language = 0;
  std::vector<unsigned char> data;
};

// Supplies the text of a file named by #include or ICON; nullopt when there is no such file.
using ResourceFileReader = std::function<std::optional<std::string>(std::string_view fileName)>;

// What a script holds, as its reader's steps fill it in.
struct ResourceScriptContents {
  std::vector<CDialogTemplate> dialogs;
  std::vector<CIconResource> icons;
  std::map<std::string, std::string, std::less<>> defines;  // name -> replacement text

  const CDialogTemplate* FindDialog(UINT id) const;
  const CIconResource* FindIcon(UINT id) const;
};
