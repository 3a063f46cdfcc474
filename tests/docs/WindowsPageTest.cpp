// docs/windows.md declares the C interface for Delphi and C# hosts. This test reads those
// declarations and entry/vodiduvor.h and checks that they agree, so that the page cannot drift
// from the header: every function the header declares is declared in both languages under its
// name, with as many parameters, each of a type that passes the same bytes, and the same calling
// convention; every structure has the header's fields in the header's order and types; every
// constant has the header's value; the sizes the page states are the structures' sizes. It also
// checks that the page names every case the Windows test run leaves out (the LINUX_ONLY lists of
// tests/). The checks are run on the real files, and on copies with one fault each, which they
// must find.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entry/vodiduvor.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VDV_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trim(std::string text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Runs of white space as one blank, none before '*' (C's "const char *" and "const char*" alike).
std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : Trim(text)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      if (c == '*' && !out.empty() && out.back() == ' ') out.pop_back();
      out += c;
    }
  }
  return out;
}

// The text without comments: C's and C#'s /* */ and //, Delphi's { }, (* *) and //. Quoted texts
// are kept as they are ("postgresql://" is no comment).
enum class Language { C, CSharp, Delphi };

std::string WithoutComments(const std::string& text, Language language) {
  std::string out;
  const char quote = language == Language::Delphi ? '\'' : '"';
  for (std::size_t i = 0; i < text.size();) {
    auto startsHere = [&](const char* token) { return text.compare(i, std::char_traits<char>::length(token), token) == 0; };
    auto skipTo = [&](const char* end) {
      const std::size_t found = text.find(end, i);
      i = found == std::string::npos ? text.size() : found + std::char_traits<char>::length(end);
      out += ' ';
    };
    if (text[i] == quote) {
      const std::size_t end = text.find(quote, i + 1);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
      out.append(text, i, stop - i);
      i = stop;
    } else if (startsHere("//")) {
      skipTo("\n");
      out += '\n';
    } else if (language != Language::Delphi && startsHere("/*")) {
      skipTo("*/");
    } else if (language == Language::Delphi && startsHere("{")) {
      skipTo("}");
    } else if (language == Language::Delphi && startsHere("(*")) {
      skipTo("*)");
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The position of the bracket that closes the one at open, or npos.
std::size_t Closing(const std::string& text, std::size_t open) {
  const char opening = text[open];
  const char closing = opening == '(' ? ')' : opening == '[' ? ']' : '}';
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == opening) ++depth;
    else if (text[i] == closing && --depth == 0) return i;
  }
  return std::string::npos;
}

// Parts of a list split at the separator where no bracket is open.
std::vector<std::string> SplitTopLevel(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  int depth = 0;
  for (char c : text) {
    if (c == '(' || c == '[' || c == '<') ++depth;
    if (c == ')' || c == ']' || c == '>') --depth;
    if (c == separator && depth == 0) {
      parts.push_back(Trim(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!Trim(part).empty()) parts.push_back(Trim(part));
  return parts;
}

// A declaration's type without its trailing name: "const char* country" -> "const char*".
std::string TypeOf(const std::string& declaration) {
  const std::string squeezed = Squeeze(declaration);
  std::size_t end = squeezed.size();
  while (end > 0 && (std::isalnum(static_cast<unsigned char>(squeezed[end - 1])) || squeezed[end - 1] == '_')) --end;
  return Squeeze(squeezed.substr(0, end));
}

struct Field {
  std::string type;
  std::string name;
};

// "const char* CountryName" -> {"const char*", "CountryName"}.
Field SplitDeclaration(const std::string& declaration) {
  const std::string squeezed = Squeeze(declaration);
  const std::string type = TypeOf(squeezed);
  return {type, Trim(squeezed.substr(type.size()))};
}

struct Function {
  std::string returnType;             // "" for a Delphi procedure
  std::vector<std::string> parameters;  // their types
  std::string convention;             // what the declaration says of it
};

struct Interface {
  std::map<std::string, Function> functions;
  std::map<std::string, std::vector<Field>> structures;
  std::map<std::string, long> constants;
  std::vector<std::string> problems;  // what could not be read
};

// --- The header.

Interface ReadHeader(const std::string& header) {
  Interface c;
  const std::string text = WithoutComments(header, Language::C);
  for (std::size_t at = text.find("VDV_API"); at != std::string::npos; at = text.find("VDV_API", at + 1)) {
    const std::size_t call = text.find("VDV_CALL", at);
    const std::size_t open = text.find('(', call);
    const std::size_t end = text.find(';', at);
    if (call == std::string::npos || open == std::string::npos || end == std::string::npos || call > end) continue;
    const std::size_t line = text.rfind('\n', at);
    if (Trim(text.substr(line + 1, at - line - 1)).rfind('#', 0) == 0) continue;  // the macro's own definition
    const std::size_t close = Closing(text, open);
    Function f;
    f.returnType = Squeeze(text.substr(at + 7, call - at - 7));
    f.convention = "cdecl";
    for (const std::string& parameter : SplitTopLevel(text.substr(open + 1, close - open - 1), ','))
      if (parameter != "void") f.parameters.push_back(TypeOf(parameter));
    c.functions[Squeeze(text.substr(call + 8, open - call - 8))] = f;
  }
  for (std::size_t at = text.find("typedef struct"); at != std::string::npos; at = text.find("typedef struct", at + 1)) {
    const std::size_t open = text.find_first_of("{;", at);
    if (open == std::string::npos || text[open] != '{') continue;  // an opaque type
    const std::size_t close = Closing(text, open);
    const std::string name = Squeeze(text.substr(at + 14, open - at - 14));
    for (const std::string& statement : SplitTopLevel(text.substr(open + 1, close - open - 1), ';'))
      c.structures[name].push_back(SplitDeclaration(statement));
  }
  static const std::regex define(R"(#define\s+(VDV_\w+)\s+(-?\d+))");
  for (std::sregex_iterator it(text.begin(), text.end(), define), end; it != end; ++it)
    c.constants[(*it)[1]] = std::stol((*it)[2]);
  return c;
}

// --- The page's code blocks.

// The code of the page's blocks in that language (```csharp or ```delphi), one after the other.
std::string BlocksOf(const std::string& page, const std::string& language) {
  std::string code;
  const std::string fence = "```" + language + "\n";
  for (std::size_t at = page.find(fence); at != std::string::npos; at = page.find(fence, at)) {
    const std::size_t begin = at + fence.size();
    const std::size_t end = page.find("\n```", begin);
    if (end == std::string::npos) break;
    code += page.substr(begin, end - begin) + "\n";
    at = end;
  }
  return code;
}

bool IsIdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The positions where the word stands on its own.
std::vector<std::size_t> WordsAt(const std::string& text, const std::string& word) {
  std::vector<std::size_t> found;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !IsIdentifierCharacter(text[at - 1]);
    const bool after = at + word.size() >= text.size() || !IsIdentifierCharacter(text[at + word.size()]);
    if (before && after) found.push_back(at);
  }
  return found;
}

Interface ReadCSharp(const std::string& page) {
  Interface cs;
  const std::string text = WithoutComments(BlocksOf(page, "csharp"), Language::CSharp);
  for (std::size_t at : WordsAt(text, "extern")) {
    // [DllImport(…)] public static extern TYPE NAME(…);
    const std::size_t open = text.find('(', at);
    const std::string head = Squeeze(text.substr(at + 6, open - at - 6));
    const std::size_t blank = head.rfind(' ');
    if (open == std::string::npos || blank == std::string::npos) {
      cs.problems.push_back("C#: a declaration that cannot be read: " + head);
      continue;
    }
    const std::string name = head.substr(blank + 1);
    Function f;
    f.returnType = head.substr(0, blank);
    const std::size_t attribute = text.rfind("[DllImport(", at);
    const std::size_t attributeEnd = attribute == std::string::npos ? std::string::npos : Closing(text, attribute);
    const std::string between = attributeEnd == std::string::npos ? "" : Squeeze(text.substr(attributeEnd + 1, at - attributeEnd - 1));
    if (attribute == std::string::npos || (between != "public static" && between != "static" && between != "internal static"))
      f.convention = "no [DllImport] right before it";
    else
      f.convention = Squeeze(text.substr(attribute, attributeEnd - attribute + 1));
    const std::size_t close = Closing(text, open);
    for (const std::string& parameter : SplitTopLevel(text.substr(open + 1, close - open - 1), ','))
      f.parameters.push_back(TypeOf(parameter));
    cs.functions[name] = f;
  }
  for (std::size_t at : WordsAt(text, "struct")) {
    const std::size_t open = text.find('{', at);
    const std::string name = Squeeze(text.substr(at + 6, open - at - 6));
    const std::size_t layout = text.rfind("[StructLayout(", at);
    const std::string between =
        layout == std::string::npos ? "" : Squeeze(text.substr(Closing(text, layout) + 1, at - Closing(text, layout) - 1));
    if (layout == std::string::npos || between != "public" ||
        Squeeze(text.substr(layout, Closing(text, layout) - layout + 1)) != "[StructLayout(LayoutKind.Sequential)]")
      cs.problems.push_back("C#: struct " + name + " is not declared [StructLayout(LayoutKind.Sequential)]");
    std::vector<Field>& fields = cs.structures[name];
    for (const std::string& statement : SplitTopLevel(text.substr(open + 1, Closing(text, open) - open - 1), ';')) {
      std::string declaration = Squeeze(statement);
      if (declaration.rfind("public ", 0) == 0) declaration.erase(0, 7);
      if (declaration.find_first_of("(){}=,") != std::string::npos)
        cs.problems.push_back("C#: struct " + name + " holds more than fields: " + declaration);
      fields.push_back(SplitDeclaration(declaration));
    }
  }
  static const std::regex constant(R"(const\s+int\s+(VDV_\w+)\s*=\s*(-?\d+)\s*;)");
  for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
    cs.constants[(*it)[1]] = std::stol((*it)[2]);
  return cs;
}

// Delphi's "a, b: T" groups, one type per name; "var"/"out"/"const" stay with the type.
std::vector<Field> DelphiDeclarations(const std::string& list) {
  std::vector<Field> fields;
  for (const std::string& group : SplitTopLevel(list, ';')) {
    const std::size_t colon = group.find(':');
    if (colon == std::string::npos) {
      fields.push_back({"(no type)", Squeeze(group)});
      continue;
    }
    std::string names = Squeeze(group.substr(0, colon));
    std::string modifier;
    for (const char* word : {"var ", "out ", "const "}) {
      if (names.rfind(word, 0) == 0) {
        modifier = word;
        names.erase(0, modifier.size());
      }
    }
    for (const std::string& name : SplitTopLevel(names, ','))
      fields.push_back({modifier + Squeeze(group.substr(colon + 1)), name});
  }
  return fields;
}

Interface ReadDelphi(const std::string& page) {
  Interface pas;
  const std::string text = WithoutComments(BlocksOf(page, "delphi"), Language::Delphi);
  for (const char* keyword : {"function", "procedure"}) {
    for (std::size_t at : WordsAt(text, keyword)) {
      // function NAME[(…)][: TYPE]; DIRECTIVE; … external LIBRARY;
      std::size_t i = at + std::char_traits<char>::length(keyword);
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      std::size_t nameEnd = i;
      while (nameEnd < text.size() && IsIdentifierCharacter(text[nameEnd])) ++nameEnd;
      const std::string name = text.substr(i, nameEnd - i);
      if (name.rfind("vdv_", 0) != 0) continue;  // the host's own, or a method
      Function f;
      std::size_t rest = nameEnd;
      while (rest < text.size() && std::isspace(static_cast<unsigned char>(text[rest]))) ++rest;
      if (rest < text.size() && text[rest] == '(') {
        const std::size_t close = Closing(text, rest);
        for (const Field& parameter : DelphiDeclarations(text.substr(rest + 1, close - rest - 1)))
          f.parameters.push_back(parameter.type);
        rest = close + 1;
      }
      const std::size_t semicolon = text.find(';', rest);
      const std::string result = Squeeze(text.substr(rest, semicolon - rest));
      f.returnType = result.empty() ? "" : Squeeze(result.substr(result.find(':') + 1));
      const std::size_t external = text.find("external", semicolon);
      const std::size_t nextDeclaration = std::min(text.find("function", semicolon), text.find("procedure", semicolon));
      if (external == std::string::npos || external > nextDeclaration) {
        f.convention = "not external";
      } else {
        std::string directives;
        for (const std::string& directive : SplitTopLevel(text.substr(semicolon + 1, external - semicolon - 1), ';'))
          directives += (directives.empty() ? "" : " ") + Squeeze(directive);
        f.convention = directives.empty() ? "(none)" : directives;
      }
      pas.functions[name] = f;
    }
  }
  for (std::size_t at : WordsAt(text, "record")) {
    const std::size_t equals = text.rfind('=', at);
    std::size_t nameEnd = equals;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(text[nameEnd - 1]))) --nameEnd;
    std::size_t nameBegin = nameEnd;
    while (nameBegin > 0 && IsIdentifierCharacter(text[nameBegin - 1])) --nameBegin;
    const std::string name = text.substr(nameBegin, nameEnd - nameBegin);
    const std::string between = Squeeze(text.substr(equals + 1, at - equals - 1));
    if (!between.empty()) pas.problems.push_back("Delphi: " + name + " is a " + between + " record: its fields would not lie as C lays them");
    const std::vector<std::size_t> ends = WordsAt(text.substr(at), "end");
    const std::size_t end = ends.empty() ? text.size() : at + ends.front();
    pas.structures[name] = DelphiDeclarations(text.substr(at + 6, end - at - 6));
  }
  static const std::regex constant(R"(\b(VDV_\w+)\s*=\s*(-?\d+)\s*;)");
  for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
    pas.constants[(*it)[1]] = std::stol((*it)[2]);
  static const std::regex status(R"(\bvdv_status\s*=\s*Int32\s*;)");
  static const std::regex handle(R"(\bPvdv_catalogue\s*=\s*type\s+Pointer\s*;)");
  if (!std::regex_search(text, status) || !std::regex_search(text, handle))
    pas.problems.push_back("Delphi: the types vdv_status = Int32 and Pvdv_catalogue = type Pointer are not declared");
  return pas;
}

// --- What each C type is in the two languages: the types that pass the same bytes.

struct Mapping {
  std::map<std::string, std::set<std::string>> parameters, results, fields;
};

const Mapping& CSharpTypes() {
  static const Mapping m{
      {{"vdv_catalogue*", {"IntPtr"}},
       {"const vdv_catalogue*", {"IntPtr"}},
       {"vdv_catalogue**", {"out IntPtr"}},
       // A string only as UTF-8: without the attribute .NET Framework passes the ANSI code page.
       {"const char*", {"[MarshalAs(UnmanagedType.LPUTF8Str)] string", "byte[]", "IntPtr"}},
       {"int64_t", {"long"}},
       {"int32_t", {"int"}},
       {"vdv_status", {"int"}},
       {"double", {"double"}},
       {"uintptr_t", {"IntPtr", "UIntPtr", "nint", "nuint"}},
       {"int32_t*", {"out int"}},
       {"vdv_record*", {"ref vdv_record"}},
       {"vdv_place*", {"ref vdv_place"}}},
      // A returned text is the module's: a string return would be freed by the marshaller.
      {{"vdv_status", {"int"}}, {"const char*", {"IntPtr"}}, {"void", {"void"}}},
      {{"uint32_t", {"uint"}},
       {"int32_t", {"int"}},
       {"int64_t", {"long"}},
       {"const char*", {"IntPtr"}},
       {"double", {"double"}},
       {"vdv_value", {"vdv_value"}}}};
  return m;
}

const Mapping& DelphiTypes() {
  static const Mapping m{
      {{"vdv_catalogue*", {"Pvdv_catalogue"}},
       {"const vdv_catalogue*", {"Pvdv_catalogue"}},
       {"vdv_catalogue**", {"out Pvdv_catalogue", "var Pvdv_catalogue"}},
       {"const char*", {"PAnsiChar", "PUTF8Char"}},
       {"int64_t", {"Int64"}},
       {"int32_t", {"Int32", "Integer"}},
       {"vdv_status", {"vdv_status", "Int32", "Integer"}},
       {"double", {"Double"}},
       {"uintptr_t", {"NativeUInt", "HWND", "UIntPtr"}},
       {"int32_t*", {"out Int32", "var Int32", "out Integer", "var Integer"}},
       {"vdv_record*", {"var vdv_record"}},
       {"vdv_place*", {"var vdv_place"}}},
      {{"vdv_status", {"vdv_status", "Int32", "Integer"}}, {"const char*", {"PAnsiChar", "PUTF8Char"}}, {"void", {""}}},
      {{"uint32_t", {"UInt32", "Cardinal"}},
       {"int32_t", {"Int32", "Integer"}},
       {"int64_t", {"Int64"}},
       {"const char*", {"PAnsiChar", "PUTF8Char"}},
       {"double", {"Double"}},
       {"vdv_value", {"vdv_value"}}}};
  return m;
}

std::string Joined(const std::set<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " or ") + ("\"" + item + "\"");
  return text;
}

