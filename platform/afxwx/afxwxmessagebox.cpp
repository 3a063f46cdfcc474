/*
 * Builds a modal box from a MessageBoxRequest and turns clicks, keys and the close box into one
 * answer. The constructor lays out the icon, the wrapped text and the buttons; Run then shows the
 * box and blocks. Button handlers, OnCharHook and OnClose all end in Answer, which stores the
 * first offered answer in m_nAnswer and ends the modal loop. Run reads that field back, where 0
 * means that nothing was answered.
 */
#include "afxwx/afxwxmessagebox.h"

#include <gtk/gtk.h>
#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "afxwx/afxwxcontrols.h"
#include "afxwx/afxwxresources.h"

namespace afxwx {

wxString MessageBoxButtonLabel(int answer) {
  switch (answer) {
    case IDOK: return wxString::FromUTF8("确定");
    case IDCANCEL: return wxString::FromUTF8("取消");
    case IDYES: return wxString::FromUTF8("是(&Y)");
    case IDNO: return wxString::FromUTF8("否(&N)");
    case IDABORT: return wxString::FromUTF8("中止(&A)");
    case IDRETRY: return wxString::FromUTF8("重试(&R)");
    case IDIGNORE: return wxString::FromUTF8("忽略(&I)");
    default: return wxString("?");
  }
}

namespace {

// A request without an icon gives an empty id, on which the constructor leaves the picture out.
wxArtID ArtOf(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return wxART_ERROR;
    case MessageBoxIcon::Question: return wxART_QUESTION;
    case MessageBoxIcon::Warning: return wxART_WARNING;
    case MessageBoxIcon::Information: return wxART_INFORMATION;
    default: return wxArtID();
  }
}

constexpr int kTextWidth = 360;  // pixels before the text wraps
constexpr int kButtonWidth = 75;  // pixels, as wide as the platform's message box buttons
constexpr int kMargin = 12;       // pixels

}  // namespace

CWxMessageBox::CWxMessageBox(wxWindow* parent, const MessageBoxRequest& request, const wxFont& font)
    : m_request(request) {
  // m_request is already set here, as EscapeAnswer needs: a box with Yes and No alone yields 0 and
  // so gets no close box.
  m_window = new wxDialog(parent, wxID_ANY, ToWx(request.caption), wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | (EscapeAnswer() != 0 ? wxCLOSE_BOX : 0));
  m_window->SetFont(font);
  // Turns off the toolkit's own Escape handling, so that OnCharHook alone decides what the key
  // answers.
  m_window->SetEscapeId(wxID_NONE);
  if (GtkWidget* widget = m_window->GetHandle()) gtk_style_context_add_class(gtk_widget_get_style_context(widget), "vdv-dialog");

  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  wxArtID art = ArtOf(request.Icon());
  if (!art.empty()) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
    if (bitmap.IsOk()) body->Add(new wxStaticBitmap(m_window, wxID_ANY, bitmap), 0, wxRIGHT | wxALIGN_TOP, kMargin);
  }
  auto* text = new wxStaticText(m_window, wxID_ANY, wxString());
  text->SetFont(font);
  wxString message = ToWx(request.text);
  // A single ampersand in a label marks an access key, so "R&D" becomes "R&&D" to be shown as
  // written.
  message.Replace("&", "&&");
  text->SetLabel(WrapText(message, *text, kTextWidth));
  body->Add(text, 1, wxALIGN_CENTER_VERTICAL);
  top->Add(body, 1, wxALL | wxEXPAND, kMargin);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  std::vector<int> answers = request.Buttons();
  int defaultAnswer = request.DefaultAnswer();
  for (int answer : answers) {
    auto* button = new wxButton(m_window, wxID_ANY, MessageBoxButtonLabel(answer), wxDefaultPosition,
                                wxSize(kButtonWidth, -1));
    button->Bind(wxEVT_BUTTON, [this, answer](wxCommandEvent&) { Answer(answer); });
    m_buttons[answer] = button;
    buttons->Add(button, 0, wxLEFT, 6);
    if (answer == defaultAnswer) button->SetDefault();
  }
  buttons->AddStretchSpacer();
  top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kMargin);
  // Fitted before it is centred, since the centred position depends on the final size.
  m_window->SetSizerAndFit(top);
  if (parent != nullptr) {
    m_window->CentreOnParent();
  } else {
    m_window->CentreOnScreen();
  }

  m_window->Bind(wxEVT_CHAR_HOOK, &CWxMessageBox::OnCharHook, this);
  m_window->Bind(wxEVT_CLOSE_WINDOW, &CWxMessageBox::OnClose, this);
  m_window->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
    event.Skip();
    m_bPainted = true;
  });
  // Focus starts on the default button, so Enter answers it.
  m_window->Bind(wxEVT_INIT_DIALOG, [this, defaultAnswer](wxInitDialogEvent& event) {
    event.Skip();
    if (wxButton* button = ButtonFor(defaultAnswer)) button->SetFocus();
  });
  m_window->Bind(wxEVT_SHOW, [this, defaultAnswer](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    m_window->CallAfter([this, defaultAnswer] {
      // The box may be answered before this queued call runs; a set m_nAnswer then keeps the focus
      // where it is.
      if (wxButton* button = ButtonFor(defaultAnswer); button != nullptr && m_nAnswer == 0) button->SetFocus();
    });
  });
}

CWxMessageBox::~CWxMessageBox() { delete m_window; }

int CWxMessageBox::Run() {
  // Lets the same box run again, and drops an answer given before it was shown.
  m_nAnswer = 0;
  m_window->ShowModal();
  return m_nAnswer != 0 ? m_nAnswer : m_request.DefaultAnswer();
}

void CWxMessageBox::Answer(int answer) {
  // The first answer wins: a second click or key while the loop is ending changes nothing.
  if (!m_request.Offers(answer) || m_nAnswer != 0) return;
  m_nAnswer = answer;
  // The code given to EndModal is not read; Run returns m_nAnswer.
  if (m_window->IsModal()) m_window->EndModal(wxID_OK);
}

wxButton* CWxMessageBox::ButtonFor(int answer) const {
  auto found = m_buttons.find(answer);
  return found == m_buttons.end() ? nullptr : found->second;
}

int CWxMessageBox::EscapeAnswer() const {
  if (m_request.Offers(IDCANCEL)) return IDCANCEL;
  std::vector<int> answers = m_request.Buttons();
  // With OK alone, Escape answers IDOK; with Yes and No there is no neutral answer, so the result
  // is 0.
  if (answers.size() == 1) return answers.front();
  return 0;
}

int CWxMessageBox::AnswerOfFocus() const {
  wxWindow* focus = wxWindow::FindFocus();
  for (const auto& [answer, button] : m_buttons) {
    if (button == focus) return answer;
  }
  return 0;
}

void CWxMessageBox::OnCharHook(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // The focused button, which is the default one until the user moves the focus.
    int answer = AnswerOfFocus();
    Answer(answer != 0 ? answer : m_request.DefaultAnswer());
    return;
  }
  if (key == WXK_ESCAPE) {
    // Escape is consumed even when it answers nothing, so the box stays open.
    if (int answer = EscapeAnswer(); answer != 0) Answer(answer);
    return;
  }
  event.Skip();
}

void CWxMessageBox::OnClose(wxCloseEvent& event) {
  int answer = EscapeAnswer();
  // The close is refused where it can be, because this object owns the window: Answer ends the
  // loop and the destructor deletes it.
  if (event.CanVeto()) event.Veto();
  if (answer != 0) Answer(answer);
}

}  // namespace afxwx
