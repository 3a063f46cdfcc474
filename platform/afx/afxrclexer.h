#pragma once
// The lexer of resource scripts (afxrcscript.h): one line of text into tokens, and the record of
// the script's files and of its first failure. Internal to afx.

#include <string>
#include <string_view>
#include <vector>

#include "afx/afxstr.h"

enum class RcTokenKind { Identifier, Number, String, Punct, End };

struct RcToken {
  RcTokenKind kind = RcTokenKind::End;
  std::string text;  // identifier, punctuation, or the decoded string
  long value = 0;    // numbers
  int file = 0;      // index into the diagnostics' file names
  int line = 0;
};

// The files of one script, in the order they were read, and the first failure, "file:line: what".
class CRcDiagnostics {
 public:
  // The index of a file in messages.
  int AddFile(std::string_view name);
  // Keeps the first failure only; always false, so that callers can return it.
  bool Fail(int file, int line, const std::string& message);
  bool Fail(const RcToken& at, const std::string& message) { return Fail(at.file, at.line, message); }
  bool Failed() const { return !m_error.IsEmpty(); }
  const CString& Error() const { return m_error; }

  // How a token reads in a message: "the end of the script", "a string", "\"BEGIN\"", ...
  static std::string Describe(const RcToken& token);

 private:
  std::vector<std::string> m_files;
  CString m_error;
};

// Appends the tokens of one line (of the script, or the text of a #define) to tokens. False, with
// the failure in diagnostics, on a character or a literal the syntax does not have.
bool LexRcLine(std::string_view text, int file, int line, std::vector<RcToken>& tokens, CRcDiagnostics& diagnostics);
