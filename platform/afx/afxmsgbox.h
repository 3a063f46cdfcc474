#pragma once
// Message boxes: what a box asks (text, caption, icon, buttons, default button) and AfxMessageBox,
// which shows it through the current window backend.

#include <vector>

#include "afx/afxstr.h"
#include "afx/afxtypes.h"

enum class MessageBoxIcon { None, Error, Question, Warning, Information };

struct MessageBoxRequest {
  CString text;
  CString caption;
  UINT type = MB_OK;  // MB_* flags
  UINT helpId = 0;
  CString ownerTitle;  // title of the dialog on top when the box was shown; empty without one

  MessageBoxIcon Icon() const;
  // The answers of the buttons, left to right: {IDOK}, {IDOK, IDCANCEL}, {IDYES, IDNO}, ...
  std::vector<int> Buttons() const;
  // Index into Buttons() of the default button (MB_DEFBUTTONn; the first when n is beyond them).
  int DefaultButtonIndex() const;
  int DefaultAnswer() const { return Buttons()[static_cast<std::size_t>(DefaultButtonIndex())]; }
  bool Offers(int answer) const;
};

// Shows the box modally and returns the answer (IDOK, IDCANCEL, ...). helpId is recorded only.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

// Name of an icon or answer, for records and messages: "exclamation", "IDCANCEL", ...
const char* MessageBoxIconName(MessageBoxIcon icon);
const char* MessageBoxAnswerName(int answer);
