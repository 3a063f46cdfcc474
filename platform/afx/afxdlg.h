#pragma once
// CDialog: modal dialogs from templates, with dialog data exchange.
//
// DoModal finds the template through the application's resource search (the module state's
// current resource handle first), creates the dialog and its controls from it, sends
// WM_INITDIALOG (OnInitDialog; the base runs UpdateData(FALSE), which binds DDX_Control members
// and shows the data), and hands the dialog to the current backend's modal loop until EndDialog.
// Then the window model is destroyed and DoModal returns the EndDialog result, or -1 when the
// template cannot be found (AfxGetLastDialogError says why).

#include <vector>

#include "afx/afxrcscript.h"
#include "afx/afxwnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;

  // The dialog's control nIDC; null (and the exchange fails) when there is none.
  CWnd* PrepareCtrl(int nIDC);
  // Marks the exchange as failed; UpdateData then returns FALSE. The reason goes to the trace.
  void Fail(const CString& reason);
  bool HasFailed() const { return m_bFailed; }

 private:
  bool m_bFailed = false;
};

// Binds rControl to the dialog's control nIDC: rControl takes over its handle and state. Does
// nothing when rControl already has a window.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Radio group exchange. The group runs from the radio button nIDC (which has WS_GROUP) to the next
// control with WS_GROUP; value is the index among its radio buttons (other controls are skipped).
// Saving gives -1 when none is checked; loading checks the button of that index and unchecks the
// others (none checked when value is out of range).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// Why the last DoModal returned -1 (no template, already running); empty after a success.
const CString& AfxGetLastDialogError();

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  // Ends the modal loop with nResult as DoModal's result.
  void EndDialog(int nResult);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  UINT GetTemplateId() const { return m_nIDTemplate; }
  CWnd* GetOwnerWindow() const { return m_pParentWnd; }
  // A window of the host outside the window model (an X11 window id, an HWND) that the dialog is
  // modal to, where the backend can make it so; 0 for none. Only a dialog without an owner
  // window uses it.
  void SetNativeOwner(UINT_PTR owner) { m_nativeOwner = owner; }
  UINT_PTR GetNativeOwner() const { return m_nativeOwner; }
  bool IsEnded() const { return m_bEnded; }
  int GetModalResult() const { return m_nModalResult; }

  // The template the open dialog was created from (a copy); its font is the dialog's font.
  const CDialogTemplate& GetTemplate() const { return m_template; }
  const DialogFont& GetDialogFont() const { return m_template.font; }
  // The client size (pixels) of the template's rectangle: the least a user resizing the dialog
  // (a template with WS_THICKFRAME) can make it.
  CSize GetTemplateClientSize() const;
  // Pixels per 4 horizontal and 8 vertical dialog units of this dialog's font.
  CSize GetDialogBaseUnits() const { return m_baseUnits; }
  void MapDialogRect(LPRECT lpRect) const;
  // The id of the default push button (DEFPUSHBUTTON of the template), else IDOK.
  int GetDefID() const;

  // Asks OnCtlColor (WM_CTLCOLOR) for every child that asks for colours and records the answers on
  // the children. Backends call it before drawing.
  void QueryControlColors();

 protected:
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  bool CreateFromTemplate(const CDialogTemplate& dialogTemplate);
  LRESULT HandleInitDialog(WPARAM, LPARAM);
  LRESULT HandleClose(WPARAM, LPARAM);

  CDialogTemplate m_template;
  CSize m_baseUnits;
  UINT_PTR m_nativeOwner = 0;
  bool m_bInModalLoop = false;
  bool m_bEnded = false;
  int m_nModalResult = -1;
};

// The dialogs running modally, outermost first.
const std::vector<CDialog*>& AfxGetModalDialogs();
CDialog* AfxGetTopModalDialog();
