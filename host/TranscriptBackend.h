#pragma once
// The headless backend with a transcript: every modal dialog's opening and closing and every
// message box is written to a stream as one line as it happens:
//
//   open 5460 "气象参数管理"
//   box question okcancel cancel "确定要删除吗？" -> CANCEL
//   close 5460 IDOK

#include <iosfwd>
#include <string>

#include "afx/afxbackend.h"
#include "afx/afxheadless.h"

namespace host {

class CTranscriptBackend final : public CWindowBackend {
 public:
  CTranscriptBackend(CHeadlessBackend& headless, std::ostream& out) : m_headless(headless), m_out(out) {}

  const char* Name() const override { return m_headless.Name(); }
  void RunModalLoop(CDialog& dialog) override;
  void EndModalLoop(CDialog& dialog) override { m_headless.EndModalLoop(dialog); }
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) override {
    m_headless.WindowChanged(window, change, item);
  }
  void MessagePosted() override { m_headless.MessagePosted(); }
  CSize DialogBaseUnits(const DialogFont& font) const override { return m_headless.DialogBaseUnits(font); }
  CRect NonClientInsets(DWORD style, DWORD exStyle) const override {
    return m_headless.NonClientInsets(style, exStyle);
  }
  CRect ScreenRect() const override { return m_headless.ScreenRect(); }

 private:
  CHeadlessBackend& m_headless;
  std::ostream& m_out;
};

// Text in double quotes on one line: a quote, a backslash and line breaks escaped with "\".
std::string TranscriptQuoted(const std::string& text);

}  // namespace host
