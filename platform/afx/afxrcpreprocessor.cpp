#include "afx/afxrcpreprocessor.h"

#include <cctype>

#include "afx/afxtypes.h"

// Symbols every script may use without defining them.
const std::unordered_map<std::string_view, long>& RcBuiltInSymbols() {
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

namespace {

// Headers of the platform's own resource tools that scripts conventionally include; their symbols
// are built in, so they are skipped when no file of that name is supplied.
bool IsSystemHeader(std::string_view name) {
  for (std::string_view known : {"afxres.h", "winres.h", "winresrc.h", "windows.h", "commctrl.h"})
    if (AfxEqualNoCase(name, known)) return true;
  return false;
}

constexpr int kMaxIncludeDepth = 16;

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}
std::string FirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
  return std::string(text.substr(0, end));
}

}  // namespace

CRcPreprocessor::CRcPreprocessor(const ResourceFileReader& readFile, CRcDiagnostics& diagnostics,
                                 std::map<std::string, std::string, std::less<>>& defines)
    : m_readFile(readFile), m_diagnostics(diagnostics), m_defines(defines) {}

bool CRcPreprocessor::Run(std::string_view text, std::string_view fileName) {
  if (!Preprocess(text, fileName, 0)) return false;
  RcToken end;
  end.kind = RcTokenKind::End;
  end.file = m_tokens.empty() ? 0 : m_tokens.back().file;
  end.line = m_tokens.empty() ? 1 : m_tokens.back().line;
  m_tokens.push_back(end);
  return true;
}

// Removes comments (keeping line breaks and string literals) and joins continued lines.
bool CRcPreprocessor::StripComments(std::string_view text, int file, std::string& out) {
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
      if (i >= text.size()) return m_diagnostics.Fail(file, startLine, "a comment is not closed");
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

bool CRcPreprocessor::Preprocess(std::string_view text, std::string_view fileName, int depth) {
  const int file = m_diagnostics.AddFile(fileName);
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
        if (name.empty()) return m_diagnostics.Fail(file, lineNumber, "#" + directive + " needs a symbol");
        bool defined = m_defines.count(name) != 0 || RcBuiltInSymbols().count(name) != 0;
        bool branch = directive == "ifdef" ? defined : !defined;
        bool parent = active();
        conditions.push_back({parent && branch, parent, false, lineNumber});
        continue;
      }
      if (directive == "else") {
        if (conditions.empty() || conditions.back().sawElse) return m_diagnostics.Fail(file, lineNumber, "#else without #ifdef");
        Condition& c = conditions.back();
        c.active = c.parentActive && !c.active;
        c.sawElse = true;
        continue;
      }
      if (directive == "endif") {
        if (conditions.empty()) return m_diagnostics.Fail(file, lineNumber, "#endif without #ifdef");
        conditions.pop_back();
        continue;
      }
      if (!active()) continue;
      if (directive == "define") {
        std::string name = FirstWord(argument);
        if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
          return m_diagnostics.Fail(file, lineNumber, "#define needs a symbol name");
        }
        std::string_view value = Trim(argument.substr(name.size()));
        if (!value.empty() && argument[name.size()] == '(') {
          return m_diagnostics.Fail(file, lineNumber, "macros with parameters are not supported: " + name);
        }
        m_defines[name] = std::string(value);
        m_defineSites[name] = {file, lineNumber};
        continue;
      }
      if (directive == "undef") {
        m_defines.erase(FirstWord(argument));
        continue;
      }
      if (directive == "include") {
        std::string name;
        if (argument.size() >= 2 && ((argument.front() == '"' && argument.back() == '"') ||
                                     (argument.front() == '<' && argument.back() == '>'))) {
          name = std::string(argument.substr(1, argument.size() - 2));
        } else {
          return m_diagnostics.Fail(file, lineNumber, "#include needs a file name in quotes or angle brackets");
        }
        std::optional<std::string> included = m_readFile ? m_readFile(name) : std::nullopt;
        if (!included) {
          if (IsSystemHeader(name)) continue;
          return m_diagnostics.Fail(file, lineNumber, "cannot find the included file \"" + name + "\"");
        }
        if (depth + 1 >= kMaxIncludeDepth) return m_diagnostics.Fail(file, lineNumber, "files include each other too deeply");
        if (!Preprocess(*included, name, depth + 1)) return false;
        continue;
      }
      if (directive == "pragma") {
        std::string_view pragma = argument;
        if (pragma.substr(0, 9) == "code_page") {
          std::string_view page = Trim(pragma.substr(9));
          if (page != "(65001)" && page != "( 65001 )") {
            return m_diagnostics.Fail(file, lineNumber, "only UTF-8 scripts are read (#pragma code_page(65001)), not " + std::string(page));
          }
        }
        continue;  // other pragmas (once, ...) do not matter here
      }
      return m_diagnostics.Fail(file, lineNumber, "unsupported directive #" + directive);
    }
    if (!active()) continue;
    if (!LexRcLine(view, file, lineNumber, m_tokens, m_diagnostics)) return false;
  }
  if (!conditions.empty()) return m_diagnostics.Fail(file, conditions.back().line, "#ifdef without #endif");
  return true;
}

