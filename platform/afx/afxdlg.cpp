#include "afx/afxdlg.h"

#include <algorithm>

#include "afx/afxctrls.h"
#include "afx/afximpl.h"
#include "afx/afxresource.h"
#include "afx/afxtrace.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_MESSAGE(WM_CLOSE, &CDialog::HandleClose)
END_MESSAGE_MAP()

namespace {
CString& LastDialogError() {
  static auto* error = new CString;
  return *error;
}
std::vector<CDialog*>& ModalDialogs() {
  static auto* dialogs = new std::vector<CDialog*>;
  return *dialogs;
}
// a * b / c rounded half away from zero, as dialog-unit conversion rounds.
LONG MulDiv(LONG a, LONG b, LONG c) {
  if (c == 0) return 0;
  // Widened to 64 bits so the product cannot overflow. With c = 4, 42 gives (42 + 2) / 4 = 11 and
  // -42 gives -11.
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  long long result = product >= 0 ? (product + half) / c : (product - half) / c;
  return static_cast<LONG>(result);
}
}  // namespace

namespace afx_impl {
void PushModalDialog(CDialog* dialog) { ModalDialogs().push_back(dialog); }
void PopModalDialog(CDialog* dialog) {
  auto& dialogs = ModalDialogs();
  // Removes the dialog wherever it stands in the stack and does nothing when it is absent, so
  // DoModal and the destructor can both call it.
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}
}  // namespace afx_impl

const std::vector<CDialog*>& AfxGetModalDialogs() { return ModalDialogs(); }
CDialog* AfxGetTopModalDialog() { return ModalDialogs().empty() ? nullptr : ModalDialogs().back(); }
const CString& AfxGetLastDialogError() { return LastDialogError(); }

// A member of CWnd defined beside the data exchange it runs, so that windows need not know dialogs.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return dx.HasFailed() ? FALSE : TRUE;
}

CWnd* CDataExchange::PrepareCtrl(int nIDC) {
  CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
  if (control == nullptr) Fail(FormatString("the dialog has no control %d", nIDC));
  return control;
}

void CDataExchange::Fail(const CString& reason) {
  // The flag is not cleared again, and the exchange goes on: later DDX calls with the same object
  // still run.
  m_bFailed = true;
  AfxTraceFault("data exchange: %s", reason.GetString());
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // UpdateData runs the exchange repeatedly; only the first pass binds the member, and later ones
  // leave here.
  if (rControl.m_hWnd != nullptr) return;
  if (pDX->PrepareCtrl(nIDC) == nullptr) return;
  if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) {
    pDX->Fail(FormatString("control %d cannot be bound", nIDC));
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  CWnd* first = pDX->PrepareCtrl(nIDC);
  if (first == nullptr) return;
  if (!AfxIsRadioButton(*first) || (first->GetStyle() & WS_GROUP) == 0) {
    pDX->Fail(FormatString("control %d does not start a group of radio buttons", nIDC));
    return;
  }
  // Starting from -1 lets the loop below keep the first checked button if several are checked. For
  // radio, static, radio with the last one checked, the static is not counted and value becomes 1.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  CWnd* control = first;
  do {
    if (AfxIsRadioButton(*control)) {
      if (pDX->m_bSaveAndValidate) {
        if (value == -1 && control->GetButtonCheck() == BST_CHECKED) value = index;
      } else {
        control->SetButtonCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
      }
      ++index;
    }
    control = control->GetWindow(GW_HWNDNEXT);
  } while (control != nullptr && (control->GetStyle() & WS_GROUP) == 0);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // Covers a dialog destroyed while its window still exists; DoModal itself destroys the window
  // before returning.
  if (m_hWnd != nullptr) DestroyWindow();
  afx_impl::PopModalDialog(this);
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  // Horizontal values scale by cx / 4 and vertical ones by cy / 8. With base units of 6 by 13, a
  // left of 7 becomes 11 pixels and a top of 8 becomes 13.
  lpRect->left = MulDiv(lpRect->left, m_baseUnits.cx, 4);
  lpRect->right = MulDiv(lpRect->right, m_baseUnits.cx, 4);
  lpRect->top = MulDiv(lpRect->top, m_baseUnits.cy, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, m_baseUnits.cy, 8);
}

CSize CDialog::GetTemplateClientSize() const {
  CRect client(0, 0, m_template.rect.cx, m_template.rect.cy);
  MapDialogRect(client);
  return CSize(client.Width(), client.Height());
}

