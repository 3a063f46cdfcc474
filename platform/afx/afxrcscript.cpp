#include "afx/afxrcscript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "afx/afxtypes.h"

namespace {

// Symbols every script may use without defining them.
const std::unordered_map<std::string_view, long>& BuiltInSymbols() {
  static const auto* symbols = new std::unordered_map<std::string_view, long>{
      {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
      {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES}, {"IDNO", IDNO}, {"IDC_STATIC", IDC_STATIC},
      {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD},
      {"WS_MINIMIZE", WS_MINIMIZE}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
      {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
      {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
      {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
      {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP},
      {"WS_TABSTOP", WS_TABSTOP}, {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
      {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
      {"WS_EX_TOPMOST", WS_EX_TOPMOST}, {"WS_EX_ACCEPTFILES", WS_EX_ACCEPTFILES},
      {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT}, {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
      {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE}, {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
      {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP}, {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
      {"WS_EX_STATICEDGE", WS_EX_STATICEDGE}, {"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
      {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_3DLOOK", DS_3DLOOK},
      {"DS_FIXEDSYS", DS_FIXEDSYS}, {"DS_NOFAILCREATE", DS_NOFAILCREATE}, {"DS_LOCALEDIT", DS_LOCALEDIT},
      {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_NOIDLEMSG", DS_NOIDLEMSG},
      {"DS_SETFOREGROUND", DS_SETFOREGROUND}, {"DS_CONTROL", DS_CONTROL}, {"DS_CENTER", DS_CENTER},
      {"DS_CENTERMOUSE", DS_CENTERMOUSE}, {"DS_CONTEXTHELP", DS_CONTEXTHELP}, {"DS_SHELLFONT", DS_SHELLFONT},
      {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
      {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
      {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_USERBUTTON", BS_USERBUTTON},
      {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_PUSHBOX", BS_PUSHBOX}, {"BS_OWNERDRAW", BS_OWNERDRAW},
      {"BS_LEFTTEXT", BS_LEFTTEXT}, {"BS_TEXT", BS_TEXT}, {"BS_ICON", BS_ICON}, {"BS_BITMAP", BS_BITMAP},
      {"BS_LEFT", BS_LEFT}, {"BS_RIGHT", BS_RIGHT}, {"BS_CENTER", BS_CENTER}, {"BS_TOP", BS_TOP},
      {"BS_BOTTOM", BS_BOTTOM}, {"BS_VCENTER", BS_VCENTER}, {"BS_PUSHLIKE", BS_PUSHLIKE},
      {"BS_MULTILINE", BS_MULTILINE}, {"BS_NOTIFY", BS_NOTIFY}, {"BS_FLAT", BS_FLAT},
      {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
      {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT},
      {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_GRAYFRAME", SS_GRAYFRAME}, {"SS_WHITEFRAME", SS_WHITEFRAME},
      {"SS_SIMPLE", SS_SIMPLE}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_OWNERDRAW", SS_OWNERDRAW},
      {"SS_BITMAP", SS_BITMAP}, {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_ETCHEDVERT", SS_ETCHEDVERT},
      {"SS_ETCHEDFRAME", SS_ETCHEDFRAME}, {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY},
      {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"SS_SUNKEN", SS_SUNKEN},
      {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
      {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
      {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
      {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN}, {"ES_NUMBER", ES_NUMBER},
      {"TVS_HASBUTTONS", TVS_HASBUTTONS}, {"TVS_HASLINES", TVS_HASLINES}, {"TVS_LINESATROOT", TVS_LINESATROOT},
      {"TVS_EDITLABELS", TVS_EDITLABELS}, {"TVS_DISABLEDRAGDROP", TVS_DISABLEDRAGDROP},
      {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS}, {"TVS_RTLREADING", TVS_RTLREADING},
      {"TVS_NOTOOLTIPS", TVS_NOTOOLTIPS}, {"TVS_CHECKBOXES", TVS_CHECKBOXES},
      {"TVS_TRACKSELECT", TVS_TRACKSELECT}, {"TVS_SINGLEEXPAND", TVS_SINGLEEXPAND},
      {"TVS_INFOTIP", TVS_INFOTIP}, {"TVS_FULLROWSELECT", TVS_FULLROWSELECT}, {"TVS_NOSCROLL", TVS_NOSCROLL},
      {"TVS_NONEVENHEIGHT", TVS_NONEVENHEIGHT}, {"TVS_NOHSCROLL", TVS_NOHSCROLL},
      {"LANG_NEUTRAL", LANG_NEUTRAL}, {"LANG_CHINESE", LANG_CHINESE}, {"LANG_ENGLISH", LANG_ENGLISH},
      {"SUBLANG_NEUTRAL", SUBLANG_NEUTRAL}, {"SUBLANG_DEFAULT", SUBLANG_DEFAULT},
      {"SUBLANG_CHINESE_TRADITIONAL", SUBLANG_CHINESE_TRADITIONAL},
      {"SUBLANG_CHINESE_SIMPLIFIED", SUBLANG_CHINESE_SIMPLIFIED}, {"SUBLANG_ENGLISH_US", SUBLANG_ENGLISH_US},
  };
  return *symbols;
}

// Headers of the platform's own resource tools that scripts conventionally include; their symbols
// are built in, so they are skipped when no file of that name is supplied.
bool IsSystemHeader(std::string_view name) {
  for (std::string_view known : {"afxres.h", "winres.h", "winresrc.h", "windows.h", "commctrl.h"}) {
    if (name.size() == known.size()) {
      bool same = true;
      for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != known[i]) same = false;
      }
      if (same) return true;
    }
  }
  return false;
}

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifier, punctuation, or the decoded string
  long value = 0;    // numbers
  int file = 0;      // index into the parser's file names
  int line = 0;
};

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

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxSymbolDepth = 32;
constexpr int kMaxExpressionNesting = 256;  // parentheses and unary operators, within one another

}  // namespace

// Reads one script into a CResourceScript. Failures carry "file:line: what".
class CResourceScriptParser {
 public:
  CResourceScriptParser(CResourceScript& out, const ResourceFileReader& readFile) : m_out(out), m_readFile(readFile) {}

  bool Run(std::string_view text, std::string_view fileName) {
    if (!Preprocess(text, fileName, 0)) return false;
    Token end;
    end.kind = TokenKind::End;
    end.file = m_tokens.empty() ? 0 : m_tokens.back().file;
    end.line = m_tokens.empty() ? 1 : m_tokens.back().line;
    m_tokens.push_back(end);
    return ParseResources();
  }

  const CString& Error() const { return m_error; }

 private:
  // ---- failures ----
  bool Fail(int file, int line, const std::string& message) {
    if (m_error.IsEmpty()) {
      m_error = FormatString("%s:%d: %s", m_files[static_cast<std::size_t>(file)].c_str(), line, message.c_str());
    }
    return false;
  }
  bool Fail(const Token& at, const std::string& message) { return Fail(at.file, at.line, message); }
  static std::string Describe(const Token& token) {
    switch (token.kind) {
      case TokenKind::End: return "the end of the script";
      case TokenKind::String: return "a string";
      case TokenKind::Number: return "the number " + std::to_string(token.value);
      default: return "\"" + token.text + "\"";
    }
  }

  // ---- preprocessing: comments, directives, tokens ----

  // Removes comments (keeping line breaks and string literals) and joins continued lines.
  bool StripComments(std::string_view text, int file, std::string& out) {
    out.reserve(text.size());
    bool inString = false;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char ch = text[i];
      if (ch == '\n') {
        ++line;
        inString = false;  // a string never spans lines; the lexer reports it
        out += ch;
        continue;
      }
      if (inString) {
        out += ch;
        if (ch == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
          out += text[++i];
        } else if (ch == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            out += text[++i];
          } else {
            inString = false;
          }
        }
        continue;
      }
      if (ch == '"') {
        inString = true;
        out += ch;
      } else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '/') {
        while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      } else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        int startLine = line;
        i += 2;
        while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
          if (text[i] == '\n') {
            ++line;
            out += '\n';
          }
          ++i;
        }
        if (i >= text.size()) return Fail(file, startLine, "a comment is not closed");
        ++i;
        out += ' ';
      } else if (ch == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
        // Continued line: the break is kept so that line numbers stay right, marked for joining.
        out += '\x01';
      } else if (ch == '\r') {
        // Line ends may be CR LF.
      } else {
        out += ch;
      }
    }
    return true;
  }

  bool Preprocess(std::string_view text, std::string_view fileName, int depth) {
    int file = static_cast<int>(m_files.size());
    m_files.emplace_back(fileName);
    std::string clean;
    if (!StripComments(text, file, clean)) return false;

    struct Condition {
      bool active;        // this branch is read
      bool parentActive;  // the enclosing branches are read
      bool sawElse;
      int line;
    };
    std::vector<Condition> conditions;
    auto active = [&] { return conditions.empty() || conditions.back().active; };

    std::size_t pos = 0;
    int line = 1;
    while (pos <= clean.size()) {
      std::size_t end = clean.find('\n', pos);
      if (end == std::string::npos) end = clean.size();
      std::string lineText = clean.substr(pos, end - pos);
      int lineNumber = line;
      int consumedLines = 1;
      // Join continuation lines.
      while (!lineText.empty() && lineText.back() == '\x01') {
        lineText.pop_back();
        if (end >= clean.size()) break;
        std::size_t nextEnd = clean.find('\n', end + 1);
        if (nextEnd == std::string::npos) nextEnd = clean.size();
        lineText += ' ';
        lineText += clean.substr(end + 1, nextEnd - end - 1);
        end = nextEnd;
        ++consumedLines;
      }
      pos = end + 1;
      line += consumedLines;

      std::string_view view(lineText);
      std::size_t first = view.find_first_not_of(" \t");
      if (first != std::string_view::npos && view[first] == '#') {
        std::string_view rest = view.substr(first + 1);
        std::size_t nameStart = rest.find_first_not_of(" \t");
        rest = nameStart == std::string_view::npos ? std::string_view() : rest.substr(nameStart);
        std::size_t nameEnd = 0;
        while (nameEnd < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[nameEnd])) || rest[nameEnd] == '_')) ++nameEnd;
        std::string directive(rest.substr(0, nameEnd));
        std::string_view argument = Trim(rest.substr(nameEnd));

        if (directive == "ifdef" || directive == "ifndef") {
          std::string name = FirstWord(argument);
          if (name.empty()) return Fail(file, lineNumber, "#" + directive + " needs a symbol");
          bool defined = m_out.m_defines.count(name) != 0 || BuiltInSymbols().count(name) != 0;
          bool branch = directive == "ifdef" ? defined : !defined;
          bool parent = active();
          conditions.push_back({parent && branch, parent, false, lineNumber});
          continue;
        }
        if (directive == "else") {
          if (conditions.empty() || conditions.back().sawElse) return Fail(file, lineNumber, "#else without #ifdef");
          Condition& c = conditions.back();
          c.active = c.parentActive && !c.active;
          c.sawElse = true;
          continue;
        }
        if (directive == "endif") {
          if (conditions.empty()) return Fail(file, lineNumber, "#endif without #ifdef");
          conditions.pop_back();
          continue;
        }
        if (!active()) continue;
        if (directive == "define") {
          std::string name = FirstWord(argument);
          if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
            return Fail(file, lineNumber, "#define needs a symbol name");
          }
          std::string_view value = Trim(argument.substr(name.size()));
          if (!value.empty() && argument[name.size()] == '(') {
            return Fail(file, lineNumber, "macros with parameters are not supported: " + name);
          }
          m_out.m_defines[name] = std::string(value);
          m_defineSites[name] = {file, lineNumber};
          continue;
        }
        if (directive == "undef") {
          m_out.m_defines.erase(FirstWord(argument));
          continue;
        }
        if (directive == "include") {
          std::string name;
          if (argument.size() >= 2 && ((argument.front() == '"' && argument.back() == '"') ||
                                       (argument.front() == '<' && argument.back() == '>'))) {
            name = std::string(argument.substr(1, argument.size() - 2));
          } else {
            return Fail(file, lineNumber, "#include needs a file name in quotes or angle brackets");
          }
          std::optional<std::string> included = m_readFile ? m_readFile(name) : std::nullopt;
          if (!included) {
            if (IsSystemHeader(name)) continue;
            return Fail(file, lineNumber, "cannot find the included file \"" + name + "\"");
          }
          if (depth + 1 >= kMaxIncludeDepth) return Fail(file, lineNumber, "files include each other too deeply");
          if (!Preprocess(*included, name, depth + 1)) return false;
          continue;
        }
        if (directive == "pragma") {
          std::string_view pragma = argument;
          if (pragma.substr(0, 9) == "code_page") {
            std::string_view page = Trim(pragma.substr(9));
            if (page != "(65001)" && page != "( 65001 )") {
              return Fail(file, lineNumber, "only UTF-8 scripts are read (#pragma code_page(65001)), not " + std::string(page));
            }
          }
          continue;  // other pragmas (once, ...) do not matter here
        }
        return Fail(file, lineNumber, "unsupported directive #" + directive);
      }
      if (!active()) continue;
      if (!Lex(view, file, lineNumber)) return false;
    }
    if (!conditions.empty()) return Fail(file, conditions.back().line, "#ifdef without #endif");
    return true;
  }

  static std::string_view Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
  }
  static std::string FirstWord(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    return std::string(text.substr(0, end));
  }

  bool Lex(std::string_view text, int file, int line, std::vector<Token>* into = nullptr) {
    std::vector<Token>& tokens = into ? *into : m_tokens;
    std::size_t i = 0;
    while (i < text.size()) {
      unsigned char ch = static_cast<unsigned char>(text[i]);
      if (ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v') {
        ++i;
        continue;
      }
      Token token;
      token.file = file;
      token.line = line;
      bool wide = (ch == 'L' && i + 1 < text.size() && text[i + 1] == '"');
      if (ch == '"' || wide) {
        if (wide) ++i;
        token.kind = TokenKind::String;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          char c = text[i];
          if (c == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              token.text += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          if (c == '\\') {
            if (i + 1 >= text.size()) break;
            char e = text[i + 1];
            switch (e) {
              case 'n': token.text += '\n'; break;
              case 'r': token.text += '\r'; break;
              case 't': token.text += '\t'; break;
              case 'a': token.text += '\a'; break;
              case '\\': token.text += '\\'; break;
              case '"': token.text += '"'; break;
              default:
                return Fail(file, line, std::string("unknown escape \\") + e + " in a string");
            }
            i += 2;
            continue;
          }
          token.text += c;
          ++i;
        }
        if (!closed) return Fail(file, line, "a string is not closed on its line");
      } else if (std::isdigit(ch)) {
        token.kind = TokenKind::Number;
        std::size_t start = i;
        int base = 10;
        if (ch == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
          base = 16;
          i += 2;
          start = i;
          while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
          if (i == start) return Fail(file, line, "a hexadecimal number has no digits");
        } else {
          while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        std::string digits(text.substr(start, i - start));
        if (digits.size() > 10) return Fail(file, line, "the number " + digits + " is too large");
        unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
        if (value > 0xFFFFFFFFull) return Fail(file, line, "the number " + digits + " is too large");
        token.value = static_cast<long>(value);
        token.text = digits;
        while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) ++i;
        if (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
          return Fail(file, line, "a malformed number");
        }
      } else if (std::isalpha(ch) || ch == '_') {
        token.kind = TokenKind::Identifier;
        std::size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        token.text = std::string(text.substr(start, i - start));
      } else if (std::string_view(",|(){}+-~&!").find(static_cast<char>(ch)) != std::string_view::npos) {
        token.kind = TokenKind::Punct;
        token.text = std::string(1, static_cast<char>(ch));
        ++i;
      } else {
        char shown[8];
        std::snprintf(shown, sizeof shown, ch < 0x20 || ch >= 0x7F ? "\\x%02X" : "%c", ch);
        return Fail(file, line, std::string("unexpected character ") + shown);
      }
      tokens.push_back(std::move(token));
    }
    return true;
  }

  // ---- token stream ----
  const Token& Peek(std::size_t ahead = 0) const {
    std::size_t index = m_pos + ahead;
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
  }
  const Token& Next() {
    const Token& token = Peek();
    if (m_pos < m_tokens.size() - 1) ++m_pos;
    return token;
  }
  bool IsPunct(const Token& token, char ch) const {
    return token.kind == TokenKind::Punct && token.text.size() == 1 && token.text[0] == ch;
  }
  bool IsWord(const Token& token, std::string_view word) const {
    return token.kind == TokenKind::Identifier && token.text == word;
  }
  bool Expect(char ch, const std::string& where) {
    const Token& token = Peek();
    if (!IsPunct(token, ch)) return Fail(token, std::string("expected '") + ch + "' " + where + ", found " + Describe(token));
    Next();
    return true;
  }
  bool ExpectString(std::string& out, const std::string& what) {
    const Token& token = Peek();
    if (token.kind != TokenKind::String) return Fail(token, "expected " + what + " in quotes, found " + Describe(token));
    out = Next().text;
    return true;
  }

  // ---- expressions ----
  bool SymbolValue(const Token& at, const std::string& name, long& value, int depth) {
    auto defined = m_out.m_defines.find(name);
    if (defined != m_out.m_defines.end()) {
      // The definitions are complete before any is evaluated, so a value once found holds; without
      // this, symbols that each use the one before twice would take time doubling with each.
      if (auto known = m_symbolValues.find(name); known != m_symbolValues.end()) {
        value = known->second;
        return true;
      }
      if (depth >= kMaxSymbolDepth) return Fail(at, "the symbol " + name + " is defined in terms of itself");
      const auto& site = m_defineSites[name];
      std::vector<Token> tokens;
      if (!Lex(defined->second, site.first, site.second, &tokens)) return false;
      if (tokens.empty()) return Fail(at, "the symbol " + name + " has no value");
      Token end;
      end.file = site.first;
      end.line = site.second;
      tokens.push_back(end);
      std::swap(tokens, m_tokens);
      std::size_t savedPos = m_pos;
      m_pos = 0;
      bool ok = Expression(value, depth + 1);
      bool complete = ok && Peek().kind == TokenKind::End;
      Token stray = Peek();
      std::swap(tokens, m_tokens);
      m_pos = savedPos;
      if (!ok) return false;
      if (!complete) return Fail(stray, "the value of " + name + " is not a number");
      m_symbolValues.emplace(name, value);
      return true;
    }
    auto builtIn = BuiltInSymbols().find(name);
    if (builtIn != BuiltInSymbols().end()) {
      value = builtIn->second;
      return true;
    }
    return Fail(at, "undefined symbol " + name);
  }

  bool Primary(long& value, int depth) {
    // Each parenthesis and unary operator takes a level of the stack; a script may not use it up.
    if (m_nesting >= kMaxExpressionNesting) return Fail(Peek(), "the expression nests too deeply");
    ++m_nesting;
    const bool ok = NestedPrimary(value, depth);
    --m_nesting;
    return ok;
  }

  // Sums wrap around as the bits of a style do, instead of overflowing.
  static long Wrapped(unsigned long bits) { return static_cast<long>(bits); }

  bool NestedPrimary(long& value, int depth) {
    const Token& token = Peek();
    if (token.kind == TokenKind::Number) {
      value = Next().value;
      return true;
    }
    if (token.kind == TokenKind::Identifier && token.text != "NOT") {
      Token name = Next();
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
    return Fail(token, "expected a number, found " + Describe(token));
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
    const Token& at = Peek();
    long value = 0;
    if (!Expression(value)) {
      if (m_error.IsEmpty()) return Fail(at, "expected " + what);
      return false;
    }
    out = static_cast<int>(value);
    return true;
  }

  bool CommaNumber(int& out, const std::string& what) {
    if (!Expect(',', "before " + what)) return false;
    return Number(out, what);
  }

  bool Rectangle(DialogUnitRect& rect, const Token& at, bool leadingComma) {
    if (leadingComma) {
      if (!CommaNumber(rect.x, "x")) return false;
    } else if (!Number(rect.x, "x")) {
      return false;
    }
    if (!CommaNumber(rect.y, "y") || !CommaNumber(rect.cx, "the width") || !CommaNumber(rect.cy, "the height")) {
      return false;
    }
    if (rect.cx < 0 || rect.cy < 0) return Fail(at, "a width or height is negative");
    return true;
  }

  // ---- resources ----
  bool ResourceId(UINT& id) {
    const Token& token = Peek();
    long value = 0;
    if (token.kind == TokenKind::Number) {
      value = Next().value;
    } else if (token.kind == TokenKind::Identifier) {
      Token name = Next();
      if (!SymbolValue(name, name.text, value, 0)) return false;
    } else {
      return Fail(token, "expected a resource id, found " + Describe(token));
    }
    if (value < 1 || value > 0xFFFF) return Fail(token, "resource ids run from 1 to 65535, not " + std::to_string(value));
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
      const Token& token = Peek();
      if (token.kind != TokenKind::Identifier) return;
      static const char* const kFlags[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};
      bool flag = false;
      for (const char* f : kFlags) flag = flag || token.text == f;
      if (!flag) return;
      Next();
    }
  }

  bool ParseResources() {
    while (Peek().kind != TokenKind::End) {
      const Token& token = Peek();
      if (IsWord(token, "LANGUAGE")) {
        Next();
        if (!Language(m_language)) return false;
        continue;
      }
      if (IsWord(token, "STRINGTABLE") || IsWord(token, "ACCELERATORS") || IsWord(token, "VERSIONINFO")) {
        return Fail(token, "unsupported resource statement " + token.text);
      }
      Token idToken = token;
      UINT id = 0;
      if (!ResourceId(id)) return false;
      const Token& type = Peek();
      if (IsWord(type, "DIALOG") || IsWord(type, "DIALOGEX")) {
        bool extended = type.text == "DIALOGEX";
        Next();
        if (m_out.FindDialog(id) != nullptr) return Fail(idToken, "dialog " + std::to_string(id) + " is defined twice");
        if (!Dialog(id, extended, idToken)) return false;
      } else if (IsWord(type, "ICON")) {
        Next();
        if (m_out.FindIcon(id) != nullptr) return Fail(idToken, "icon " + std::to_string(id) + " is defined twice");
        if (!Icon(id)) return false;
      } else if (type.kind == TokenKind::End) {
        return Fail(type, "expected a resource type after the id " + std::to_string(id));
      } else {
        return Fail(type, "unsupported resource type " + Describe(type));
      }
    }
    return true;
  }

  bool Icon(UINT id) {
    SkipMemoryFlags();
    CIconResource icon;
    icon.id = id;
    icon.language = m_language;
    const Token& at = Peek();
    std::string fileName;
    if (!ExpectString(fileName, "the icon's file name")) return false;
    std::optional<std::string> data = m_readFile ? m_readFile(fileName) : std::nullopt;
    if (!data) return Fail(at, "cannot find the icon file \"" + fileName + "\"");
    if (data->empty()) return Fail(at, "the icon file \"" + fileName + "\" is empty");
    icon.fileName = fileName;
    icon.data.assign(data->begin(), data->end());
    m_out.m_icons.push_back(std::move(icon));
    return true;
  }

  bool Dialog(UINT id, bool extended, const Token& at) {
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
      const Token& option = Peek();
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
        if (dialog.font.pointSize <= 0) return Fail(option, "the font's point size must be positive");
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
        return Fail(option, "expected a dialog option or BEGIN, found " + Describe(option));
      }
    }
    if (captionGiven) dialog.style |= WS_CAPTION;
    if (fontGiven) dialog.style |= DS_SETFONT;

    for (;;) {
      const Token& statement = Peek();
      if (IsWord(statement, "END") || IsPunct(statement, '}')) {
        Next();
        break;
      }
      if (statement.kind == TokenKind::End) return Fail(statement, "the dialog " + std::to_string(id) + " has no END");
      CDialogItemTemplate control;
      if (!Control(control)) return false;
      dialog.controls.push_back(std::move(control));
    }
    m_out.m_dialogs.push_back(std::move(dialog));
    return true;
  }

  bool Control(CDialogItemTemplate& control) {
    Token statement = Next();
    control.line = statement.line;
    if (statement.kind != TokenKind::Identifier) return Fail(statement, "expected a control statement, found " + Describe(statement));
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
      const Token& classToken = Peek();
      if (classToken.kind == TokenKind::String || classToken.kind == TokenKind::Identifier) {
        control.className = Next().text;
      } else {
        return Fail(classToken, "expected the window class, found " + Describe(classToken));
      }
      if (control.className.IsEmpty()) return Fail(classToken, "the window class is empty");
      if (!Expect(',', "before the control's style")) return false;
      if (!Style(WS_CHILD | WS_VISIBLE, control.style)) return false;
      if (!Rectangle(control.rect, statement, true)) return false;
      if (IsPunct(Peek(), ',')) {
        Next();
        if (!Style(0, control.exStyle)) return false;
      }
      return true;
    }
    return Fail(statement, "unsupported control statement " + statement.text);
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

  CResourceScript& m_out;
  const ResourceFileReader& m_readFile;
  std::vector<std::string> m_files;
  std::vector<Token> m_tokens;
  std::size_t m_pos = 0;
  std::unordered_map<std::string, std::pair<int, int>> m_defineSites;  // file, line
  WORD m_language = 0;
  CString m_error;
  int m_nesting = 0;  // Primary calls open now
  std::unordered_map<std::string, long> m_symbolValues;  // of #define symbols evaluated so far
};

bool CResourceScript::Parse(std::string_view text, std::string_view fileName, const ResourceFileReader& readFile,
                            CString* error) {
  CResourceScript parsed;
  CResourceScriptParser parser(parsed, readFile);
  if (!parser.Run(text, fileName)) {
    if (error) *error = parser.Error();
    return false;
  }
  *this = std::move(parsed);
  if (error) error->Empty();
  return true;
}

const CDialogTemplate* CResourceScript::FindDialog(UINT id) const {
  for (const auto& dialog : m_dialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

const CIconResource* CResourceScript::FindIcon(UINT id) const {
  for (const auto& icon : m_icons) {
    if (icon.id == id) return &icon;
  }
  return nullptr;
}

std::optional<long> CResourceScript::Symbol(std::string_view name) const {
  auto it = m_defines.find(name);
  if (it == m_defines.end()) return std::nullopt;
  std::string text(it->second);
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 0);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ' || *end == '\t' || *end == 'L' || *end == 'U') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

const CDialogItemTemplate* CDialogTemplate::FindControl(int controlId) const {
  for (const auto& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}