void CheckType(const std::map<std::string, std::set<std::string>>& map, const std::string& cType, const std::string& declared,
               const std::string& where, std::vector<std::string>& problems) {
  const auto found = map.find(cType);
  if (found == map.end()) {
    problems.push_back(where + ": the header's type \"" + cType + "\" has no counterpart in this test's table");
  } else if (!found->second.count(declared)) {
    problems.push_back(where + " is \"" + declared + "\" where the header's " + cType + " wants " + Joined(found->second));
  }
}

// What the declarations of one language get wrong against the header's.
void Compare(const Interface& header, const Interface& page, const std::string& language, const Mapping& types,
             const std::string& convention, std::vector<std::string>& problems) {
  for (const std::string& problem : page.problems) problems.push_back(problem);
  for (const auto& [name, c] : header.functions) {
    const auto found = page.functions.find(name);
    if (found == page.functions.end()) {
      problems.push_back(language + ": " + name + " is not declared");
      continue;
    }
    const Function& f = found->second;
    if (f.convention.find(convention) == std::string::npos)
      problems.push_back(language + ": " + name + " does not say " + convention + " (it says " + f.convention + ")");
    CheckType(types.results, c.returnType, f.returnType, language + ": " + name + " returns", problems);
    if (f.parameters.size() != c.parameters.size()) {
      problems.push_back(language + ": " + name + " has " + std::to_string(f.parameters.size()) + " parameters, the header " +
                         std::to_string(c.parameters.size()));
      continue;
    }
    for (std::size_t k = 0; k < c.parameters.size(); ++k)
      CheckType(types.parameters, c.parameters[k], f.parameters[k],
                language + ": " + name + "'s parameter " + std::to_string(k + 1), problems);
  }
  for (const auto& [name, f] : page.functions)
    if (!header.functions.count(name)) problems.push_back(language + ": " + name + " is no function of the header");
  for (const auto& [name, fields] : header.structures) {
    const auto found = page.structures.find(name);
    if (found == page.structures.end()) {
      problems.push_back(language + ": the structure " + name + " is not declared");
      continue;
    }
    const std::vector<Field>& declared = found->second;
    for (std::size_t k = 0; k < std::max(fields.size(), declared.size()); ++k) {
      const std::string where = language + ": " + name + "'s field " + std::to_string(k + 1);
      if (k >= declared.size()) {
        problems.push_back(where + " is missing: the header's " + fields[k].name);
      } else if (k >= fields.size()) {
        problems.push_back(where + ", " + declared[k].name + ", is not in the header");
      } else if (declared[k].name != fields[k].name) {
        problems.push_back(where + " is " + declared[k].name + " where the header has " + fields[k].name);
      } else {
        CheckType(types.fields, fields[k].type, declared[k].type, where + " (" + fields[k].name + ")", problems);
      }
    }
  }
  for (const auto& [name, value] : header.constants) {
    const auto found = page.constants.find(name);
    if (found == page.constants.end()) problems.push_back(language + ": the constant " + name + " is not declared");
    else if (found->second != value)
      problems.push_back(language + ": " + name + " is " + std::to_string(found->second) + ", the header's " + std::to_string(value));
  }
}

