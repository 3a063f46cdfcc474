#pragma once
// Reader of resource scripts: dialog templates (DIALOG, DIALOGEX), icons (ICON) and the #define
// symbols they use. Our own subset of the syntax:
//
//   #define NAME expression        #include "file"        #pragma code_page(65001)
//   #ifdef / #ifndef / #else / #endif
//   LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED
//   id ICON "file"
//   id DIALOGEX x, y, cx, cy          (or DIALOG)
//   STYLE styles | EXSTYLE styles | CAPTION "text" | FONT pt, "face"[, weight, italic, charset]
//   LANGUAGE ... | CLASS "name" | MENU id
//   BEGIN
//     DEFPUSHBUTTON "text", id, x, y, cx, cy [, style [, exstyle]]   (also PUSHBUTTON, GROUPBOX,
//     LTEXT, CTEXT, RTEXT, and EDITTEXT id, x, y, cx, cy [, style [, exstyle]])
//     CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
//   END
//
// Numbers are decimal or 0x hexadecimal; expressions combine numbers and symbols with |, +, -, &,
// ~, parentheses and NOT (which clears bits from a control's default style). Strings are UTF-8 with
// the escapes \n \r \t \\ \" and "" for a quote. Rectangles are in dialog units. A malformed script
// gives an error naming the file, the line and what was expected; nothing is registered then.
//
// The reader runs in three steps, each in its own file: afxrcpreprocessor (comments, directives,
// included files), afxrclexer (tokens of a line) and afxrcparser (statements, expressions).

#include <cstddef>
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

class CResourceScript {
 public:
  // Reads a script. fileName is used in messages and is the name #include and ICON files are looked
  // up relative to (through readFile). Returns false with a message in *error on malformed input.
  bool Parse(std::string_view text, std::string_view fileName, const ResourceFileReader& readFile,
             CString* error);

  const std::vector<CDialogTemplate>& Dialogs() const { return m_dialogs; }
  const std::vector<CIconResource>& Icons() const { return m_icons; }
  const CDialogTemplate* FindDialog(UINT id) const;
  const CIconResource* FindIcon(UINT id) const;
  // The value of a #define symbol that is a plain number; nullopt otherwise.
  std::optional<long> Symbol(std::string_view name) const;

 private:
  friend class CResourceScriptParser;
  std::vector<CDialogTemplate> m_dialogs;
  std::vector<CIconResource> m_icons;
  std::map<std::string, std::string, std::less<>> m_defines;  // name -> replacement text
};
