#include "afxwx/afxwxcontrols.h"

#include <gtk/gtk.h>
#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "afx/afxctrls.h"
#include "afx/afxgdi.h"
#include "afx/afxinput.h"
#include "afx/afxtooltip.h"
#include "toolkitpro/IconPushButton.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxresources.h"

namespace afxwx {

// ---------------------------------------------------------------------------------------------
// CWxControlView

void CWxControlView::SyncAll(CWnd& model) {
  SyncGeometry(model);
  SyncState(model);
  SyncColours(model);
}

// Handles the changes that mean the same for every control. Derived views take their own cases
// first and pass the rest here; a change not listed is dropped without touching the window.
void CWxControlView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  (void)item;
  switch (change) {
    case WindowChange::Position: SyncGeometry(model); break;
    // Both changes end in SyncState, which sets the two states together, so it does not matter
    // which of them was announced.
    case WindowChange::Enabled:
    case WindowChange::Visible: SyncState(model); break;
    case WindowChange::Colors: SyncColours(model); break;
    case WindowChange::Repaint:
      if (wxWindow* window = Window()) window->Refresh();
      break;
    default: break;
  }
}

void CWxControlView::SyncGeometry(CWnd& model) {
  wxWindow* window = Window();
  // Tool tip views have no window, so each Sync method has to accept null here.
  if (window == nullptr) return;
  const CRect& rect = model.GetModelRect();  // the dialog's client coordinates, pixels
  window->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
}

void CWxControlView::SyncState(CWnd& model) {
  wxWindow* window = Window();
  if (window == nullptr) return;
  window->Enable(model.IsWindowEnabled() != FALSE);
  // The control's own WS_VISIBLE bit is used, not whether its parents are visible too. A control
  // in a dialog that is still hidden is thus marked shown and appears together with the dialog.
  window->Show((model.GetStyle() & WS_VISIBLE) != 0);
}

void CWxControlView::SyncColours(CWnd& model) {
  wxWindow* window = Window();
  if (window == nullptr) return;
  const CtlColors& colours = model.GetCtlColors();
  // wxNullColour gives the colour back to the theme, so a control whose recorded text colour went
  // away returns to its normal look.
  window->SetForegroundColour(colours.text ? ToWxColour(*colours.text) : wxNullColour);
  // A background of its own only where the dialog asked for one other than the dialog face.
  std::optional<COLORREF> background;
  // The recorded background counts only in OPAQUE mode. A brush other than the two standard ones
  // is looked at second and replaces it: OPAQUE with white and a solid red brush gives red, while
  // the dialog face brush leaves white in place.
  if (colours.backgroundMode == OPAQUE && colours.background) background = colours.background;
  if (colours.brush != nullptr && colours.brush != GetSysColorBrush(COLOR_BTNFACE) &&
      colours.brush != GetSysColorBrush(COLOR_WINDOW)) {
    background = AfxGetBrushColor(colours.brush);
  }
  window->SetBackgroundColour(background ? ToWxColour(*background) : wxNullColour);
  window->Refresh();
}

void CWxControlView::ReapplyColours() {
  CWnd* model = Model();
  wxWindow* window = Window();
  if (model == nullptr || window == nullptr) return;
  // The toolkit skips a colour it holds already; clear it so it is drawn again.
  window->SetForegroundColour(wxNullColour);
  window->SetBackgroundColour(wxNullColour);
  SyncColours(*model);
}

void CWxControlView::RequestFlush() {
  // The flag keeps a view from being queued twice. The dialog view's Settle clears it just before
  // it calls Flush, so a request made inside Flush is queued again for the next round.
  if (m_bFlushRequested) return;
  m_bFlushRequested = true;
  m_owner.RequestFlush(*this);
}

void CWxControlView::RouteMouseMotion(wxWindow* window) {
  if (window == nullptr) return;
  // The handler keeps the handle and the owner rather than this view. The model is looked up at
  // each event, and nothing is sent once the dialog is closing or the model's window is gone.
  HWND hwnd = m_hwnd;
  CWxDialogView* owner = &m_owner;
  window->Bind(wxEVT_MOTION, [hwnd, owner](wxMouseEvent& event) {
    // Skipped first, so that the toolkit still does its own work with the motion, such as hover
    // drawing, whatever the model makes of the message.
    event.Skip();
    if (owner->IsClosing() || CWnd::FromHandle(hwnd) == nullptr) return;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = WM_MOUSEMOVE;
    msg.pt.x = event.GetX();
    msg.pt.y = event.GetY();
    AfxPreTranslateInput(msg);
  });
}