const std::map<std::string, std::size_t> kSizes = {
    {"vdv_value", sizeof(vdv_value)}, {"vdv_record", sizeof(vdv_record)}, {"vdv_place", sizeof(vdv_place)}};

// Every "`SizeOf(NAME)` is N" and "`Marshal.SizeOf<NAME>()` is N" of the page, and its size
// statements that name only a number after the first ("… is 792 bytes, `SizeOf(vdv_place)` 88").
void CheckSizes(const std::string& page, std::vector<std::string>& problems) {
  static const std::regex stated(R"(`(?:SizeOf\(|Marshal\.SizeOf<)(vdv_\w+)(?:\)|>\(\))`(?: is)? (\d+))");
  int count = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), stated), end; it != end; ++it, ++count) {
    const std::string name = (*it)[1];
    const auto size = kSizes.find(name);
    if (size == kSizes.end()) problems.push_back("the page states the size of " + name + ", which is no structure of the header");
    else if (std::stoul((*it)[2]) != size->second)
      problems.push_back("the page says " + name + " is " + std::string((*it)[2]) + " bytes; it is " + std::to_string(size->second));
  }
  if (count == 0) problems.push_back("the page states no structure's size");
}

std::vector<std::string> ProblemsOfPage(const std::string& header, const std::string& page) {
  std::vector<std::string> problems;
  const Interface c = ReadHeader(header);
  if (c.functions.empty() || c.structures.size() < 3) problems.push_back("the header's functions and structures were not read");
  Compare(c, ReadCSharp(page), "C#", CSharpTypes(), "CallingConvention = CallingConvention.Cdecl", problems);
  Compare(c, ReadDelphi(page), "Delphi", DelphiTypes(), "cdecl", problems);
  CheckSizes(page, problems);
  return problems;
}

