#include "afx/afxrcparser.h"

#include <string>
#include <unordered_map>

#include "afx/afxrcpreprocessor.h"
#include "afx/afxtypes.h"

namespace {

struct DialogControlDefaults {
  std::string_view statement;
  std::string_view className;
  DWORD style;  // without WS_CHILD | WS_VISIBLE, which every control has
};

const DialogControlDefaults kTextControls[] = {
    {"LTEXT", "Static", SS_LEFT | WS_GROUP},
    {"RTEXT", "Static", SS_RIGHT | WS_GROUP},
    {"CTEXT", "Static", SS_CENTER | WS_GROUP},
    {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"PUSHBOX", "Button", BS_PUSHBOX | WS_TABSTOP},
    {"GROUPBOX", "Button", BS_GROUPBOX},
    {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP},
    {"STATE3", "Button", BS_3STATE | WS_TABSTOP},
    {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP},
    {"RADIOBUTTON", "Button", BS_RADIOBUTTON},
    {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON},
};

constexpr int kMaxSymbolDepth = 32;
constexpr int kMaxExpressionNesting = 256;  // parentheses and unary operators, within one another

}  // namespace

// The parser proper: resource statements, dialog options and controls, styles and the
// expressions of numbers and symbols. It fills the script's dialogs and icons.
class CResourceScriptParser {
 public:
  CResourceScriptParser(ResourceScriptContents& out, const ResourceFileReader& readFile, CRcDiagnostics& diagnostics,
                        std::vector<RcToken>& tokens, const std::unordered_map<std::string, std::pair<int, int>>& defineSites)
      : m_out(out), m_readFile(readFile), m_diagnostics(diagnostics), m_tokens(tokens), m_defineSites(defineSites) {}

  bool Run() { return ParseResources(); }

 private:
  // ---- token stream ----
  const RcToken& Peek(std::size_t ahead = 0) const {
    std::size_t index = m_pos + ahead;
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
  }
  const RcToken& Next() {
    const RcToken& token = Peek();
    if (m_pos < m_tokens.size() - 1) ++m_pos;
    return token;
  }
  bool IsPunct(const RcToken& token, char ch) const {
    return token.kind == RcTokenKind::Punct && token.text.size() == 1 && token.text[0] == ch;
  }
  bool IsWord(const RcToken& token, std::string_view word) const {
    return token.kind == RcTokenKind::Identifier && token.text == word;
  }
  bool Expect(char ch, const std::string& where) {
    const RcToken& token = Peek();
    if (!IsPunct(token, ch)) return m_diagnostics.Fail(token, std::string("expected '") + ch + "' " + where + ", found " + CRcDiagnostics::Describe(token));
    Next();
    return true;
  }
  bool ExpectString(std::string& out, const std::string& what) {
    const RcToken& token = Peek();
    if (token.kind != RcTokenKind::String) return m_diagnostics.Fail(token, "expected " + what + " in quotes, found " + CRcDiagnostics::Describe(token));
    out = Next().text;
    return true;
  }

