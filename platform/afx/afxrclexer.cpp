#include "afx/afxrclexer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

int CRcDiagnostics::AddFile(std::string_view name) {
  m_files.emplace_back(name);
  return static_cast<int>(m_files.size()) - 1;
}

bool CRcDiagnostics::Fail(int file, int line, const std::string& message) {
  if (m_error.IsEmpty()) {
    m_error = FormatString("%s:%d: %s", m_files[static_cast<std::size_t>(file)].c_str(), line, message.c_str());
  }
  return false;
}

std::string CRcDiagnostics::Describe(const RcToken& token) {
  switch (token.kind) {
    case RcTokenKind::End: return "the end of the script";
    case RcTokenKind::String: return "a string";
    case RcTokenKind::Number: return "the number " + std::to_string(token.value);
    default: return "\"" + token.text + "\"";
  }
}

namespace {

// A string literal from its opening quote (text[i], after any L); i ends after the closing quote.
bool LexString(std::string_view text, std::size_t& i, RcToken& token, CRcDiagnostics& diagnostics) {
  token.kind = RcTokenKind::String;
  ++i;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        token.text += '"';
        i += 2;
        continue;
      }
      ++i;
      return true;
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
          return diagnostics.Fail(token, std::string("unknown escape \\") + e + " in a string");
      }
      i += 2;
      continue;
    }
    token.text += c;
    ++i;
  }
  return diagnostics.Fail(token, "a string is not closed on its line");
}

// A decimal or 0x hexadecimal number of at most 32 bits, with any L or U suffixes.
bool LexNumber(std::string_view text, std::size_t& i, RcToken& token, CRcDiagnostics& diagnostics) {
  token.kind = RcTokenKind::Number;
  std::size_t start = i;
  int base = 10;
  if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
    start = i;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == start) return diagnostics.Fail(token, "a hexadecimal number has no digits");
  } else {
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  std::string digits(text.substr(start, i - start));
  if (digits.size() > 10) return diagnostics.Fail(token, "the number " + digits + " is too large");
  unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
  if (value > 0xFFFFFFFFull) return diagnostics.Fail(token, "the number " + digits + " is too large");
  token.value = static_cast<long>(value);
  token.text = digits;
  while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) ++i;
  if (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
    return diagnostics.Fail(token, "a malformed number");
  }
  return true;
}

}  // namespace

bool LexRcLine(std::string_view text, int file, int line, std::vector<RcToken>& tokens, CRcDiagnostics& diagnostics) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v') {
      ++i;
      continue;
    }
    RcToken token;
    token.file = file;
    token.line = line;
    bool wide = (ch == 'L' && i + 1 < text.size() && text[i + 1] == '"');
    if (ch == '"' || wide) {
      if (wide) ++i;
      if (!LexString(text, i, token, diagnostics)) return false;
    } else if (std::isdigit(ch)) {
      if (!LexNumber(text, i, token, diagnostics)) return false;
    } else if (std::isalpha(ch) || ch == '_') {
      token.kind = RcTokenKind::Identifier;
      std::size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      token.text = std::string(text.substr(start, i - start));
    } else if (std::string_view(",|(){}+-~&!").find(static_cast<char>(ch)) != std::string_view::npos) {
      token.kind = RcTokenKind::Punct;
      token.text = std::string(1, static_cast<char>(ch));
      ++i;
    } else {
      char shown[8];
      std::snprintf(shown, sizeof shown, ch < 0x20 || ch >= 0x7F ? "\\x%02X" : "%c", ch);
      return diagnostics.Fail(file, line, std::string("unexpected character ") + shown);
    }
    tokens.push_back(std::move(token));
  }
  return true;
}