// --- The cases the Windows run leaves out.

// The patterns of every LINUX_ONLY list in tests/ (vdv_test(… LINUX_ONLY p1 p2 …)).
std::vector<std::string> LinuxOnlyPatterns() {
  std::vector<std::string> patterns;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource / "tests")) {
    if (entry.path().filename() != "CMakeLists.txt") continue;
    std::string text;
    std::istringstream lines(ReadAll(entry.path()));
    for (std::string line; std::getline(lines, line);) text += line.substr(0, line.find('#')) + "\n";
    for (std::size_t at : WordsAt(text, "LINUX_ONLY")) {
      const std::size_t end = text.find(')', at);
      std::istringstream words(text.substr(at + 10, end - at - 10));
      // GoogleTest patterns, Suite.Case; not the words of the function's own argument list.
      static const std::regex pattern(R"([A-Za-z0-9_*/]+\.[A-Za-z0-9_*/]+)");
      for (std::string word; words >> word;)
        if (std::regex_match(word, pattern)) patterns.push_back(word);
    }
  }
  return patterns;
}

std::vector<std::string> LeftOutCasesNotNamed(const std::string& page, const std::vector<std::string>& patterns) {
  std::vector<std::string> missing;
  for (const std::string& pattern : patterns)
    if (page.find("`" + pattern + "`") == std::string::npos) missing.push_back(pattern);
  return missing;
}

