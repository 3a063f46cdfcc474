#pragma once
// The parser of resource scripts (afxrcscript.h): the preprocessed tokens of one script into its
// dialog templates and icons, with the values of its symbols. Internal to afx.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "afx/afxrclexer.h"
#include "afx/afxrctemplate.h"

// Reads tokens (ending with an End token) into out; the symbols' replacement texts are out's
// defines, lexed where defineSites says each stands. False with the failure in diagnostics.
bool ParseRcResources(ResourceScriptContents& out, const ResourceFileReader& readFile, CRcDiagnostics& diagnostics,
                      std::vector<RcToken>& tokens,
                      const std::unordered_map<std::string, std::pair<int, int>>& defineSites);