  // ---- expressions ----
  bool SymbolValue(const RcToken& at, const std::string& name, long& value, int depth) {
    auto defined = m_out.defines.find(name);
    if (defined != m_out.defines.end()) {
      // The definitions are complete before any is evaluated, so a value once found holds; without
      // this, symbols that each use the one before twice would take time doubling with each.
      if (auto known = m_symbolValues.find(name); known != m_symbolValues.end()) {
        value = known->second;
        return true;
      }
      if (depth >= kMaxSymbolDepth) return m_diagnostics.Fail(at, "the symbol " + name + " is defined in terms of itself");
      const auto& site = m_defineSites.at(name);
      std::vector<RcToken> tokens;
      if (!LexRcLine(defined->second, site.first, site.second, tokens, m_diagnostics)) return false;
      if (tokens.empty()) return m_diagnostics.Fail(at, "the symbol " + name + " has no value");
      RcToken end;
      end.file = site.first;
      end.line = site.second;
      tokens.push_back(end);
      std::swap(tokens, m_tokens);
      std::size_t savedPos = m_pos;
      m_pos = 0;
      bool ok = Expression(value, depth + 1);
      bool complete = ok && Peek().kind == RcTokenKind::End;
      RcToken stray = Peek();
      std::swap(tokens, m_tokens);
      m_pos = savedPos;
      if (!ok) return false;
      if (!complete) return m_diagnostics.Fail(stray, "the value of " + name + " is not a number");
      m_symbolValues.emplace(name, value);
      return true;
    }
    auto builtIn = RcBuiltInSymbols().find(name);
    if (builtIn != RcBuiltInSymbols().end()) {
      value = builtIn->second;
      return true;
    }
    return m_diagnostics.Fail(at, "undefined symbol " + name);
  }

  bool Primary(long& value, int depth) {
    // Each parenthesis and unary operator takes a level of the stack; a script may not use it up.
    if (m_nesting >= kMaxExpressionNesting) return m_diagnostics.Fail(Peek(), "the expression nests too deeply");
    ++m_nesting;
    const bool ok = NestedPrimary(value, depth);
    --m_nesting;
    return ok;
  }

  // Sums wrap around as the bits of a style do, instead of overflowing.
  static long Wrapped(unsigned long bits) { return static_cast<long>(bits); }

  bool NestedPrimary(long& value, int depth) {
    const RcToken& token = Peek();
    if (token.kind == RcTokenKind::Number) {
      value = Next().value;
      return true;
    }
    if (token.kind == RcTokenKind::Identifier && token.text != "NOT") {
      RcToken name = Next();
      return SymbolValue(name, name.text, value, depth);
    }
    if (IsPunct(token, '(')) {
      Next();
      if (!Expression(value, depth)) return false;
      return Expect(')', "to close the parenthesis");
    }
    if (IsPunct(token, '-') || IsPunct(token, '~') || IsPunct(token, '+') || IsPunct(token, '!')) {
      char op = Next().text[0];
      long operand = 0;
      if (!Primary(operand, depth)) return false;
      value = op == '-' ? Wrapped(0ul - static_cast<unsigned long>(operand))
              : op == '~' ? ~operand : op == '!' ? !operand : operand;
      return true;
    }
    return m_diagnostics.Fail(token, "expected a number, found " + CRcDiagnostics::Describe(token));
  }

  bool Term(long& value, int depth) {
    if (!Primary(value, depth)) return false;
    while (IsPunct(Peek(), '+') || IsPunct(Peek(), '-') || IsPunct(Peek(), '&')) {
      char op = Next().text[0];
      long operand = 0;
      if (!Primary(operand, depth)) return false;
      const auto a = static_cast<unsigned long>(value), b = static_cast<unsigned long>(operand);
      value = op == '+' ? Wrapped(a + b) : op == '-' ? Wrapped(a - b) : (value & operand);
    }
    return true;
  }

  bool Expression(long& value, int depth = 0) {
    if (!Term(value, depth)) return false;
    while (IsPunct(Peek(), '|')) {
      Next();
      long operand = 0;
      if (!Term(operand, depth)) return false;
      value |= operand;
    }
    return true;
  }

  // A style: terms joined by |, where NOT term clears bits from the default.
  bool Style(DWORD defaultStyle, DWORD& style) {
    long value = static_cast<long>(defaultStyle);
    for (;;) {
      if (IsWord(Peek(), "NOT")) {
        Next();
        long operand = 0;
        if (!Term(operand, 0)) return false;
        value &= ~operand;
      } else {
        long operand = 0;
        if (!Term(operand, 0)) return false;
        value |= operand;
      }
      if (!IsPunct(Peek(), '|')) break;
      Next();
    }
    style = static_cast<DWORD>(value);
    return true;
  }