std::string Lines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "  " + item + "\n";
  return text;
}

const fs::path kPage = kSource / "docs" / "windows.md";
const fs::path kHeader = kSource / "entry" / "vodiduvor.h";

TEST(WindowsPage, DeclaresTheHeadersFunctionsStructuresAndConstantsInCSharpAndDelphi) {
  const std::string page = ReadAll(kPage), header = ReadAll(kHeader);
  ASSERT_FALSE(page.empty()) << kPage;
  ASSERT_FALSE(header.empty()) << kHeader;
  const std::vector<std::string> problems = ProblemsOfPage(header, page);
  EXPECT_TRUE(problems.empty()) << "docs/windows.md against entry/vodiduvor.h:\n" << Lines(problems);
  // Every function in each language, so none was skipped unread.
  EXPECT_EQ(ReadCSharp(page).functions.size(), ReadHeader(header).functions.size());
  EXPECT_EQ(ReadDelphi(page).functions.size(), ReadHeader(header).functions.size());
}

// One fault in a copy of the page or the header, and a word the complaint must hold.
struct Fault {
  const char* what;
  bool inHeader;
  const char* from;
  const char* to;
  const char* complaint;
};

const Fault kFaults[] = {
    {"a 32-bit id", false, "vdv_city_by_id(IntPtr catalogue, long city_id", "vdv_city_by_id(IntPtr catalogue, int city_id",
     "vdv_city_by_id's parameter 2"},
    {"a parameter left out", false, "vdv_countries(IntPtr catalogue, out int count)", "vdv_countries(IntPtr catalogue)",
     "vdv_countries has 1 parameters"},
    {"a returned text as a string", false, "extern IntPtr vdv_message(", "extern string vdv_message(", "vdv_message returns"},
    {"a text in the code page", false, "[MarshalAs(UnmanagedType.LPUTF8Str)] string text", "string text",
     "vdv_find's parameter 2"},
    {"no calling convention", false,
     "[DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]\n        public static extern void vdv_close",
     "[DllImport(Dll)]\n        public static extern void vdv_close", "vdv_close does not say"},
    {"two fields swapped", false, "public vdv_value XjKtSwGqWd; // °C\n        public vdv_value XjKtSwSqWd; // °C",
     "public vdv_value XjKtSwSqWd; // °C\n        public vdv_value XjKtSwGqWd; // °C", "C#: vdv_record's field 12"},
    {"a wider flag", false, "public int has_value;", "public long has_value;", "C#: vdv_value's field 2"},
    {"no sequential layout", false, "[StructLayout(LayoutKind.Sequential)]\n    public struct vdv_place",
     "public struct vdv_place", "vdv_place is not declared [StructLayout"},
    {"a record passed by value", false, "index: Int32; var place: vdv_place)", "index: Int32; place: vdv_place)",
     "vdv_item's parameter 3"},
    {"a name left out of a group", false, "function vdv_city_by_names(catalogue: Pvdv_catalogue; country, province, city:",
     "function vdv_city_by_names(catalogue: Pvdv_catalogue; country, city:", "vdv_city_by_names has 5 parameters"},
    {"Delphi's own convention", false, "procedure vdv_close(catalogue: Pvdv_catalogue); cdecl; external",
     "procedure vdv_close(catalogue: Pvdv_catalogue); external", "Delphi: vdv_close does not say cdecl"},
    {"a packed record", false, "vdv_record = record", "vdv_record = packed record", "packed record"},
    {"a field left out", false, "    has_value: Int32; { 1: the stored row holds this value; 0: none (value is then 0) }\n    reserved: Int32;\n",
     "    has_value: Int32; { 1: the stored row holds this value; 0: none (value is then 0) }\n",
     "Delphi: vdv_value's field 3 is missing"},
    {"a constant's value", false, "VDV_BUSY = 7;", "VDV_BUSY = 6;", "Delphi: VDV_BUSY is 6"},
    {"a stale size", false, "`Marshal.SizeOf<vdv_record>()` is 792", "`Marshal.SizeOf<vdv_record>()` is 790",
     "vdv_record is 790 bytes"},
    {"a function added to the header", true, "#ifdef __cplusplus\n}",
     "VDV_API vdv_status VDV_CALL vdv_new_thing(vdv_catalogue* catalogue);\n#ifdef __cplusplus\n}",
     "vdv_new_thing is not declared"},
    {"a field appended to the record", true, "  /* New fields are appended here",
     "  vdv_value NewField; /* m */\n  /* New fields are appended here", "the header's NewField"},
};

