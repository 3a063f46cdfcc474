#pragma once
// A message box as a real modal window: the icon, the text and the buttons a MessageBoxRequest
// asks for, the default button focused (so Enter answers it), Escape and the close box answering
// Cancel where the box has it (OK for a box with OK alone), as on the platform.

#include <map>

#include <wx/button.h>
#include <wx/dialog.h>

#include "afx/afxmsgbox.h"

namespace afxwx {

class CWxMessageBox {
 public:
  CWxMessageBox(wxWindow* parent, const MessageBoxRequest& request, const wxFont& font);
  ~CWxMessageBox();
  CWxMessageBox(const CWxMessageBox&) = delete;
  CWxMessageBox& operator=(const CWxMessageBox&) = delete;

  // Runs modally; returns the answer (IDOK, IDCANCEL, ...).
  int Run();
  // Ends the box with answer (one of its buttons).
  void Answer(int answer);

  wxDialog* Window() const { return m_window; }
  const MessageBoxRequest& Request() const { return m_request; }
  // The button of an answer; null when the box has none.
  wxButton* ButtonFor(int answer) const;
  // Whether the toolkit has drawn the box at least once.
  bool HasBeenPainted() const { return m_bPainted; }
  // The answer a key or the close box gives; 0 when it gives none.
  int EscapeAnswer() const;

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  int AnswerOfFocus() const;

  MessageBoxRequest m_request;
  wxDialog* m_window = nullptr;  // owned
  std::map<int, wxButton*> m_buttons;
  int m_nAnswer = 0;
  bool m_bPainted = false;
};

// The label of an answer's button.
wxString MessageBoxButtonLabel(int answer);

}  // namespace afxwx
