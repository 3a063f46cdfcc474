#include "afx/afxmsgbox.h"

#include <algorithm>

#include "afx/afxbackend.h"
#include "afx/afxdlg.h"
#include "afx/afxmodule.h"

MessageBoxIcon MessageBoxRequest::Icon() const {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return MessageBoxIcon::Error;
    case MB_ICONQUESTION: return MessageBoxIcon::Question;
    case MB_ICONEXCLAMATION: return MessageBoxIcon::Warning;
    case MB_ICONASTERISK: return MessageBoxIcon::Information;
    default: return MessageBoxIcon::None;
  }
}

std::vector<int> MessageBoxRequest::Buttons() const {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxRequest::DefaultButtonIndex() const {
  int index = static_cast<int>((type & MB_DEFMASK) >> 8);
  int count = static_cast<int>(Buttons().size());
  return index < count ? index : 0;
}

bool MessageBoxRequest::Offers(int answer) const {
  std::vector<int> buttons = Buttons();
  return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  MessageBoxRequest request;
  request.text = lpszText ? lpszText : "";
  request.caption = AfxGetAppName();
  request.type = nType;
  request.helpId = nIDHelp;
  if (CDialog* owner = AfxGetTopModalDialog()) owner->GetWindowText(request.ownerTitle);
  int answer = AfxGetWindowBackend().ShowMessageBox(request);
  // A backend that answers with a button the box does not have gets the default instead.
  return request.Offers(answer) ? answer : request.DefaultAnswer();
}

const char* MessageBoxIconName(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return "error";
    case MessageBoxIcon::Question: return "question";
    case MessageBoxIcon::Warning: return "exclamation";
    case MessageBoxIcon::Information: return "information";
    default: return "none";
  }
}

const char* MessageBoxAnswerName(int answer) {
  switch (answer) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    default: return "?";
  }
}
