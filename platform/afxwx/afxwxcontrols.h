#pragma once
// Views of the standard controls: buttons of every kind (push, default, check box, radio button,
// group box), static controls (text, frames), tool tips, and a blank stand-in for window classes
// this backend does not draw.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "afxwx/afxwxcontrolview.h"

namespace afxwx {

class CWxButtonView final : public CWxControlView {
 public:
  enum class Kind { Push, CheckBox, Radio, GroupBox };

  CWxButtonView(CWxDialogView& owner, CWnd& model, wxWindow* parent);

  wxWindow* Window() const override { return m_window; }
  Kind GetKind() const { return m_kind; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;

 private:
  void SyncText(CWnd& model);
  void SyncCheck(CWnd& model);
  void SyncImage(CWnd& model);
  void SyncLook(CWnd& model);
  void OnClicked(wxCommandEvent& event);

  Kind m_kind;
  wxWindow* m_window = nullptr;  // owned by the dialog window
};

class CWxStaticView final : public CWxControlView {
 public:
  CWxStaticView(CWxDialogView& owner, CWnd& model, wxWindow* parent);

  wxWindow* Window() const override { return m_window; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  // The text as drawn, with the line breaks that wrapping to the control's width put in.
  wxString GetShownText() const;

 private:
  void SyncText(CWnd& model);

  bool m_bText = false;  // a text static (else a frame or rectangle)
  wxWindow* m_window = nullptr;
};

// Tool tips: no window of its own; each tool's text becomes the tip of its control's window.
class CWxToolTipView final : public CWxControlView {
 public:
  CWxToolTipView(CWxDialogView& owner, CWnd& model);

  wxWindow* Window() const override { return nullptr; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;

 private:
  void ApplyTips(CWnd& model);
};

// A window class without a drawing of its own here: an empty area at the model's place.
class CWxBlankView final : public CWxControlView {
 public:
  CWxBlankView(CWxDialogView& owner, CWnd& model, wxWindow* parent);
  wxWindow* Window() const override { return m_window; }

 private:
  wxWindow* m_window = nullptr;
};

// Breaks text into lines that fit width pixels in window's font: at spaces where a line has one,
// else between characters (Chinese text has no spaces). Existing line breaks stay.
wxString WrapText(const wxString& text, const wxWindow& window, int width);

}  // namespace afxwx
