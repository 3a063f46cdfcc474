#pragma once
// The preprocessor of resource scripts (afxrcscript.h): removes comments, joins continued lines,
// follows #include, #define, #undef, #ifdef, #ifndef, #else, #endif and #pragma code_page, and
// hands every line that is read to the lexer. Internal to afx.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "afx/afxrclexer.h"
#include "afx/afxrctemplate.h"

// The symbols every script may use without defining them (IDOK, WS_CHILD, LANG_CHINESE, ...).
const std::unordered_map<std::string_view, long>& RcBuiltInSymbols();

class CRcPreprocessor {
 public:
  // defines receives each #define's replacement text by name; diagnostics the files and the first
  // failure. Both outlive the preprocessor.
  CRcPreprocessor(const ResourceFileReader& readFile, CRcDiagnostics& diagnostics,
                  std::map<std::string, std::string, std::less<>>& defines);

  // Reads a script and the files it includes. True: Tokens() ends with an End token.
  bool Run(std::string_view text, std::string_view fileName);

  std::vector<RcToken>& Tokens() { return m_tokens; }
  // Where each #define stands: file index and line, for the symbol's value to be lexed there.
  const std::unordered_map<std::string, std::pair<int, int>>& DefineSites() const { return m_defineSites; }

 private:
  bool StripComments(std::string_view text, int file, std::string& out);
  bool Preprocess(std::string_view text, std::string_view fileName, int depth);

  const ResourceFileReader& m_readFile;
  CRcDiagnostics& m_diagnostics;
  std::map<std::string, std::string, std::less<>>& m_defines;
  std::unordered_map<std::string, std::pair<int, int>> m_defineSites;
  std::vector<RcToken> m_tokens;
};