// ---------------------------------------------------------------------------------------------
// Text

wxString WrapText(const wxString& text, const wxWindow& window, int width) {
  // A control without width cannot hold a line, so its text comes back unchanged instead of broken
  // after each character.
  if (width <= 0) return text;
  wxClientDC dc(const_cast<wxWindow*>(&window));
  dc.SetFont(window.GetFont());
  wxString result;
  wxString plain = text;
  // Dropping the carriage returns makes a CR LF pair count as one line break and keeps them out of
  // the measurement.
  plain.Replace("\r", "");
  // The '\0' escape character turns off wxSplit's escaping. With the default, a backslash before a
  // line break would join two paragraphs and vanish from the text.
  wxArrayString paragraphs = wxSplit(plain, '\n', '\0');
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) result += "\n";
    const wxString& paragraph = paragraphs[p];
    // The break was added above already, so an empty paragraph stays as a blank line.
    if (paragraph.empty()) continue;
    // One measurement of the whole paragraph: extents[i] is the width (pixels) of its first i + 1
    // characters.
    wxArrayInt extents;
    // The loop below indexes extents by character, so it needs one entry for each. When measuring
    // fails, the paragraph is kept whole on one line.
    if (!dc.GetPartialTextExtents(paragraph, extents) || extents.size() != paragraph.length()) {
      result += paragraph;
      continue;
    }
    size_t start = 0;      // first character of the line being filled
    int startOffset = 0;   // pixels before it
    // With characters 10 pixels wide and width 50, "aaa bbb" overflows at i = 5 (60 > 50). The
    // last space is at 3, so "aaa" is written, start becomes 4 and startOffset 40; the rest
    // measures 70 - 40 = 30 and fits, giving "aaa" and "bbb".
    for (size_t i = 0; i < paragraph.length(); ++i) {
      // The first character of a line is accepted even when it is wider than the control. Each
      // line therefore takes at least one character and the loop cannot produce empty lines
      // without end.
      if (i == start || extents[i] - startOffset <= width) continue;
      // Break at the last space of the line, if it has one; else before this character.
      size_t space = paragraph.rfind(' ', i - 1);
      // The space must lie after start, or the line written would be empty. When the overflowing
      // character is itself a space, the words before it fit and the break goes there instead.
      if (space != wxString::npos && space > start && paragraph[i] != ' ') {
        result += paragraph.Mid(start, space - start) + "\n";
        start = space + 1;
      } else {
        result += paragraph.Mid(start, i - start) + "\n";
        // A space at the break is swallowed, so the next line does not begin with it. Any other
        // character opens the next line.
        start = paragraph[i] == ' ' ? i + 1 : i;
      }
      // The extents run from the start of the paragraph, so the width up to the new line's first
      // character is subtracted from then on.
      startOffset = start > 0 ? extents[start - 1] : 0;
    }
    result += paragraph.Mid(start);
  }
  return result;
}

