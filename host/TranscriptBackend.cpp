#include "host/TranscriptBackend.h"

#include <cctype>
#include <ostream>

#include "afx/afxdlg.h"
#include "afx/afxmsgbox.h"

namespace host {
namespace {

// "IDOKCANCEL" style names without the ID prefix: IDOK -> "OK".
std::string AnswerWord(int answer) {
  std::string name = MessageBoxAnswerName(answer);
  if (name.rfind("ID", 0) == 0) name.erase(0, 2);
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string TranscriptQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') { quoted += "\\n"; continue; }
    if (c == '\r') { quoted += "\\r"; continue; }
    quoted += c;
  }
  return quoted + "\"";
}

void CTranscriptBackend::RunModalLoop(CDialog& dialog) {
  CString title;
  dialog.GetWindowText(title);
  m_out << "open " << dialog.GetTemplateId() << ' ' << TranscriptQuoted(title.str()) << '\n';
  m_headless.RunModalLoop(dialog);
  const int result = dialog.GetModalResult();
  m_out << "close " << dialog.GetTemplateId() << ' ' << MessageBoxAnswerName(result) << '\n';
  m_out.flush();
}

int CTranscriptBackend::ShowMessageBox(const MessageBoxRequest& request) {
  const int answer = m_headless.ShowMessageBox(request);
  std::string buttons;
  for (int button : request.Buttons()) buttons += Lower(AnswerWord(button));
  m_out << "box " << MessageBoxIconName(request.Icon()) << ' ' << buttons << ' '
        << Lower(AnswerWord(request.DefaultAnswer())) << ' ' << TranscriptQuoted(request.text.str())
        << " -> " << AnswerWord(answer) << '\n';
  m_out.flush();
  return answer;
}

}  // namespace host
