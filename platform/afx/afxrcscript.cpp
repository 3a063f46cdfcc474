#include "afx/afxrcscript.h"

#include <cstdlib>

#include "afx/afxrclexer.h"
#include "afx/afxrcparser.h"
#include "afx/afxrcpreprocessor.h"

bool CResourceScript::Parse(std::string_view text, std::string_view fileName, const ResourceFileReader& readFile,
                            CString* error) {
  ResourceScriptContents parsed;
  CRcDiagnostics diagnostics;
  CRcPreprocessor preprocessor(readFile, diagnostics, parsed.defines);
  if (!preprocessor.Run(text, fileName) ||
      !ParseRcResources(parsed, readFile, diagnostics, preprocessor.Tokens(), preprocessor.DefineSites())) {
    if (error) *error = diagnostics.Error();
    return false;
  }
  m_contents = std::move(parsed);
  if (error) error->Empty();
  return true;
}

std::optional<long> CResourceScript::Symbol(std::string_view name) const {
  auto it = m_contents.defines.find(name);
  if (it == m_contents.defines.end()) return std::nullopt;
  std::string text(it->second);
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 0);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ' || *end == '\t' || *end == 'L' || *end == 'U') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}