namespace {

// "&" marks a mnemonic in both the platform's texts and the toolkit's; a static with
// SS_NOPREFIX shows it as it stands.
wxString LabelText(const CWnd& model, bool noPrefix) {
  wxString text = ToWx(model.GetWindowTextRef());
  // Doubling makes the toolkit draw the sign itself: "R&D" becomes "R&&D" and shows as R&D, with
  // no underlined letter.
  if (noPrefix) text.Replace("&", "&&");
  return text;
}

// Whether a radio button starts a group of its own: it has WS_GROUP, or a control with WS_GROUP
// stands between it and the radio button before it (the platform's group rule).
wxBitmap TransparentBitmap(wxSize size) {
  wxImage image(size);
  // A new image has no alpha channel; InitAlpha adds one with a byte per pixel, and filling it
  // with 0 makes each pixel fully transparent.
  image.InitAlpha();
  std::fill(image.GetAlpha(), image.GetAlpha() + size.x * size.y, 0);
  return wxBitmap(image);
}

// Walks back from the nearest sibling. The first radio button met means this one joins its group,
// even if that button has WS_GROUP, for then it is the one that opened the group. For radio A, a
// check box with WS_GROUP and radio B, the walk from B meets the check box first, so B starts a
// new group.
bool StartsRadioGroup(const CWnd& model) {
  if ((model.GetStyle() & WS_GROUP) != 0) return true;
  for (const CWnd* previous = model.GetWindow(GW_HWNDPREV); previous != nullptr;
       previous = previous->GetWindow(GW_HWNDPREV)) {
    if (AfxIsRadioButton(*previous)) return false;
    if ((previous->GetStyle() & WS_GROUP) != 0) return true;
  }
  // No radio button stands before this one, so it has no group to join.
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CWxButtonView

CWxButtonView::CWxButtonView(CWxDialogView& owner, CWnd& model, wxWindow* parent)
    : CWxControlView(owner, model.m_hWnd) {
  const CRect& rect = model.GetModelRect();
  wxPoint position(rect.left, rect.top);
  wxSize size(rect.Width(), rect.Height());
  // The button type is a number within the masked bits, not a set of flags, so it is compared as a
  // whole.
  DWORD kind = model.GetStyle() & BS_TYPEMASK;
  wxString text = LabelText(model, false);
  switch (kind) {
    case BS_GROUPBOX:
      m_kind = Kind::GroupBox;
      m_window = new wxStaticBox(parent, wxID_ANY, text, position, size);
      break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      m_kind = Kind::Radio;
      // wxRB_GROUP opens a new toolkit group, and later radio buttons without it join the group
      // before them. This relies on the views being made in the order of the controls.
      m_window = new wxRadioButton(parent, wxID_ANY, text, position, size, StartsRadioGroup(model) ? wxRB_GROUP : 0);
      m_window->Bind(wxEVT_RADIOBUTTON, &CWxButtonView::OnClicked, this);
      break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      m_kind = Kind::CheckBox;
      m_window = new wxCheckBox(parent, wxID_ANY, text, position, size,
                                (kind == BS_3STATE || kind == BS_AUTO3STATE) ? wxCHK_3STATE : wxCHK_2STATE);
      m_window->Bind(wxEVT_CHECKBOX, &CWxButtonView::OnClicked, this);
      break;
    // Types not named above, owner-drawn ones included, become push buttons.
    default:
      m_kind = Kind::Push;
      if (model.GetWindowTextRef().IsEmpty()) {
        // A button without text shows an image alone (the icon buttons); the toolkit makes such a
        // button with its image place from the start.
        m_window = new wxBitmapButton(parent, wxID_ANY, TransparentBitmap(wxSize(16, 16)), position, size);
      } else {
        m_window = new wxButton(parent, wxID_ANY, text, position, size);
      }
      m_window->Bind(wxEVT_BUTTON, &CWxButtonView::OnClicked, this);
      // The cast holds for both windows made here, since wxBitmapButton derives from wxButton.
      if (kind == BS_DEFPUSHBUTTON) static_cast<wxButton*>(m_window)->SetDefault();
      break;
  }
  m_window->SetFont(owner.Font());
  RouteMouseMotion(m_window);
}

void CWxButtonView::SyncAll(CWnd& model) {
  SyncText(model);
  SyncCheck(model);
  SyncImage(model);
  SyncLook(model);
  // Last: a new caption would drop the colours it was given.
  CWxControlView::SyncAll(model);
}

void CWxButtonView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  switch (change) {
    case WindowChange::Text: SyncText(model); break;
    case WindowChange::Check: SyncCheck(model); break;
    case WindowChange::Icon: SyncImage(model); break;
    // The style word also carries WS_VISIBLE, so shown and enabled state are brought in line along
    // with the frame.
    case WindowChange::Style:
      SyncLook(model);
      SyncState(model);
      break;
    default: CWxControlView::OnModelChanged(model, change, item); break;
  }
}

void CWxButtonView::SyncText(CWnd& model) {
  // A button made for an image alone keeps it alone.
  if (dynamic_cast<wxBitmapButton*>(m_window) != nullptr) return;
  wxString text = LabelText(model, false);
  // Setting an equal caption again would make the toolkit lay it out for nothing and, for a group
  // box, repeat the colour work.
  if (m_window->GetLabel() == text) return;
  m_window->SetLabel(text);
  // A group box's caption is a new toolkit label that has not had the colours yet.
  if (m_kind == Kind::GroupBox) ReapplyColours();
}

void CWxButtonView::SyncCheck(CWnd& model) {
  int check = model.GetButtonCheck();
  if (m_kind == Kind::Radio) {
    static_cast<wxRadioButton*>(m_window)->SetValue(check == BST_CHECKED);
  } else if (m_kind == Kind::CheckBox) {
    auto* box = static_cast<wxCheckBox*>(m_window);
    if (box->Is3State()) {
      // A value that is neither checked nor unchecked shows as undetermined, the third state.
      box->Set3StateValue(check == BST_CHECKED ? wxCHK_CHECKED
                          : check == BST_UNCHECKED ? wxCHK_UNCHECKED : wxCHK_UNDETERMINED);
    } else {
      box->SetValue(check == BST_CHECKED);
    }
  }
}

// Puts the model's icon on a push button at the size an icon button asks for, or 16 by 16 pixels
// when it names none or one side is not positive.
void CWxButtonView::SyncImage(CWnd& model) {
  if (m_kind != Kind::Push) return;
  auto* button = static_cast<wxButton*>(m_window);
  auto* cbutton = dynamic_cast<CButton*>(&model);
  HICON icon = cbutton ? cbutton->GetIcon() : nullptr;
  wxSize size(16, 16);  // pixels
  if (auto* iconButton = dynamic_cast<CIconPushButton*>(&model)) {
    CSize asked = iconButton->GetIconSize();
    if (asked.cx > 0 && asked.cy > 0) size = wxSize(asked.cx, asked.cy);
  }
  wxBitmap bitmap = icon ? IconBitmap(icon, size) : wxBitmap();
  if (bitmap.IsOk()) {
    button->SetBitmap(bitmap);
  } else if (dynamic_cast<wxBitmapButton*>(button) != nullptr) {
    // A button made as an image button keeps a transparent image, so its image place stays when
    // the icon is taken away.
    button->SetBitmap(TransparentBitmap(size));
  } else if (button->GetBitmap().IsOk()) {
    button->SetBitmap(wxNullBitmap);
  }
  // The toolkit may have grown the button to fit; the template's size stands.
  SyncGeometry(model);
}

void CWxButtonView::SyncLook(CWnd& model) {
  if (m_kind != Kind::Push) return;
  // The kit's flat and semi-flat buttons have no frame until the pointer is over them.
  bool flat = false;
  if (auto* iconButton = dynamic_cast<CIconPushButton*>(&model)) {
    flat = iconButton->GetXButtonStyle() == BS_XT_FLAT || iconButton->GetXButtonStyle() == BS_XT_SEMIFLAT;
  }
  flat = flat || (model.GetStyle() & BS_FLAT) != 0;
  // The toolkit offers no way to change the frame after the button is made, so the GTK widget is
  // set directly. The type check keeps the cast from reaching some other widget.
  if (GtkWidget* widget = m_window->GetHandle(); widget != nullptr && GTK_IS_BUTTON(widget)) {
    gtk_button_set_relief(GTK_BUTTON(widget), flat ? GTK_RELIEF_NONE : GTK_RELIEF_NORMAL);
  }
}

void CWxButtonView::OnClicked(wxCommandEvent& event) {
  (void)event;
  CWxDialogView& owner = Owner();
  if (owner.IsClosing()) return;
  CWnd* model = Model();
  if (model == nullptr) return;
  HWND hwnd = Handle();
  // Past a typed value the model refused only Cancel acts (it stores nothing): any other button
  // would act on the value from before the typing, as if the typed one had been taken.
  bool typingTaken = owner.CommitEdits();
  model = CWnd::FromHandle(hwnd);
  if (model != nullptr && (typingTaken || model->GetDlgCtrlID() == IDCANCEL)) AfxUserClick(*model);
  // A radio button or check box shows what the model decided, also when it refused the click.
  model = CWnd::FromHandle(hwnd);
  if (model != nullptr && owner.FindView(hwnd) == this) SyncCheck(*model);
  owner.AfterInput();
}

// ---------------------------------------------------------------------------------------------
// CWxStaticView

CWxStaticView::CWxStaticView(CWxDialogView& owner, CWnd& model, wxWindow* parent)
    : CWxControlView(owner, model.m_hWnd) {
  const CRect& rect = model.GetModelRect();
  wxPoint position(rect.left, rect.top);
  wxSize size(rect.Width(), rect.Height());
  DWORD kind = model.GetStyle() & SS_TYPEMASK;
  switch (kind) {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
      m_window = new wxPanel(parent, wxID_ANY, position, size, wxBORDER_SIMPLE);
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ICON:
    case SS_BITMAP:
    case SS_OWNERDRAW:
      m_window = new wxPanel(parent, wxID_ANY, position, size, wxBORDER_NONE);
      if (kind == SS_BLACKRECT) m_window->SetBackgroundColour(*wxBLACK);
      if (kind == SS_GRAYRECT) m_window->SetBackgroundColour(*wxLIGHT_GREY);
      if (kind == SS_WHITERECT) m_window->SetBackgroundColour(*wxWHITE);
      break;
    default: {
      m_bText = true;
      long align = kind == SS_CENTER ? wxALIGN_CENTRE_HORIZONTAL : kind == SS_RIGHT ? wxALIGN_RIGHT : wxALIGN_LEFT;
      // Made empty, because wrapping needs the font that is set below; SyncText fills it in.
      // wxST_NO_AUTORESIZE keeps the label from changing the control's size.
      m_window = new wxStaticText(parent, wxID_ANY, wxString(), position, size, align | wxST_NO_AUTORESIZE);
      break;
    }
  }
  m_window->SetFont(owner.Font());
  RouteMouseMotion(m_window);
}

void CWxStaticView::SyncAll(CWnd& model) {
  SyncText(model);
  CWxControlView::SyncAll(model);
}

void CWxStaticView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  if (change == WindowChange::Text) {
    SyncText(model);
    return;
  }
  CWxControlView::OnModelChanged(model, change, item);
  // A new width moves the line breaks. The text is wrapped again from the model's text, not from
  // the wrapped label, so old breaks do not pile up.
  if (change == WindowChange::Position) SyncText(model);
}