  bool Number(int& out, const std::string& what) {
    const RcToken& at = Peek();
    long value = 0;
    if (!Expression(value)) {
      if (!m_diagnostics.Failed()) return m_diagnostics.Fail(at, "expected " + what);
      return false;
    }
    out = static_cast<int>(value);
    return true;
  }

  bool CommaNumber(int& out, const std::string& what) {
    if (!Expect(',', "before " + what)) return false;
    return Number(out, what);
  }

  bool Rectangle(DialogUnitRect& rect, const RcToken& at, bool leadingComma) {
    if (leadingComma) {
      if (!CommaNumber(rect.x, "x")) return false;
    } else if (!Number(rect.x, "x")) {
      return false;
    }
    if (!CommaNumber(rect.y, "y") || !CommaNumber(rect.cx, "the width") || !CommaNumber(rect.cy, "the height")) {
      return false;
    }
    if (rect.cx < 0 || rect.cy < 0) return m_diagnostics.Fail(at, "a width or height is negative");
    return true;
  }

  // ---- resources ----
  bool ResourceId(UINT& id) {
    const RcToken& token = Peek();
    long value = 0;
    if (token.kind == RcTokenKind::Number) {
      value = Next().value;
    } else if (token.kind == RcTokenKind::Identifier) {
      RcToken name = Next();
      if (!SymbolValue(name, name.text, value, 0)) return false;
    } else {
      return m_diagnostics.Fail(token, "expected a resource id, found " + CRcDiagnostics::Describe(token));
    }
    if (value < 1 || value > 0xFFFF) return m_diagnostics.Fail(token, "resource ids run from 1 to 65535, not " + std::to_string(value));
    id = static_cast<UINT>(value);
    return true;
  }

  bool Language(WORD& language) {
    int primary = 0;
    int sub = 0;
    if (!Number(primary, "a primary language") || !CommaNumber(sub, "a sublanguage")) return false;
    language = MAKELANGID(static_cast<WORD>(primary), static_cast<WORD>(sub));
    return true;
  }

  void SkipMemoryFlags() {
    for (;;) {
      const RcToken& token = Peek();
      if (token.kind != RcTokenKind::Identifier) return;
      static const char* const kFlags[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};
      bool flag = false;
      for (const char* f : kFlags) flag = flag || token.text == f;
      if (!flag) return;
      Next();
    }
  }

  bool ParseResources() {
    while (Peek().kind != RcTokenKind::End) {
      const RcToken& token = Peek();
      if (IsWord(token, "LANGUAGE")) {
        Next();
        if (!Language(m_language)) return false;
        continue;
      }
      if (IsWord(token, "STRINGTABLE") || IsWord(token, "ACCELERATORS") || IsWord(token, "VERSIONINFO")) {
        return m_diagnostics.Fail(token, "unsupported resource statement " + token.text);
      }
      RcToken idToken = token;
      UINT id = 0;
      if (!ResourceId(id)) return false;
      const RcToken& type = Peek();
      if (IsWord(type, "DIALOG") || IsWord(type, "DIALOGEX")) {
        bool extended = type.text == "DIALOGEX";
        Next();
        if (m_out.FindDialog(id) != nullptr) return m_diagnostics.Fail(idToken, "dialog " + std::to_string(id) + " is defined twice");
        if (!Dialog(id, extended, idToken)) return false;
      } else if (IsWord(type, "ICON")) {
        Next();
        if (m_out.FindIcon(id) != nullptr) return m_diagnostics.Fail(idToken, "icon " + std::to_string(id) + " is defined twice");
        if (!Icon(id)) return false;
      } else if (type.kind == RcTokenKind::End) {
        return m_diagnostics.Fail(type, "expected a resource type after the id " + std::to_string(id));
      } else {
        return m_diagnostics.Fail(type, "unsupported resource type " + CRcDiagnostics::Describe(type));
      }
    }
    return true;
  }

