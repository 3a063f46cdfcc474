#include "afx/afxrcscript.h"

#include <cstdlib>

#include "afx/afxrclexer.h"
#include "afx/afxrcparser.h"
#include "afx/afxrcpreprocessor.h"

bool CResourceScript::Parse(std::string_view text, std::string_view fileName, const ResourceFileReader& readFile,
                            CString* error) {
  CResourceScript parsed;
  CRcDiagnostics diagnostics;
  CRcPreprocessor preprocessor(readFile, diagnostics, parsed.m_defines);
  if (!preprocessor.Run(text, fileName) ||
      !ParseRcResources(parsed, readFile, diagnostics, preprocessor.Tokens(), preprocessor.DefineSites())) {
    if (error) *error = diagnostics.Error();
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