void CWxStaticView::SyncText(CWnd& model) {
  if (!m_bText) return;
  DWORD kind = model.GetStyle() & SS_TYPEMASK;
  wxString text = LabelText(model, (model.GetStyle() & SS_NOPREFIX) != 0);
  // The platform wraps left, centred and right texts at the control's width; a simple or
  // no-word-wrap static keeps one line.
  bool wraps = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
  if (wraps) {
    // Wrapping must measure what is drawn, so the mnemonic signs are resolved first. "\x01" holds
    // the place of a doubled sign while single ones are removed: "A && &B" becomes "A & B", is
    // wrapped, and is then doubled again for the toolkit as "A && B".
    wxString plain = text;
    plain.Replace("&&", "\x01");
    plain.Replace("&", "");
    plain.Replace("\x01", "&");
    text = WrapText(plain, *m_window, model.GetModelRect().Width());
    text.Replace("&", "&&");
  }
  static_cast<wxStaticText*>(m_window)->SetLabel(text);
  SyncGeometry(model);
}

wxString CWxStaticView::GetShownText() const {
  // GetLabelText returns the label without mnemonic marks, so a doubled sign reads as one here.
  // Frames and rectangles give an empty string.
  return m_bText ? static_cast<wxStaticText*>(m_window)->GetLabelText() : wxString();
}