  bool Icon(UINT id) {
    SkipMemoryFlags();
    CIconResource icon;
    icon.id = id;
    icon.language = m_language;
    const RcToken& at = Peek();
    std::string fileName;
    if (!ExpectString(fileName, "the icon's file name")) return false;
    std::optional<std::string> data = m_readFile ? m_readFile(fileName) : std::nullopt;
    if (!data) return m_diagnostics.Fail(at, "cannot find the icon file \"" + fileName + "\"");
    if (data->empty()) return m_diagnostics.Fail(at, "the icon file \"" + fileName + "\" is empty");
    icon.fileName = fileName;
    icon.data.assign(data->begin(), data->end());
    m_out.icons.push_back(std::move(icon));
    return true;
  }

  bool Dialog(UINT id, bool extended, const RcToken& at) {
    SkipMemoryFlags();
    CDialogTemplate dialog;
    dialog.id = id;
    dialog.extended = extended;
    dialog.language = m_language;
    dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (!Rectangle(dialog.rect, at, false)) return false;
    if (IsPunct(Peek(), ',')) {  // help id of DIALOGEX
      Next();
      int helpId = 0;
      if (!Number(helpId, "a help id")) return false;
    }
    bool captionGiven = false;
    bool fontGiven = false;
    for (;;) {
      const RcToken& option = Peek();
      if (IsWord(option, "BEGIN") || IsPunct(option, '{')) {
        Next();
        break;
      }
      if (IsWord(option, "STYLE")) {
        Next();
        if (!Style(0, dialog.style)) return false;
      } else if (IsWord(option, "EXSTYLE")) {
        Next();
        if (!Style(0, dialog.exStyle)) return false;
      } else if (IsWord(option, "CAPTION")) {
        Next();
        std::string caption;
        if (!ExpectString(caption, "the caption")) return false;
        dialog.caption = caption;
        captionGiven = true;
      } else if (IsWord(option, "FONT")) {
        Next();
        if (!Number(dialog.font.pointSize, "the font's point size")) return false;
        if (!Expect(',', "after the point size")) return false;
        std::string face;
        if (!ExpectString(face, "the font's typeface")) return false;
        dialog.font.typeface = face;
        if (IsPunct(Peek(), ',')) {
          int italic = 0;
          if (!CommaNumber(dialog.font.weight, "the font weight")) return false;
          if (IsPunct(Peek(), ',')) {
            if (!CommaNumber(italic, "the italic flag")) return false;
            dialog.font.italic = italic != 0;
          }
          if (IsPunct(Peek(), ',') && !CommaNumber(dialog.font.charset, "the character set")) return false;
        }
        if (dialog.font.pointSize <= 0) return m_diagnostics.Fail(option, "the font's point size must be positive");
        fontGiven = true;
      } else if (IsWord(option, "LANGUAGE")) {
        Next();
        if (!Language(dialog.language)) return false;
      } else if (IsWord(option, "CLASS")) {
        Next();
        std::string windowClass;
        if (!ExpectString(windowClass, "the window class")) return false;
        dialog.windowClass = windowClass;
      } else if (IsWord(option, "MENU")) {
        Next();
        Next();  // the menu's id or name; menus are not read
      } else if (IsWord(option, "CHARACTERISTICS") || IsWord(option, "VERSION")) {
        Next();
        int ignored = 0;
        if (!Number(ignored, "a number")) return false;
      } else {
        return m_diagnostics.Fail(option, "expected a dialog option or BEGIN, found " + CRcDiagnostics::Describe(option));
      }
    }
    if (captionGiven) dialog.style |= WS_CAPTION;
    if (fontGiven) dialog.style |= DS_SETFONT;

    for (;;) {
      const RcToken& statement = Peek();
      if (IsWord(statement, "END") || IsPunct(statement, '}')) {
        Next();
        break;
      }
      if (statement.kind == RcTokenKind::End) return m_diagnostics.Fail(statement, "the dialog " + std::to_string(id) + " has no END");
      CDialogItemTemplate control;
      if (!Control(control)) return false;
      dialog.controls.push_back(std::move(control));
    }
    m_out.dialogs.push_back(std::move(dialog));
    return true;
  }