bool CDialog::CreateFromTemplate(const CDialogTemplate& dialogTemplate) {
  CWindowBackend& backend = AfxGetWindowBackend();
  m_baseUnits = backend.DialogBaseUnits(dialogTemplate.font);

  CRect client(0, 0, dialogTemplate.rect.cx, dialogTemplate.rect.cy);
  MapDialogRect(client);
  CRect insets = backend.NonClientInsets(dialogTemplate.style, dialogTemplate.exStyle);
  // The template gives the client size, so the frame and caption are added to get the outer window
  // size.
  CSize size(client.Width() + insets.left + insets.right, client.Height() + insets.top + insets.bottom);
  // Centred over the owner, or the screen.
  CRect over = backend.ScreenRect();
  // DoModal pushes this dialog only after creation, so the top of the stack here is the enclosing
  // dialog, if there is one.
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetTopModalDialog();
  if (owner != nullptr && owner->m_hWnd != nullptr) owner->GetWindowRect(over);
  // A 300 by 200 window over a 1920 by 1080 screen lands at (810, 440). The result is not clamped,
  // so a window larger than its owner starts above or to the left of it.
  CPoint topLeft(over.left + (over.Width() - size.cx) / 2, over.top + (over.Height() - size.cy) / 2);

  const char* windowClass = dialogTemplate.windowClass.IsEmpty() ? "#32770" : dialogTemplate.windowClass.GetString();
  // WS_VISIBLE is held back so that the dialog stays hidden until DoModal shows it, after
  // WM_INITDIALOG has filled the controls.
  if (!CreateModel(windowClass, dialogTemplate.caption, dialogTemplate.style & ~WS_VISIBLE,
                   dialogTemplate.exStyle, CRect(topLeft, size), nullptr, static_cast<int>(dialogTemplate.id),
                   false)) {
    return false;
  }
  SetNonClientInsets(insets);
  for (const CDialogItemTemplate& item : dialogTemplate.controls) {
    CWnd* control = AfxCreateControlObject(item.className);
    CRect rect(item.rect.x, item.rect.y, item.rect.x + item.rect.cx, item.rect.y + item.rect.cy);
    MapDialogRect(rect);
    if (!control->CreateModel(item.className, item.text, item.style, item.exStyle, rect, this, item.id, true)) {
      // This control never joined the dialog, so it is deleted here; DoModal's DestroyWindow deals
      // with the partly built dialog.
      delete control;
      return false;
    }
  }
  return true;
}

INT_PTR CDialog::DoModal() {
  CString& error = LastDialogError();
  error.Empty();
  if (m_hWnd != nullptr || m_bInModalLoop) {
    error.Format("dialog %u is already open", m_nIDTemplate);
    AfxTraceFault("%s", error.GetString());
    return -1;
  }
  const CDialogTemplate* found = AfxFindDialogTemplate(m_nIDTemplate);
  if (found == nullptr) {
    error.Format("no dialog template %u in the current resources, the extension modules or the application",
                 m_nIDTemplate);
    AfxTraceFault("%s", error.GetString());
    return -1;
  }
  // The dialog keeps its own copy, which GetTemplate and GetDialogFont go on returning after the
  // window is gone.
  m_template = *found;
  m_bEnded = false;
  m_nModalResult = -1;
  if (!CreateFromTemplate(m_template)) {
    error.Format("dialog %u could not be created", m_nIDTemplate);
    AfxTraceFault("%s", error.GetString());
    DestroyWindow();
    return -1;
  }

  afx_impl::PushModalDialog(this);
  SendMessage(WM_INITDIALOG);
  // OnInitDialog may already have called EndDialog; the dialog is then never shown, the loop is
  // skipped and that result is returned.
  if (!m_bEnded) {
    ShowWindow(SW_SHOW);
    m_bInModalLoop = true;
    AfxGetWindowBackend().RunModalLoop(*this);
    m_bInModalLoop = false;
    if (!m_bEnded) {
      // The backend left its loop without EndDialog (its window was closed by other means).
      m_bEnded = true;
      m_nModalResult = IDCANCEL;
    }
  }
  afx_impl::PopModalDialog(this);
  DestroyWindow();
  return m_nModalResult;
}

BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) AfxTrace("dialog %u: initial data exchange failed", m_nIDTemplate);
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  // The latest result wins, even on a repeated call, but the backend is told only once.
  m_nModalResult = nResult;
  bool first = !m_bEnded;
  m_bEnded = true;
  if (first) AfxGetWindowBackend().EndModalLoop(*this);
}

void CDialog::OnOK() {
  // A failed exchange leaves the dialog open so that the input can be corrected.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

LRESULT CDialog::HandleClose(WPARAM, LPARAM) {
  // Closing goes through the message map as a Cancel command, so an override of OnCancel decides
  // whether the dialog ends.
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return 0;
}

int CDialog::GetDefID() const {
  for (const CWnd* child : GetChildWindows()) {
    if (AfxIsButton(*child) && (child->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return child->GetDlgCtrlID();
    }
  }
  return IDOK;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg == nullptr || pMsg->message != WM_KEYDOWN) return FALSE;
  if (pMsg->wParam == VK_RETURN) {
    int id = GetDefID();
    CWnd* button = GetDlgItem(id);
    // A disabled default button swallows Return. When no such control exists, the command is still
    // sent, with a null handle.
    if (button != nullptr && !button->IsWindowEnabled()) return TRUE;
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
    return TRUE;
  }
  if (pMsg->wParam == VK_ESCAPE) {
    // Unlike Return, Escape sends its command even if the Cancel button is disabled or absent.
    CWnd* button = GetDlgItem(IDCANCEL);
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
    return TRUE;
  }
  return FALSE;
}

void CDialog::QueryControlColors() {
  // A copy: a handler may not add or remove children, but be safe against it.
  std::vector<CWnd*> children = GetChildWindows();
  for (CWnd* child : children) {
    if (CWnd::FromHandle(child->m_hWnd) == child) child->QueryCtlColors();
  }
}