// ---------------------------------------------------------------------------------------------
// CWxToolTipView

CWxToolTipView::CWxToolTipView(CWxDialogView& owner, CWnd& model) : CWxControlView(owner, model.m_hWnd) {}

void CWxToolTipView::SyncAll(CWnd& model) { ApplyTips(model); }

void CWxToolTipView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  (void)item;
  switch (change) {
    case WindowChange::Items:
    case WindowChange::Style:
    case WindowChange::Enabled: ApplyTips(model); break;
    default: break;
  }
}

// Puts all the tips in place again at each change. A tool whose control has no view or no window
// is passed over, and a switched-off tool tip control or an empty text takes the tip away.
void CWxToolTipView::ApplyTips(CWnd& model) {
  auto* tips = dynamic_cast<CToolTipCtrl*>(&model);
  if (tips == nullptr) return;
  // The toolkit times its tips for the whole program; these delays are the dialog's.
  wxToolTip::SetDelay(tips->GetDelayTime(TTDT_INITIAL));
  wxToolTip::SetAutoPop(tips->GetDelayTime(TTDT_AUTOPOP));
  wxToolTip::SetReshow(tips->GetDelayTime(TTDT_RESHOW));
  for (const ToolTipTool& tool : tips->GetTools()) {
    CWxControlView* view = Owner().FindView(tool.hwndTool);
    wxWindow* window = view ? view->Window() : nullptr;
    if (window == nullptr) continue;
    if (tips->IsActive() && !tool.text.IsEmpty()) {
      window->SetToolTip(ToWx(tool.text));
    } else {
      window->UnsetToolTip();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// CWxBlankView

CWxBlankView::CWxBlankView(CWxDialogView& owner, CWnd& model, wxWindow* parent) : CWxControlView(owner, model.m_hWnd) {
  // The panel draws nothing of the model, but it follows the model's place, state and colours
  // through the base class.
  const CRect& rect = model.GetModelRect();
  m_window = new wxPanel(parent, wxID_ANY, wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()),
                         wxBORDER_NONE);
}

}  // namespace afxwx