TEST(WindowsPage, EachFaultInADeclarationIsFound) {
  const std::string page = ReadAll(kPage), header = ReadAll(kHeader);
  for (const Fault& fault : kFaults) {
    std::string changedPage = page, changedHeader = header;
    std::string& changed = fault.inHeader ? changedHeader : changedPage;
    const std::size_t at = changed.find(fault.from);
    ASSERT_NE(at, std::string::npos) << fault.what << ": the text to change is not in " << (fault.inHeader ? "the header" : "the page")
                                     << " any more: " << fault.from;
    changed.replace(at, std::char_traits<char>::length(fault.from), fault.to);
    const std::vector<std::string> problems = ProblemsOfPage(changedHeader, changedPage);
    bool told = false;
    for (const std::string& problem : problems) told = told || problem.find(fault.complaint) != std::string::npos;
    EXPECT_TRUE(told) << fault.what << ": no complaint holds \"" << fault.complaint << "\"; the complaints:\n" << Lines(problems);
  }
}

TEST(WindowsPage, NamesEveryCaseTheWindowsRunLeavesOut) {
  const std::vector<std::string> patterns = LinuxOnlyPatterns();
  ASSERT_FALSE(patterns.empty()) << "no LINUX_ONLY list was read in tests/";
  const std::string page = ReadAll(kPage);
  EXPECT_EQ(Lines(LeftOutCasesNotNamed(page, patterns)), "")
      << "docs/windows.md (\"The Windows test run\") does not name these LINUX_ONLY patterns of tests/";
  // A pattern dropped from the page is found.
  std::string changed = page;
  const std::string named = "`" + patterns.front() + "`";
  changed.replace(changed.find(named), named.size(), "");
  EXPECT_EQ(LeftOutCasesNotNamed(changed, patterns).size(), 1u);
}

}  // namespace
