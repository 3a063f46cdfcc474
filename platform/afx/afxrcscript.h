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
// included files), afxrclexer (tokens of a line) and afxrcparser (statements, expressions); they
// fill the model of afx/afxrctemplate.h, which knows none of them.

#include <optional>
#include <string_view>
#include <vector>

#include "afx/afxrctemplate.h"
#include "afx/afxstr.h"

class CResourceScript {
 public:
  // Reads a script. fileName is used in messages and is the name #include and ICON files are looked
  // up relative to (through readFile). Returns false with a message in *error on malformed input.
  bool Parse(std::string_view text, std::string_view fileName, const ResourceFileReader& readFile,
             CString* error);

  const std::vector<CDialogTemplate>& Dialogs() const { return m_contents.dialogs; }
  const std::vector<CIconResource>& Icons() const { return m_contents.icons; }
  const CDialogTemplate* FindDialog(UINT id) const { return m_contents.FindDialog(id); }
  const CIconResource* FindIcon(UINT id) const { return m_contents.FindIcon(id); }
  // The value of a #define symbol that is a plain number; nullopt otherwise.
  std::optional<long> Symbol(std::string_view name) const;

 private:
  ResourceScriptContents m_contents;
};