  bool Control(CDialogItemTemplate& control) {
    RcToken statement = Next();
    control.line = statement.line;
    if (statement.kind != RcTokenKind::Identifier) return m_diagnostics.Fail(statement, "expected a control statement, found " + CRcDiagnostics::Describe(statement));
    control.statement = statement.text;
    for (const auto& kind : kTextControls) {
      if (statement.text == kind.statement) {
        std::string text;
        if (!ExpectString(text, "the control's text")) return false;
        control.text = text;
        control.className = std::string(kind.className);
        if (!CommaNumber(control.id, "the control id")) return false;
        if (!Rectangle(control.rect, statement, true)) return false;
        return OptionalStyles(WS_CHILD | WS_VISIBLE | kind.style, control);
      }
    }
    if (statement.text == "EDITTEXT") {
      control.className = "Edit";
      if (!Number(control.id, "the control id")) return false;
      if (!Rectangle(control.rect, statement, true)) return false;
      return OptionalStyles(WS_CHILD | WS_VISIBLE | ES_LEFT | WS_BORDER | WS_TABSTOP, control);
    }
    if (statement.text == "CONTROL") {
      std::string text;
      if (!ExpectString(text, "the control's text")) return false;
      control.text = text;
      if (!CommaNumber(control.id, "the control id")) return false;
      if (!Expect(',', "before the window class")) return false;
      const RcToken& classToken = Peek();
      if (classToken.kind == RcTokenKind::String || classToken.kind == RcTokenKind::Identifier) {
        control.className = Next().text;
      } else {
        return m_diagnostics.Fail(classToken, "expected the window class, found " + CRcDiagnostics::Describe(classToken));
      }
      if (control.className.IsEmpty()) return m_diagnostics.Fail(classToken, "the window class is empty");
      if (!Expect(',', "before the control's style")) return false;
      if (!Style(WS_CHILD | WS_VISIBLE, control.style)) return false;
      if (!Rectangle(control.rect, statement, true)) return false;
      if (IsPunct(Peek(), ',')) {
        Next();
        if (!Style(0, control.exStyle)) return false;
      }
      return true;
    }
    return m_diagnostics.Fail(statement, "unsupported control statement " + statement.text);
  }

  bool OptionalStyles(DWORD defaultStyle, CDialogItemTemplate& control) {
    control.style = defaultStyle;
    if (!IsPunct(Peek(), ',')) return true;
    Next();
    if (!Style(defaultStyle, control.style)) return false;
    if (!IsPunct(Peek(), ',')) return true;
    Next();
    return Style(0, control.exStyle);
  }

  ResourceScriptContents& m_out;
  const ResourceFileReader& m_readFile;
  CRcDiagnostics& m_diagnostics;
  std::vector<RcToken>& m_tokens;  // ends with an End token; swapped while a symbol's value is read
  const std::unordered_map<std::string, std::pair<int, int>>& m_defineSites;  // file, line
  std::size_t m_pos = 0;
  WORD m_language = 0;
  int m_nesting = 0;  // Primary calls open now
  std::unordered_map<std::string, long> m_symbolValues;  // of #define symbols evaluated so far
};

bool ParseRcResources(ResourceScriptContents& out, const ResourceFileReader& readFile, CRcDiagnostics& diagnostics,
                      std::vector<RcToken>& tokens,
                      const std::unordered_map<std::string, std::pair<int, int>>& defineSites) {
  CResourceScriptParser parser(out, readFile, diagnostics, tokens, defineSites);
  return parser.Run();
}
